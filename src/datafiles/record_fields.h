// Declares a record from its field table once, so that the struct, the proof of its layout and
// the run-time description of its fields (name, offset, width, encoding) cannot drift apart.
//
//   #define TORVA_NAME_INDEX_ENTRY(F)   (one row per field: offset, name, type; each line but
//       F( 0, user_name, Str<36>)        the last continued with a backslash)
//       F(37, user_number, Int16)
//   TORVA_RECORD(NameIndexEntry, 39, TORVA_NAME_INDEX_ENTRY)
//
// Every offset and the record's size are checked at compile time. The field's type comes last,
// so types with commas (Set<65, 90>) need no parentheses.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "datafiles/field_types.h"

namespace torva::datafiles {

struct FieldInfo {
    const char *name;
    std::size_t offset;
    std::size_t width;
    std::string encoding;
};

template <typename T> struct Encoding;

template <> struct Encoding<Byte> {
    static std::string name() { return "Byte"; }
};
template <> struct Encoding<Char> {
    static std::string name() { return "Char"; }
};
template <> struct Encoding<Bool> {
    static std::string name() { return "Bool"; }
};
template <> struct Encoding<Attr> {
    static std::string name() { return "Attr"; }
};
template <> struct Encoding<Int16> {
    static std::string name() { return "Int16"; }
};
template <> struct Encoding<Word16> {
    static std::string name() { return "Word16"; }
};
template <> struct Encoding<Int32> {
    static std::string name() { return "Int32"; }
};
template <std::size_t N> struct Encoding<Str<N>> {
    static std::string name() { return "Str[" + std::to_string(N) + "]"; }
};
template <unsigned Lo, unsigned Hi> struct Encoding<Set<Lo, Hi>> {
    static std::string name() {
        if constexpr (Lo == 0 && Hi == 255)
            return "CharSet";
        else
            return "Set(" + std::to_string(Lo) + ".." + std::to_string(Hi) + ")";
    }
};
template <typename T, std::size_t N> struct Encoding<std::array<T, N>> {
    static std::string name() {
        return "array [" + std::to_string(N) + "] of " + Encoding<T>::name();
    }
};

// Records declared with TORVA_RECORD describe themselves; a record nested in another one
// shows as its type name.
template <typename Record>
requires requires {
    Record::record_name;
}
struct Encoding<Record> {
    static std::string name() { return Record::record_name; }
};

template <typename Record> const std::vector<FieldInfo> &record_fields() {
    return fields_of(std::type_identity<Record>{});
}

// Calls visit(name, std::type_identity<FieldType>{}) for each field in declaration order.
template <typename Record, typename Visit> void visit_fields(Visit &&visit) {
    visit_fields_of(std::type_identity<Record>{}, visit);
}

// One field into the field of the same name of another layout: a text as a text, cut to the
// capacity of its new field (nothing behind it comes along); anything else byte for byte.
template <std::size_t N, std::size_t M> void assign_field(Str<N> &to, const Str<M> &from) {
    to.set(from.view());
}
template <std::size_t N, std::size_t M, std::size_t K>
void assign_field(Array<Str<N>, K> &to, const Array<Str<M>, K> &from) {
    for (std::size_t i = 0; i < K; ++i)
        assign_field(to[i], from[i]);
}
template <typename T> inline constexpr bool is_text_v = false;
template <std::size_t N> inline constexpr bool is_text_v<Str<N>> = true;
template <std::size_t N, std::size_t K> inline constexpr bool is_text_v<Array<Str<N>, K>> = true;

template <typename T>
requires(!is_text_v<T>) void assign_field(T &to, const T &from) {
    to = from;
}

// Every field of `from` that `to` has under the same name, by assign_field; the other fields
// of `to` keep their values. Declared for each record by TORVA_RECORD.
template <typename From, typename To> void copy_same_named_fields(const From &from, To &to) {
    copy_fields_of(from, to);
}

} // namespace torva::datafiles

#define TORVA_DECLARE_FIELD(offset_, field_, ...) __VA_ARGS__ field_;
#define TORVA_CHECK_FIELD(offset_, field_, ...)                                                    \
    static_assert(offsetof(Record_, field_) == (offset_), #field_ " is not at offset " #offset_);
#define TORVA_COPY_FIELD(offset_, field_, ...)                                                     \
    if constexpr (requires { to.field_; }) ::torva::datafiles::assign_field(to.field_, from.field_);
#define TORVA_VISIT_FIELD(offset_, field_, ...) visit(#field_, std::type_identity<__VA_ARGS__>{});
#define TORVA_DESCRIBE_FIELD(offset_, field_, ...)                                                 \
    ::torva::datafiles::FieldInfo{#field_, offsetof(Record_, field_), sizeof(__VA_ARGS__),         \
                                  ::torva::datafiles::Encoding<__VA_ARGS__>::name()},

#define TORVA_RECORD(Name, size_, FIELDS)                                                          \
    struct Name {                                                                                  \
        static constexpr const char *record_name = #Name;                                          \
        FIELDS(TORVA_DECLARE_FIELD)                                                                \
    };                                                                                             \
    static_assert(::torva::datafiles::is_field_type_v<Name>);                                      \
    static_assert(sizeof(Name) == (size_), #Name " is not " #size_ " bytes");                      \
    inline void check_layout_of(std::type_identity<Name>) {                                        \
        using Record_ = Name;                                                                      \
        FIELDS(TORVA_CHECK_FIELD)                                                                  \
    }                                                                                              \
    template <typename To> void copy_fields_of(const Name &from, To &to) {                         \
        FIELDS(TORVA_COPY_FIELD)                                                                   \
    }                                                                                              \
    template <typename Visit> void visit_fields_of(std::type_identity<Name>, Visit &&visit) {      \
        FIELDS(TORVA_VISIT_FIELD)                                                                  \
    }                                                                                              \
    inline const std::vector<::torva::datafiles::FieldInfo> &fields_of(std::type_identity<Name>) { \
        using Record_ = Name;                                                                      \
        static const std::vector<::torva::datafiles::FieldInfo> fields{                            \
            FIELDS(TORVA_DESCRIBE_FIELD)};                                                         \
        return fields;                                                                             \
    }
