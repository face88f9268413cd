// Code page 437, the character set of the PC text screen: each code's glyph as a Unicode
// character, UTF-8 text for the host, and the way back for characters typed on the host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torva::platform {

// The glyph that the PC screen shows for `code`, control codes included (16 is a right-pointing
// triangle); code 0 shows as a blank.
char32_t cp437_glyph(std::uint8_t code);

// Appends the UTF-8 form of `c` to `out`.
void append_utf8(std::string &out, char32_t c);

// The glyphs of `text` (CP437 bytes) as UTF-8.
std::string cp437_to_utf8(std::string_view text);

// The code whose glyph is `c`, for characters typed on the host. Only printable codes are
// given back (32-126, 128-255); the glyphs of the control codes 0-31 and 127 give nothing, so
// that a typed arrow or note can never act as Escape, Enter or Backspace.
std::optional<std::uint8_t> cp437_from_unicode(char32_t c);

} // namespace torva::platform
