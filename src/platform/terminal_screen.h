// Drawing the 80x25 PC text screen on an ANSI/VT terminal: what the terminal shows is kept
// cell by cell, and only the cells that differ from the screen are sent, with the PC colours
// turned into the terminal's and the code page 437 glyphs into the terminal's charset.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen_cell.h"

namespace torva::platform {

// What the terminal shows, as far as it is known.
struct TerminalPicture {
    static constexpr std::uint16_t unknown = 0xFFFF;
    std::array<std::uint16_t, pc_screen_columns * pc_screen_rows> cells; // character | attr << 8
    int pen = -1;          // the attribute the terminal writes with; -1 when not known
    int cursor_column = 0; // 0 when not known
    int cursor_row = 0;

    TerminalPicture() { forget(); }
    // After a resize or a stop nothing of the picture is known.
    void forget();
};

// The terminal colour number (0-7, ANSI order) of a PC colour's low three bits: the PC counts
// blue, green, cyan, red, the terminal red, green, yellow, blue.
int ansi_colour(unsigned pc_colour);

// The select-graphic-rendition sequence that turns the terminal's pen from `from` (-1 when not
// known) to `to`, naming only what changes; empty when nothing does.
std::string pen_change(int from, std::uint8_t to);

// Scrolls rows top..bottom (1-25) of the terminal up by `count` rows, as the screen's window
// scrolled, so that the rows that moved need not be sent again.
void scroll_picture(TerminalPicture &picture, int top, int bottom, int count, std::string &out);

// Appends to `out` what brings the terminal from `picture` to `screen` with the cursor at
// column, row (1-based), and updates `picture`. True when cells were sent, not only a cursor
// move.
bool draw_screen(TerminalPicture &picture, const PcScreen &screen, int cursor_column,
                 int cursor_row, std::string &out);

// draw_screen with the cursor hidden while cells are sent, so that it does not run across the
// screen; a cursor move alone is sent as it is.
void update_terminal(TerminalPicture &picture, const PcScreen &screen, int cursor_column,
                     int cursor_row, std::string &out);

// Clears the whole terminal, whose picture is then unknown: the next update draws every cell.
void clear_terminal(TerminalPicture &picture, std::string &out);

// Gives the terminal its own colours back, as the program leaves it.
void reset_pen(TerminalPicture &picture, std::string &out);

// Moves the cursor right by `columns` cells on a row that shows nothing yet (the line console's
// line feed keeps the column): blanks on a terminal that cannot move its cursor; nothing for 0
// or less.
void cursor_forward(int columns, std::string &out);

// What puts the terminal's colours and cursor back at every end, signals included.
std::string_view terminal_restore_sequence();

} // namespace torva::platform
