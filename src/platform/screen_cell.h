// The cells of the PC text screen: a code page 437 character and its colour attribute. The
// attribute is also stored as it is in the data files (the colours of a user's screens).
#pragma once

#include <array>
#include <cstdint>

namespace torva::platform {

inline constexpr int pc_screen_columns = 80;
inline constexpr int pc_screen_rows = 25;

// Text colour attribute: foreground in bits 0-3, background in bits 4-6, blink in bit 7.
struct Attr {
    std::uint8_t byte;
    constexpr unsigned foreground() const { return byte & 0x0Fu; }
    constexpr unsigned background() const { return (byte >> 4) & 0x07u; }
    constexpr bool blink() const { return (byte & 0x80u) != 0; }
};

struct Cell {
    std::uint8_t character;
    Attr attr;
};

static_assert(sizeof(Attr) == 1 && alignof(Attr) == 1 && sizeof(Cell) == 2);

// The whole screen, row by row from the top left.
using PcScreen = std::array<Cell, pc_screen_columns * pc_screen_rows>;

} // namespace torva::platform
