// The character set the terminal shows text in: the bytes that show each code page 437 glyph,
// chosen from TORVA_CHARSET or the locale as terminal programs choose it. A glyph the charset
// lacks is shown as the closest ASCII character, so that every cell stays one column wide.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torva::platform {

struct TerminalCharset {
    std::string name;                      // as the host's conversion tables know it
    std::array<std::string, 256> glyphs{}; // the bytes that show each CP437 code
};

// UTF-8: what the programs have always sent.
const TerminalCharset &utf8_charset();

// The charset of that name (any the C library's iconv knows: ISO-8859-1, KOI8-R, ASCII, ...).
// Nothing when the host knows no such charset or it is none a terminal can show text in (one
// that does not keep ASCII as it is, such as UTF-16).
std::optional<TerminalCharset> charset_named(std::string_view name);

// The ASCII character that shows code `code` on a terminal whose charset lacks its glyph: `-`
// for a horizontal line, `|` for a vertical one, `+` for a corner, `#` for a block, `>` for a
// right-pointing triangle, a letter without its accent.
char ascii_stand_in(std::uint8_t code);

// The name of the charset the environment asks for: TORVA_CHARSET when set and not empty;
// otherwise the locale's (LC_ALL, LC_CTYPE, LANG, the first that is set), whose charset the C
// library tells for an installed locale and its name tells (the part after the dot) for one
// that is not installed; UTF-8 when no locale variable is set or the name tells none.
std::string requested_charset_name();

// Whether the name came from TORVA_CHARSET, for the message that refuses an unknown one.
bool charset_named_by_variable();

// The charset the terminal output uses from now on; UTF-8 until then.
void use_terminal_charset(const TerminalCharset &charset);
const TerminalCharset &terminal_charset();

// Whether the terminal's charset is UTF-8, whose characters come as several bytes.
bool terminal_charset_is_utf8();

// The code typed as `byte` (128-255) on a terminal of another charset: the printable code that
// the charset shows as that byte; nothing when none is.
std::optional<std::uint8_t> cp437_typed_as(std::uint8_t byte);

// Appends `text` (CP437 codes) to `out` as the terminal shows it, in the terminal's charset.
void append_for_terminal(std::string_view text, std::string &out);
std::string for_terminal(std::string_view text);

} // namespace torva::platform
