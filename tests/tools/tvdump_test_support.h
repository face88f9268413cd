// For the tvdump tests: a small JSON reader for its output, and field tables written out here,
// offset by offset, from which the expected value of every field is read straight from the
// bytes of a record, with no help from the layouts tvdump uses.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "support/run_program.h"

namespace torva::testing {

// ---- JSON ----------------------------------------------------------------------------------

struct Json {
    // The type says which one of the fields below holds the value. The others keep their defaults,
    // so two values built alike compare equal through the defaulted operator==.
    enum class Type { null, boolean, number, string, array, object } type = Type::null;
    bool boolean = false;
    std::int64_t number = 0;
    std::string text;
    std::vector<Json> items;
    // A vector of pairs keeps the members in the order they were read, which a map would lose.
    // Equality therefore depends on that order too.
    std::vector<std::pair<std::string, Json>> members;

    bool operator==(const Json &) const = default;

    // Searches from the front and throws if the name is absent, so a missing member stops the test
    // with its name. A value that is not an object has no members and throws the same way.
    const Json &operator[](const std::string &name) const {
        for (const auto &[key, value] : members)
            if (key == name) return value;
        throw std::out_of_range("no member " + name);
    }
    bool has(const std::string &name) const {
        for (const auto &member : members)
            if (member.first == name) return true;
        return false;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto &member : members)
            out.push_back(member.first);
        return out;
    }

    static Json of(std::int64_t n) {
        Json j;
        j.type = Type::number;
        j.number = n;
        return j;
    }
    static Json of_text(std::string s) {
        Json j;
        j.type = Type::string;
        j.text = std::move(s);
        return j;
    }
    static Json of_bool(bool b) {
        Json j;
        j.type = Type::boolean;
        j.boolean = b;
        return j;
    }
    static Json array(std::vector<Json> items) {
        Json j;
        j.type = Type::array;
        j.items = std::move(items);
        return j;
    }
};

// GoogleTest uses this operator to print values in failure messages. Text is written without
// escapes, so the result is for reading and not for parsing again.
inline std::ostream &operator<<(std::ostream &os, const Json &j) {
    switch (j.type) {
    case Json::Type::null:
        return os << "null";
    case Json::Type::boolean:
        return os << (j.boolean ? "true" : "false");
    case Json::Type::number:
        return os << j.number;
    case Json::Type::string:
        return os << '"' << j.text << '"';
    case Json::Type::array: {
        os << '[';
        for (std::size_t i = 0; i < j.items.size(); ++i)
            os << (i ? "," : "") << j.items[i];
        return os << ']';
    }
    case Json::Type::object: {
        os << '{';
        for (std::size_t i = 0; i < j.members.size(); ++i)
            os << (i ? "," : "") << '"' << j.members[i].first << "\":" << j.members[i].second;
        return os << '}';
    }
    }
    // Reached only if the type holds none of the enumerators above.
    return os;
}

// A recursive descent reader: value_ looks at the next character, picks a form and calls itself
// for nested values, while at_ marks the next unread byte. The text is only viewed, so the string
// behind it must outlive the reader. Errors come out as exceptions.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}
    // Accepts one value with blanks around it and nothing more. The position is not reset, so a
    // reader serves for one call.
    Json read() {
        Json value = value_();
        blanks();
        if (at_ != text_.size()) fail("text after the value");
        return value;
    }

private:
    [[noreturn]] void fail(const std::string &why) {
        throw std::runtime_error("JSON: " + why + " at " + std::to_string(at_) + " in " +
                                 std::string(text_.substr(0, 200)));
    }
    void blanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }
    // Skips blanks first and leaves at_ on the character it returns. Callers rely on that when
    // they step over the character with ++at_ or go on to read a word or number there.
    char peek() {
        blanks();
        if (at_ >= text_.size()) fail("end of text");
        return text_[at_];
    }
    void expect(char c) {
        if (peek() != c) fail(std::string("expected ") + c);
        ++at_;
    }
    bool word(std::string_view w) {
        // substr cuts off at the end of the text, so a tail shorter than the word just compares
        // unequal.
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }
    // Only the opening quote goes through expect, which skips blanks. After it, characters are
    // taken straight from text_, since blanks inside a string belong to it.
    std::string string_() {
        expect('"');
        std::string out;
        while (true) {
            if (at_ >= text_.size()) fail("open string");
            const char c = text_[at_++];
            if (c == '"') return out;
            // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed,
            // and would be refused as control characters.
            if (static_cast<unsigned char>(c) < 32) fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = text_[at_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                const auto code = std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16);
                at_ += 4;
                platform::append_utf8(out, static_cast<char32_t>(code));
                break;
            }
            default:
                fail("unknown escape");
            }
        }
    }
    Json value_() {
        const char c = peek();
        Json j;
        if (c == '{') {
            ++at_;
            j.type = Json::Type::object;
            // The empty object is settled before the loop because the loop insists on a key. For
            // the same reason a comma right before the closing brace fails.
            if (peek() == '}') {
                ++at_;
                return j;
            }
            while (true) {
                std::string key = string_();
                expect(':');
                // Each call of value_ fills its own j, so reading the nested value cannot disturb
                // this member list.
                j.members.emplace_back(std::move(key), value_());
                if (peek() == ',') {
                    ++at_;
                    continue;
                }
                expect('}');
                return j;
            }
        }
        if (c == '[') {
            ++at_;
            j.type = Json::Type::array;
            if (peek() == ']') {
                ++at_;
                return j;
            }
            while (true) {
                j.items.push_back(value_());
                if (peek() == ',') {
                    ++at_;
                    continue;
                }
                expect(']');
                return j;
            }
        }
        if (c == '"') return Json::of_text(string_());
        if (word("true")) return Json::of_bool(true);
        if (word("false")) return Json::of_bool(false);
        if (word("null")) return j;
        // What is left must be an integer. 24 characters are enough for the longest 64-bit value,
        // which takes 20 with its sign. For "-15}" used becomes 3 and at_ stops on the brace. Text
        // that starts no number makes stoll throw.
        std::size_t used = 0;
        j = Json::of(std::stoll(std::string(text_.substr(at_, 24)), &used));
        at_ += used;
        return j;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// The objects of JSON Lines output.
inline std::vector<Json> json_lines(const std::string &out) {
    // Each line must hold a complete value by itself. Empty lines are skipped, so an index into
    // the result counts values and not lines.
    std::vector<Json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(JsonReader(line).read());
    return lines;
}

// ---- Field tables --------------------------------------------------------------------------

// A row of a field table as the record's documentation gives it. The encodings are
// "Byte", "Char", "Bool", "Attr", "Int16", "Word16", "Int32", "Str[N]", "Set(lo..hi)",
// "bytes N" (a stretch of bytes), "X*N" (an array of N elements X), or the name of a nested
// table. `count` > 1 stands for that many fields of the encoding at consecutive offsets,
// numbered on from the number that ends `name` (setting_13 … setting_24).
struct Row {
    // Counted from the start of the table the row belongs to, so a nested table starts again at 0
    // and its place in the record is added as a base.
    std::size_t offset;
    std::string name;
    std::string encoding;
    int count = 1;
};
using Table = std::vector<Row>;

// Nested tables by name, with their sizes.
inline std::map<std::string, std::pair<std::size_t, Table>> &nested_tables() {
    // One map shared by the whole test program and made on first use. A nested table must be
    // entered here before a row naming it is measured or read. Its size is taken as entered;
    // expect_table_covers checks only the table it is given, so a nested one needs a call of its
    // own.
    static std::map<std::string, std::pair<std::size_t, Table>> tables;
    return tables;
}

// The bytes a field takes in the record. The star is tested first, because what stands before it
// may be any other encoding: "Int16*4" gives 2 * 4 = 8, and "Str[10]*3" gives 11 * 3 = 33.
inline std::size_t encoding_width(const std::string &e) {
    if (const auto star = e.rfind('*'); star != std::string::npos)
        return encoding_width(e.substr(0, star)) * std::stoul(e.substr(star + 1));
    if (e == "Byte" || e == "Char" || e == "Bool" || e == "Attr") return 1;
    if (e == "Int16" || e == "Word16") return 2;
    if (e == "Int32") return 4;
    // stoul stops at the closing bracket. The extra byte is the length byte in front of the
    // characters.
    if (e.rfind("Str[", 0) == 0) return std::stoul(e.substr(4)) + 1;
    if (e.rfind("Set(", 0) == 0) {
        const auto lo = static_cast<unsigned>(std::stoul(e.substr(4)));
        const auto hi = static_cast<unsigned>(std::stoul(e.substr(e.find("..") + 2)));
        // A set is stored from the byte holding lo to the byte holding hi. Set(65..90) runs from
        // byte 8 to byte 11 and takes 4 bytes.
        return hi / 8 - lo / 8 + 1;
    }
    if (e.rfind("bytes ", 0) == 0) return std::stoul(e.substr(6));
    // Any other spelling is taken for a nested table's name, and at() throws if there is none.
    return nested_tables().at(e).first;
}

// The rows with every "×n" row spelt out, one field each.
inline std::vector<Row> expanded(const Table &table) {
    std::vector<Row> out;
    for (const Row &row : table) {
        if (row.count == 1) {
            out.push_back(row);
            continue;
        }
        // The index where the trailing digits start, 8 for setting_13, which splits into
        // "setting_" and 13. With a count of 12 and one-byte fields at offset 40, the last row is
        // setting_24 at offset 51. A repeated row whose name ends in no number makes stoi throw.
        const std::size_t digits = row.name.find_last_not_of("0123456789") + 1;
        const int first = std::stoi(row.name.substr(digits));
        for (int k = 0; k < row.count; ++k)
            out.push_back({row.offset + k * encoding_width(row.encoding),
                           row.name.substr(0, digits) + std::to_string(first + k), row.encoding});
    }
    return out;
}

inline std::string hex_of(const std::string &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        // The cast keeps the index within 0 to 15; a negative char would shift to a negative
        // index.
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

// The JSON form of a code page 437 text: the glyphs in UTF-8, the control codes as they are.
inline std::string utf8_text(const std::string &bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127)
            out += c;
        else
            platform::append_utf8(out, platform::cp437_glyph(code));
    }
    return out;
}

// Declared ahead because expected_value and expected_object call each other for nested tables.
Json expected_object(const std::string &record, std::size_t base, const Table &table);

// The value a field of `encoding` at `offset` of `record` holds, read from its bytes.
inline Json expected_value(const std::string &record, std::size_t offset, const std::string &e) {
    // at() throws if a field runs past the end of the record, and the unsigned type keeps high
    // bytes from being sign-extended when they are combined.
    const auto byte = [&](std::size_t k) {
        return static_cast<std::uint8_t>(record.at(offset + k));
    };
    // Elements lie back to back: "Int16*3" at offset 10 is read at 10, 12 and 14.
    if (const auto star = e.rfind('*'); star != std::string::npos) {
        const std::string element = e.substr(0, star);
        std::vector<Json> items;
        for (std::size_t k = 0; k < std::stoul(e.substr(star + 1)); ++k)
            items.push_back(expected_value(record, offset + k * encoding_width(element), element));
        return Json::array(items);
    }
    if (e == "Byte" || e == "Attr") return Json::of(byte(0));
    if (e == "Char") return Json::of_text(utf8_text(record.substr(offset, 1)));
    if (e == "Bool") return Json::of_bool(byte(0) != 0);
    // The low byte comes first. Bytes FE FF make 0xFFFE, which is -2 here and 65534 as a Word16.
    if (e == "Int16") return Json::of(static_cast<std::int16_t>(byte(0) | byte(1) << 8));
    if (e == "Word16") return Json::of(static_cast<std::uint16_t>(byte(0) | byte(1) << 8));
    // Each byte is widened to unsigned before the shift, so a last byte of 0x80 or more does not
    // shift into the sign bit of an int.
    if (e == "Int32")
        return Json::of(static_cast<std::int32_t>(
            static_cast<std::uint32_t>(byte(0)) | static_cast<std::uint32_t>(byte(1)) << 8 |
            static_cast<std::uint32_t>(byte(2)) << 16 | static_cast<std::uint32_t>(byte(3)) << 24));
    if (e.rfind("Str[", 0) == 0) {
        // The first byte is the length, capped at the capacity: in a Str[10], a length of 3 takes
        // 3 characters and a length of 200 takes 10. Bytes after the text are ignored.
        const std::size_t capacity = std::stoul(e.substr(4));
        return Json::of_text(
            utf8_text(record.substr(offset + 1, std::min<std::size_t>(byte(0), capacity))));
    }
    if (e.rfind("Set(", 0) == 0) {
        const auto lo = static_cast<unsigned>(std::stoul(e.substr(4)));
        const auto hi = static_cast<unsigned>(std::stoul(e.substr(e.find("..") + 2)));
        std::vector<Json> members;
        // Value v is bit v % 8 of byte v / 8, counted from the byte that holds lo. In Set(65..90),
        // 90 is byte 11 - 8 = 3, bit 2. Members come out in ascending order, as one-letter strings
        // if the whole range lies within A to Z and as numbers otherwise.
        for (unsigned v = lo; v <= hi; ++v)
            if ((byte(v / 8 - lo / 8) >> (v % 8)) & 1u)
                members.push_back(lo >= 'A' && hi <= 'Z' ? Json::of_text(std::string(1, char(v)))
                                                         : Json::of(v));
        return Json::array(members);
    }
    if (e.rfind("bytes ", 0) == 0)
        return Json::of_text(hex_of(record.substr(offset, encoding_width(e))));
    // The field's offset becomes the base for the nested table's own offsets.
    return expected_object(record, offset, nested_tables().at(e).second);
}

// The "fields" object tvdump should give for the record: every field of the table, in order.
inline Json expected_object(const std::string &record, std::size_t base, const Table &table) {
    Json j;
    j.type = Json::Type::object;
    for (const Row &row : expanded(table))
        j.members.emplace_back(row.name, expected_value(record, base + row.offset, row.encoding));
    return j;
}

// The table covers the record without a gap or an overlap.
inline void expect_table_covers(const Table &table, std::size_t size) {
    // The first byte not yet covered. Rows must stand in ascending order of offset. After a
    // mismatch the count goes on from the row's own offset, so one gap is not reported again for
    // each later row.
    std::size_t next = 0;
    for (const Row &row : expanded(table)) {
        EXPECT_EQ(row.offset, next) << row.name;
        next = row.offset + encoding_width(row.encoding);
    }
    EXPECT_EQ(next, size);
}

// Every field of every record of `lines` (tvdump --json of a file) is the value its bytes in
// `file` hold, by the table; the records are all there, in order.
inline void expect_records(const std::vector<Json> &lines, const std::string &file,
                           std::size_t record_size, const Table &table) {
    // Checked first, since comparing values alone would not show that some bytes of the record
    // belong to no field.
    expect_table_covers(table, record_size);
    // The loop cuts the file by the number of lines, so a wrong count ends the check here. The
    // division drops a tail shorter than one record.
    ASSERT_EQ(lines.size(), file.size() / record_size);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k]["record"], Json::of(static_cast<std::int64_t>(k)));
        // Only this record's bytes are passed on, so a numeric field reaching past its end throws
        // instead of reading the next record.
        const Json expected = expected_object(file.substr(k * record_size, record_size), 0, table);
        const Json &fields = lines[k]["fields"];
        // Compares names and their order, and catches extra fields, which the loop below would not
        // see because it goes through the expected ones. Comparing field by field there lets a
        // failure name the field.
        EXPECT_EQ(fields.names(), expected.names()) << "record " << k;
        for (const auto &[name, value] : expected.members)
            EXPECT_EQ(fields[name], value) << "record " << k << " field " << name;
    }
}

} // namespace torva::testing
