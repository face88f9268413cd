#include "platform/terminal_charset.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <iconv.h>
#include <langinfo.h>

#include "platform/cp437.h"

namespace torva::platform {
namespace {

// One ASCII character per code, in rows of sixteen: the glyph's shape (lines, corners, blocks,
// arrows) or its letter without accent. Codes 32-126 are ASCII themselves.
constexpr std::string_view stand_ins = " oo*****#o#*****"  // 0x00 blank, faces, suits, bullets
                                       "><|!PS-|^v><L-^v"  // 0x10 triangles, arrows
                                       " !\"#$%&'()*+,-./" // 0x20
                                       "0123456789:;<=>?"  // 0x30
                                       "@ABCDEFGHIJKLMNO"  // 0x40
                                       "PQRSTUVWXYZ[\\]^_" // 0x50
                                       "`abcdefghijklmno"  // 0x60
                                       "pqrstuvwxyz{|}~^"  // 0x70 and the house
                                       "CueaaaaceeeiiiAA"  // 0x80 accented letters
                                       "EaAooouuyOUcLYPf"  // 0x90 and currency
                                       "aiounNao?--//!<>"  // 0xA0 and quotes
                                       "###|++++++|+++++"  // 0xB0 shades, single and double lines
                                       "++++-++++++++=++"  // 0xC0
                                       "+++++++++++#####"  // 0xD0 and blocks
                                       "aBGpSsutFOOd8fen"  // 0xE0 Greek letters and signs
                                       "=+><||/~o..vn2# "; // 0xF0
static_assert(stand_ins.size() == 256);

TerminalCharset make_utf8() {
    TerminalCharset charset{"UTF-8", {}};
    for (unsigned code = 0; code < 256; ++code)
        append_utf8(charset.glyphs[code], cp437_glyph(static_cast<std::uint8_t>(code)));
    return charset;
}

// The charset's bytes for one character; nothing when it has none.
std::optional<std::string> convert(iconv_t cd, char32_t c) {
    char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                  static_cast<char>((c >> 16) & 0xFF), static_cast<char>(c >> 24)};
    char out[16];
    char *in_p = in;
    char *out_p = out;
    std::size_t in_left = sizeof in;
    std::size_t out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in_p, &in_left, &out_p, &out_left) == static_cast<std::size_t>(-1))
        return std::nullopt;
    // A stateful charset may need to return to its initial shift state.
    if (iconv(cd, nullptr, nullptr, &out_p, &out_left) == static_cast<std::size_t>(-1))
        return std::nullopt;
    return std::string(out, sizeof out - out_left);
}

bool names_utf8(std::string_view name) {
    std::string upper;
    for (char c : name)
        if (c != '-' && c != '_') upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return upper == "UTF8";
}

const char *variable(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The locale's charset as the C library has it; nothing when the locale is not installed. The
// program's own character rules stay those of the C locale.
std::optional<std::string> installed_locale_charset() {
    const char *current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    if (std::setlocale(LC_CTYPE, "") == nullptr) return std::nullopt;
    std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, saved.c_str());
    return codeset;
}

TerminalCharset &current() {
    static TerminalCharset charset = utf8_charset();
    return charset;
}

} // namespace

const TerminalCharset &utf8_charset() {
    static const TerminalCharset charset = make_utf8();
    return charset;
}

std::optional<TerminalCharset> charset_named(std::string_view name) {
    if (names_utf8(name)) return utf8_charset();
    // iconv takes an empty name for the locale's charset, which is not what was asked.
    if (name.empty()) return std::nullopt;
    const std::string to(name);
    iconv_t cd = iconv_open(to.c_str(), "UTF-32LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    TerminalCharset charset{to, {}};
    bool keeps_ascii = true;
    for (unsigned code = 0; code < 256 && keeps_ascii; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        const char32_t glyph = cp437_glyph(c);
        const std::optional<std::string> bytes = convert(cd, glyph);
        if (glyph < 0x80) {
            keeps_ascii = bytes && *bytes == std::string(1, static_cast<char>(glyph));
            charset.glyphs[code] = std::string(1, static_cast<char>(glyph));
        } else {
            // A character of several bytes is one of a multi-byte charset, which its terminals
            // mostly show two columns wide: the screen's columns would no longer line up.
            const bool one_byte = bytes && bytes->size() == 1;
            charset.glyphs[code] = one_byte ? *bytes : std::string(1, ascii_stand_in(c));
        }
    }
    iconv_close(cd);
    if (!keeps_ascii) return std::nullopt;
    return charset;
}

char ascii_stand_in(std::uint8_t code) {
    return stand_ins[code];
}

std::string requested_charset_name() {
    if (const char *name = variable("TORVA_CHARSET")) return name;
    const char *locale = variable("LC_ALL");
    if (locale == nullptr) locale = variable("LC_CTYPE");
    if (locale == nullptr) locale = variable("LANG");
    if (locale == nullptr) return "UTF-8";
    if (std::optional<std::string> codeset = installed_locale_charset()) return *codeset;
    // language_TERRITORY.charset@modifier
    std::string_view rest(locale);
    const auto dot = rest.find('.');
    if (dot == std::string_view::npos) return "UTF-8";
    rest.remove_prefix(dot + 1);
    rest = rest.substr(0, rest.find('@'));
    return rest.empty() ? "UTF-8" : std::string(rest);
}

bool charset_named_by_variable() {
    return variable("TORVA_CHARSET") != nullptr;
}

void use_terminal_charset(const TerminalCharset &charset) {
    current() = charset;
}

const TerminalCharset &terminal_charset() {
    return current();
}

bool terminal_charset_is_utf8() {
    return names_utf8(current().name);
}

std::optional<std::uint8_t> cp437_typed_as(std::uint8_t byte) {
    const std::string typed(1, static_cast<char>(byte));
    for (unsigned code = 128; code < 256; ++code)
        if (current().glyphs[code] == typed) return static_cast<std::uint8_t>(code);
    return std::nullopt;
}

void append_for_terminal(std::string_view text, std::string &out) {
    const TerminalCharset &charset = current();
    for (char c : text)
        out += charset.glyphs[static_cast<std::uint8_t>(c)];
}

std::string for_terminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_for_terminal(text, out);
    return out;
}

} // namespace torva::platform
