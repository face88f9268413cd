// Field encodings of the BBS data files: byte-array types of alignment 1 whose bytes are the
// stored bytes, little-endian whatever the host, so that a record is a plain struct laid out
// exactly as its field table.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/screen_cell.h"

namespace torva::datafiles {

using Byte = std::uint8_t;
using Char = char;

// A whole number of Width bytes, least significant first.
template <typename Value, std::size_t Width> struct LittleEndian {
    std::array<std::uint8_t, Width> bytes;

    constexpr Value get() const {
        using Unsigned = std::make_unsigned_t<Value>;
        Unsigned u = 0;
        for (std::size_t i = Width; i-- > 0;)
            u = static_cast<Unsigned>((u << 8) | bytes[i]);
        return static_cast<Value>(u);
    }
    constexpr void set(Value v) {
        using Unsigned = std::make_unsigned_t<Value>;
        auto u = static_cast<Unsigned>(v);
        for (std::size_t i = 0; i < Width; ++i) {
            bytes[i] = static_cast<std::uint8_t>(u & 0xFFu);
            u = static_cast<Unsigned>(u >> 8);
        }
    }
    constexpr operator Value() const { return get(); }
    constexpr LittleEndian &operator=(Value v) {
        set(v);
        return *this;
    }
};

using Int16 = LittleEndian<std::int16_t, 2>;
using Word16 = LittleEndian<std::uint16_t, 2>;
using Int32 = LittleEndian<std::int32_t, 4>;

// 0 = false, 1 = true; any non-zero byte reads as true.
struct Bool {
    std::uint8_t byte;
    constexpr bool get() const { return byte != 0; }
    constexpr void set(bool v) { byte = v ? 1 : 0; }
    constexpr operator bool() const { return get(); }
    constexpr Bool &operator=(bool v) {
        set(v);
        return *this;
    }
};

// Counted text of capacity N: a length byte, then N character bytes of which the first
// `length` are the text. Storing cuts the text to N characters and zeroes the bytes behind it.
template <std::size_t N> struct Str {
    static_assert(N >= 1 && N <= 255);
    static constexpr std::size_t capacity = N;

    std::uint8_t length;
    std::array<char, N> chars;

    // The stored text; a length byte above the capacity reads as the capacity.
    std::string str() const { return std::string(chars.data(), size()); }
    std::string_view view() const { return std::string_view(chars.data(), size()); }
    constexpr std::size_t size() const { return std::min<std::size_t>(length, N); }
    constexpr bool empty() const { return size() == 0; }

    // Stores the first N characters of `text`; returns false when characters were cut.
    bool set(std::string_view text) {
        const std::size_t kept = std::min(text.size(), N);
        length = static_cast<std::uint8_t>(kept);
        std::memcpy(chars.data(), text.data(), kept);
        std::memset(chars.data() + kept, 0, N - kept);
        return kept == text.size();
    }
    Str &operator=(std::string_view text) {
        set(text);
        return *this;
    }
    // Stores the first N characters of `text` over the old ones; the bytes behind them stay as
    // they were, as when a text is patched into a record that is kept otherwise.
    void put(std::string_view text) {
        const std::size_t kept = std::min(text.size(), N);
        length = static_cast<std::uint8_t>(kept);
        std::memcpy(chars.data(), text.data(), kept);
    }
    // A length byte above the capacity (a damaged text) becomes the capacity, so that the text
    // reads back as it reads here.
    constexpr void cut_to_capacity() { length = static_cast<std::uint8_t>(size()); }
};

using DateText = Str<8>;
using TimeText = Str<8>;

// Set of small ordinals lo..hi: v is a member when bit (v mod 8) of byte (v div 8 - lo div 8)
// is 1.
template <unsigned Lo, unsigned Hi> struct Set {
    static_assert(Lo <= Hi);
    static constexpr unsigned lo = Lo;
    static constexpr unsigned hi = Hi;
    static constexpr std::size_t width = Hi / 8 - Lo / 8 + 1;

    std::array<std::uint8_t, width> bytes;

    constexpr bool contains(unsigned v) const {
        return v >= Lo && v <= Hi && ((bytes[v / 8 - Lo / 8] >> (v % 8)) & 1u) != 0;
    }
    constexpr void insert(unsigned v) {
        if (v >= Lo && v <= Hi)
            bytes[v / 8 - Lo / 8] =
                static_cast<std::uint8_t>(bytes[v / 8 - Lo / 8] | (1u << (v % 8)));
    }
    constexpr void erase(unsigned v) {
        if (v >= Lo && v <= Hi)
            bytes[v / 8 - Lo / 8] =
                static_cast<std::uint8_t>(bytes[v / 8 - Lo / 8] & ~(1u << (v % 8)));
    }
    constexpr void insert_range(unsigned first, unsigned last) {
        for (unsigned v = first; v <= last; ++v)
            insert(v);
    }
};

using CharSet = Set<0, 255>;

// A screen colour attribute, stored as the screen holds it.
using Attr = platform::Attr;

template <typename T, std::size_t N> using Array = std::array<T, N>;

// Every field type is its stored bytes and nothing else.
template <typename T>
inline constexpr bool
    is_field_type_v = std::is_trivially_copyable_v<T> &&std::is_standard_layout_v<T> &&
                      alignof(T) == 1;

static_assert(sizeof(Int16) == 2 && sizeof(Word16) == 2 && sizeof(Int32) == 4);
static_assert(sizeof(Bool) == 1 && sizeof(Attr) == 1);
static_assert(sizeof(Str<79>) == 80 && sizeof(DateText) == 9);
static_assert(sizeof(CharSet) == 32 && sizeof(Set<65, 90>) == 4 && sizeof(Set<0, 23>) == 3);
static_assert(sizeof(Set<0, 103>) == 13 && sizeof(Set<0, 15>) == 2 && sizeof(Set<0, 7>) == 1);
static_assert(is_field_type_v<Int32> && is_field_type_v<Str<255>> && is_field_type_v<CharSet>);
static_assert(sizeof(Array<Str<20>, 18>) == 18 * 21 && alignof(Array<Int16, 256>) == 1);

// A record starts from all-zero bytes.
template <typename Record> Record zeroed() {
    static_assert(is_field_type_v<Record>);
    Record r;
    std::memset(&r, 0, sizeof r);
    return r;
}

// The record's stored bytes.
template <typename Record> std::array<std::uint8_t, sizeof(Record)> bytes_of(const Record &r) {
    static_assert(is_field_type_v<Record>);
    std::array<std::uint8_t, sizeof(Record)> out;
    std::memcpy(out.data(), &r, sizeof r);
    return out;
}

template <typename Record> Record from_bytes(const std::uint8_t *data) {
    static_assert(is_field_type_v<Record>);
    Record r;
    std::memcpy(&r, data, sizeof r);
    return r;
}

} // namespace torva::datafiles
