/*
 * Decodes the stored bytes of a record into a text block, a line of JSON or a flat list of named
 * values. All three forms follow the same FieldShape tree down through records and arrays, and
 * share the helpers that decode numbers, sets and texts. The text form gathers its lines first,
 * because the longest name decides the value column, while the JSON form writes directly and
 * collects marks for damaged texts on the side. Secret fields are replaced by a mask on the way
 * out unless the options ask for them. Pointers are not checked against a buffer size, so callers
 * must pass a whole record.
 */
#include "tools/tvdump_render.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "platform/cp437.h"

namespace torva::tools {

namespace df = torva::datafiles;
using df::FieldKind;
using df::FieldShape;

namespace {

// The same eight characters whatever the real length, so the mask does not give the length away.
constexpr std::string_view masked = "********";
constexpr std::size_t least_name_column = 24;

// Each code page 437 character as the terminal shows it and as a JSON string holds it. On the
// terminal only the control codes are escaped: a backslash stays one, so that DOS paths read
// as the operator typed them.
struct CharacterTables {
    std::array<std::string, 256> text, json;
    CharacterTables() {
        static constexpr char digits[] = "0123456789abcdef";
        for (unsigned code = 0; code < 256; ++code) {
            const char hi = digits[code >> 4], lo = digits[code & 15];
            if (code < 32 || code == 127) {
                text[code] = std::string("\\x") + hi + lo;
                json[code] = std::string("\\u00") + hi + lo;
            } else if (code == '"' || code == '\\') {
                text[code] = static_cast<char>(code);
                json[code] = std::string("\\") + static_cast<char>(code);
            } else {
                // Codes from 128 up become several bytes of UTF-8, so the output can be longer in
                // bytes than the stored text.
                platform::append_utf8(text[code],
                                      platform::cp437_glyph(static_cast<std::uint8_t>(code)));
                json[code] = text[code];
            }
        }
    }
};

const CharacterTables &characters() {
    // Built on the first call and kept for the whole run, since each character written needs a
    // lookup.
    static const CharacterTables tables;
    return tables;
}

void append_number(std::string &out, std::int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign. to_chars adds no terminating
    // null, so the text is appended by its end pointer.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Numbers are stored with the low byte first: 34 12 in hex reads as 4660. The bytes FE FF give -2
// as int16 and 65534 as word16. Kinds not listed are read as one unsigned byte.
std::int64_t number_of(const FieldShape &shape, const std::uint8_t *p) {
    switch (shape.kind) {
    case FieldKind::int16:
        return static_cast<std::int16_t>(p[0] | (p[1] << 8));
    case FieldKind::word16:
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    case FieldKind::int32:
        // Each byte is widened to unsigned before shifting, so that a high top byte does not shift
        // into the sign bit of an int.
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
    default:
        return p[0];
    }
}

// "[i]", or "[i]..[j]" for a run of equal elements, after `name`.
void append_index(std::string &out, std::size_t i, std::size_t j) {
    out += '[';
    append_number(out, static_cast<std::int64_t>(i));
    out += ']';
    if (j == i) return;
    out += "..[";
    append_number(out, static_cast<std::int64_t>(j));
    out += ']';
}

std::string indexed(const std::string &name, std::size_t i, std::size_t j) {
    std::string out = name;
    append_index(out, i, j);
    return out;
}

// Decides whether an array fits on one line with its runs folded. A kind added later counts as
// scalar unless it is listed here, and would then be read by number_of as a single byte.
bool is_scalar(const FieldShape &shape) {
    switch (shape.kind) {
    case FieldKind::text:
    case FieldKind::byte_area:
    case FieldKind::array:
    case FieldKind::record:
        return false;
    default:
        return true;
    }
}

bool in_set(const FieldShape &shape, const std::uint8_t *p, unsigned v) {
    // Storage starts at the byte that holds lo, but bits keep their absolute position: with lo 65,
    // member 67 is bit 3 of byte 0, as 67 / 8 and 65 / 8 are both 8. A v outside lo to hi would
    // read beyond the field.
    return ((p[v / 8 - shape.lo / 8] >> (v % 8)) & 1u) != 0;
}

bool all_zero(const std::uint8_t *p, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (p[i] != 0) return false;
    return true;
}

// The mark of a text whose length byte claims more than the field holds; empty when sound.
std::string text_mark(const FieldShape &shape, const std::uint8_t *p) {
    // A length equal to the capacity is still sound. A length byte of 200 in a 40-character field
    // gives "length 200 above capacity 40".
    if (shape.kind != FieldKind::text || p[0] <= shape.capacity) return {};
    std::string mark = "length ";
    append_number(mark, p[0]);
    mark += " above capacity ";
    append_number(mark, static_cast<std::int64_t>(shape.capacity));
    return mark;
}

// The caller must already have limited count to the field's capacity. Only the JSON table escapes
// quotation marks; the text form shows them bare inside its own.
void append_quoted(std::string &out, const std::uint8_t *chars, std::size_t count, bool json) {
    const auto &table = json ? characters().json : characters().text;
    out += '"';
    for (std::size_t i = 0; i < count; ++i)
        out += table[chars[i]];
    out += '"';
}

// ---- Text -----------------------------------------------------------------------------------

void append_text_scalar(std::string &out, const FieldShape &shape, const std::uint8_t *p) {
    switch (shape.kind) {
    case FieldKind::character:
        append_quoted(out, p, 1, false);
        return;
    case FieldKind::boolean:
        out += p[0] != 0 ? "true" : "false";
        // Any non-zero byte is true, but an unusual one is spelled out: 255 reads "true (byte
        // 255)".
        if (p[0] > 1) out += " (byte " + std::to_string(p[0]) + ")";
        return;
    case FieldKind::set: {
        out += '{';
        bool first = true;
        for (unsigned v = shape.lo; v <= shape.hi; ++v) {
            if (!in_set(shape, p, v)) continue;
            unsigned last = v;
            // Looks one member ahead and stops at hi, so in_set is not asked about a value beyond
            // the set.
            while (last < shape.hi && in_set(shape, p, last + 1))
                ++last;
            if (!first) out += ", ";
            first = false;
            const auto member = [&](unsigned m) {
                if (shape.letter_set())
                    out += static_cast<char>(m);
                else
                    append_number(out, m);
            };
            // Only three or more neighbours are folded: members 1, 2, 3, 5, 6 read {1..3, 5, 6}.
            // Letters are written one by one. Setting v to last makes the loop continue after the
            // run.
            if (last >= v + 2 && !shape.letter_set()) {
                member(v);
                out += "..";
                member(last);
                v = last;
            } else {
                member(v);
            }
        }
        out += '}';
        return;
    }
    default:
        append_number(out, number_of(shape, p));
    }
}

// A leaf value on one line: a number, a text, a set, a byte area, or an array of scalars with
// its runs of equal values folded.
void append_text_value(std::string &out, const FieldShape &shape, const std::uint8_t *p) {
    switch (shape.kind) {
    case FieldKind::text: {
        // The length byte may be damaged, so the smaller of it and the capacity is used; reading
        // by the byte alone could run into the next field.
        append_quoted(out, p + 1, std::min<std::size_t>(p[0], shape.capacity), false);
        if (const std::string mark = text_mark(shape, p); !mark.empty()) out += "  !" + mark;
        return;
    }
    case FieldKind::byte_area:
        if (all_zero(p, shape.count))
            out += "all zero (" + std::to_string(shape.count) + " bytes)";
        else
            append_hex(out, p, shape.count, " ");
        return;
    case FieldKind::array: {
        const std::size_t w = shape.element->width;
        for (std::size_t i = 0; i < shape.count;) {
            std::size_t j = i;
            // Elements are compared by their stored bytes, not by how they print, so booleans
            // stored as 1 and 255 are not folded together. The values 0, 0, 0, 5 read "[0]..[2] 0,
            // [3] 5".
            while (j + 1 < shape.count && std::memcmp(p + i * w, p + (j + 1) * w, w) == 0)
                ++j;
            if (i != 0) out += ", ";
            append_index(out, i, j);
            out += ' ';
            append_text_scalar(out, *shape.element, p + i * w);
            i = j + 1;
        }
        return;
    }
    default:
        append_text_scalar(out, shape, p);
    }
}

// One line of the text form before it is laid out: the names of a record decide the column
// its values start in.
struct TextLine {
    // Counted from the start of the whole record, also for values deep inside nested records and
    // arrays.
    std::size_t offset = 0;
    std::string name;
    std::string value;
    std::string bytes; // with --raw: the stored bytes in hex
};

// Goes down to the leaf values and adds a line for each. p and offset advance together, so the
// offset shown is where the bytes were read. The secret flag is that of the selected field and is
// passed down unchanged.
void append_text_lines(std::vector<TextLine> &out, const FieldShape &shape, const std::uint8_t *p,
                       std::size_t offset, const std::string &name, bool secret,
                       const RenderOptions &options) {
    // Arrays of numbers and other scalars stay on one line; arrays of texts, byte areas, records
    // or further arrays get lines of their own per element.
    const bool element_lines = shape.kind == FieldKind::record ||
                               (shape.kind == FieldKind::array && !is_scalar(*shape.element));
    if (shape.kind == FieldKind::record) {
        for (const df::LayoutField &field : shape.record->fields)
            append_text_lines(out, field.shape, p + field.offset, offset + field.offset,
                              name + "." + field.name, secret, options);
        return;
    }
    if (element_lines) {
        const std::size_t w = shape.element->width;
        // Neighbouring elements with identical bytes share one entry, taken from the first of
        // them: five equal records appear as name[0]..[4] followed by the field name.
        for (std::size_t i = 0; i < shape.count;) {
            std::size_t j = i;
            while (j + 1 < shape.count && std::memcmp(p + i * w, p + (j + 1) * w, w) == 0)
                ++j;
            append_text_lines(out, *shape.element, p + i * w, offset + i * w, indexed(name, i, j),
                              secret, options);
            i = j + 1;
        }
        return;
    }
    TextLine &line = out.emplace_back();
    line.offset = offset;
    line.name = name;
    const bool hide = secret && !options.show_secrets;
    // An empty secret text is shown as empty, so the reader can tell a password that is not set
    // from one that is masked.
    if (hide && shape.kind == FieldKind::text && p[0] == 0)
        line.value = "\"\"";
    else if (hide)
        line.value = std::string(masked) + " (masked)";
    else
        append_text_value(line.value, shape, p);
    // A byte area is left out because its value is already given as hex or as all zero. The mask
    // applies here too, otherwise --raw would reveal what the value column hides.
    if (options.raw && shape.kind != FieldKind::byte_area) {
        if (hide)
            line.bytes = masked;
        else
            append_hex(line.bytes, p, shape.width, " ");
    }
}

// "  1000  gfiles_path               ..." with every value of the record in one column.
void append_laid_out(std::string &out, const std::vector<TextLine> &lines) {
    // A first pass finds the longest name, with 24 as the least width, so values line up within
    // one record but may start elsewhere in the next.
    std::size_t name_column = least_name_column;
    for (const TextLine &line : lines)
        name_column = std::max(name_column, line.name.size());
    for (const TextLine &line : lines) {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, line.offset);
        const std::size_t digits = static_cast<std::size_t>(result.ptr - buffer);
        // Right-aligns the offset in six places: 1000 gets two spaces before it. The check on
        // digits keeps the unsigned subtraction from wrapping for longer offsets.
        out.append(digits < 6 ? 6 - digits : 0, ' ');
        out.append(buffer, result.ptr);
        out += "  ";
        out += line.name;
        out.append(name_column - line.name.size() + 2, ' ');
        out += line.value;
        out += '\n';
        if (line.bytes.empty()) continue;
        // The sum repeats the widths used above, offset, gap, name and gap, so the stored bytes
        // begin right under the value; with the least column that is 34 spaces.
        out.append(6 + 2 + name_column + 2, ' ');
        out += "bytes ";
        out += line.bytes;
        out += '\n';
    }
}

// ---- JSON -----------------------------------------------------------------------------------

struct JsonMarks {
    std::string path; // where the value being written lies: "access_conditions[3]"
    std::string list; // "name": "mark", …
};

// Unlike the text form, arrays are written in full and sets as plain lists of members, so a script
// finds element i at position i. A damaged text is still written, cut to its capacity, and the
// reason goes to marks to keep the value a plain string.
void append_json_value(std::string &out, const FieldShape &shape, const std::uint8_t *p,
                       JsonMarks &marks) {
    switch (shape.kind) {
    case FieldKind::character:
        append_quoted(out, p, 1, true);
        return;
    case FieldKind::boolean:
        out += p[0] != 0 ? "true" : "false";
        return;
    case FieldKind::text: {
        append_quoted(out, p + 1, std::min<std::size_t>(p[0], shape.capacity), true);
        if (const std::string mark = text_mark(shape, p); !mark.empty()) {
            if (!marks.list.empty()) marks.list += ',';
            marks.list += '"' + marks.path + "\":\"" + mark + '"';
        }
        return;
    }
    case FieldKind::set: {
        out += '[';
        bool first = true;
        for (unsigned v = shape.lo; v <= shape.hi; ++v) {
            if (!in_set(shape, p, v)) continue;
            if (!first) out += ',';
            first = false;
            if (shape.letter_set()) {
                out += '"';
                out += static_cast<char>(v);
                out += '"';
            } else {
                append_number(out, v);
            }
        }
        out += ']';
        return;
    }
    case FieldKind::byte_area:
        out += '"';
        append_hex(out, p, shape.count);
        out += '"';
        return;
    case FieldKind::array: {
        // The path works as a stack: "access_conditions" is 17 characters, "[3]" is added for the
        // element, and the resize cuts it back to 17 before the next one. Without that the indexes
        // would pile up.
        const std::size_t kept = marks.path.size();
        out += '[';
        for (std::size_t i = 0; i < shape.count; ++i) {
            if (i != 0) out += ',';
            append_index(marks.path, i, i);
            append_json_value(out, *shape.element, p + i * shape.element->width, marks);
            marks.path.resize(kept);
        }
        out += ']';
        return;
    }
    case FieldKind::record: {
        const std::size_t kept = marks.path.size();
        out += '{';
        bool first = true;
        for (const df::LayoutField &field : shape.record->fields) {
            if (!first) out += ',';
            first = false;
            out += '"';
            out += field.name;
            out += "\":";
            // Same push and cut as for arrays, so a mark inside a nested record carries its full
            // dotted name.
            marks.path += "." + field.name;
            append_json_value(out, field.shape, p + field.offset, marks);
            marks.path.resize(kept);
        }
        out += '}';
        return;
    }
    default:
        append_number(out, number_of(shape, p));
    }
}

// A single string stands for the whole value whatever its shape, so a masked number, array or
// record changes its JSON type to string.
void append_masked_json(std::string &out, const FieldShape &shape, const std::uint8_t *p) {
    if (shape.kind == FieldKind::text && p[0] == 0)
        out += "\"\"";
    else {
        out += '"';
        out += masked;
        out += '"';
    }
}

// ---- Named values ---------------------------------------------------------------------------

void append_values(std::vector<NamedValue> &out, const FieldShape &shape, const std::uint8_t *p,
                   const std::string &name, bool secret, const RenderOptions &options) {
    // Records and arrays are broken down to single leaf values without folding equal runs, so the
    // names do not depend on the contents and can be matched between two versions.
    if (shape.kind == FieldKind::record) {
        for (const df::LayoutField &field : shape.record->fields)
            append_values(out, field.shape, p + field.offset, name + "." + field.name, secret,
                          options);
        return;
    }
    if (shape.kind == FieldKind::array) {
        for (std::size_t i = 0; i < shape.count; ++i)
            append_values(out, *shape.element, p + i * shape.element->width, indexed(name, i, i),
                          secret, options);
        return;
    }
    NamedValue value;
    value.name = name;
    // Filled from the stored bytes before any masking, so a changed password differs here although
    // text and json hold the same mask. It therefore contains the secret in clear and must not be
    // printed for a hidden field.
    append_text_value(value.compare, shape, p);
    if (shape.kind == FieldKind::byte_area) value.bytes.assign(p, p + shape.count);
    if (secret && !options.show_secrets) {
        value.text = shape.kind == FieldKind::text && p[0] == 0 ? "\"\"" : std::string(masked);
        append_masked_json(value.json, shape, p);
    } else {
        value.text = value.compare;
        // These marks are dropped after the call; damage to a text remains visible in the text
        // value, which carries its own "!" mark.
        JsonMarks marks;
        append_json_value(value.json, shape, p, marks);
    }
    out.push_back(std::move(value));
}

} // namespace

// The separator goes between bytes only: 10 and 255 with a space give "0a ff", without one "0aff".
void append_hex(std::string &out, const std::uint8_t *bytes, std::size_t count,
                std::string_view separator) {
    static constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) out += separator;
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
}

// Takes text from the host side, not code page 437, so bytes above 127 pass through unchanged. The
// result includes the surrounding quotation marks: C:\BBS becomes "C:\\BBS".
std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127 || c == '"' || c == '\\')
            out += characters().json[code];
        else
            out += c;
    }
    return out + "\"";
}

void append_text_record(std::string &out, const FieldSelection &fields, const std::uint8_t *record,
                        std::uint64_t number, const RenderOptions &options) {
    out += "record ";
    append_number(out, static_cast<std::int64_t>(number));
    out += '\n';
    // Collected for the whole record before printing, since the value column depends on every
    // name.
    std::vector<TextLine> lines;
    for (const df::LayoutField *field : fields)
        append_text_lines(lines, field->shape, record + field->offset, field->offset, field->name,
                          field->secret, options);
    append_laid_out(out, lines);
}

// Writes one object on one line. file_json must already be quoted and escaped by json_string,
// which lets the caller do that once per file instead of once per record.
void append_json_record(std::string &out, std::string_view file_json,
                        const datafiles::Layout &layout, const FieldSelection &fields,
                        const std::uint8_t *record, std::uint64_t number,
                        const RenderOptions &options) {
    out += "{\"file\":";
    out += file_json;
    out += ",\"layout\":\"";
    out += layout.name;
    out += "\",\"record\":";
    append_number(out, static_cast<std::int64_t>(number));
    out += ",\"fields\":{";
    JsonMarks marks;
    bool first = true;
    for (const df::LayoutField *field : fields) {
        if (!first) out += ',';
        first = false;
        out += '"';
        out += field->name;
        out += "\":";
        const std::uint8_t *p = record + field->offset;
        if (field->secret && !options.show_secrets) {
            append_masked_json(out, field->shape, p);
        } else {
            // The path starts afresh at each selected field. Masked fields do not pass here, so
            // they leave no mark about their length.
            marks.path = field->name;
            append_json_value(out, field->shape, p, marks);
        }
    }
    out += '}';
    // Repeats the same field names with their bytes as unspaced hex; hidden fields get the mask
    // here as well.
    if (options.raw) {
        out += ",\"raw\":{";
        first = true;
        for (const df::LayoutField *field : fields) {
            if (!first) out += ',';
            first = false;
            out += '"';
            out += field->name;
            out += "\":\"";
            if (field->secret && !options.show_secrets)
                out += masked;
            else
                append_hex(out, record + field->offset, field->width);
            out += '"';
        }
        out += '}';
    }
    // The member is left out when no text is damaged, so its presence alone tells a script that
    // something was cut.
    if (!marks.list.empty()) out += ",\"marks\":{" + marks.list + "}";
    out += "}\n";
}

// Appends in the order of the selection and does not clear out, so the caller must empty it before
// reusing it for another record.
void append_named_values(std::vector<NamedValue> &out, const FieldSelection &fields,
                         const std::uint8_t *record, const RenderOptions &options) {
    for (const df::LayoutField *field : fields)
        append_values(out, field->shape, record + field->offset, field->name, field->secret,
                      options);
}

} // namespace torva::tools
