// The screen model: the 80x25 cells, the output window, the cursor and the current colour,
// changed by the console's operations and by nothing else. It does no input or output; the
// outputs read it and show it.
#pragma once

#include <cstdint>

#include "platform/screen_cell.h"

namespace torva::console {

inline constexpr platform::Attr light_grey_on_black{7};

// Screen columns left..right and rows top..bottom, from 1.
struct Window {
    int left = 1;
    int top = 1;
    int right = platform::pc_screen_columns;
    int bottom = platform::pc_screen_rows;
};

struct Screen {
    platform::PcScreen cells;
    int x = 1; // cursor, screen column and row
    int y = 1;
    Window window;
    platform::Attr attr = light_grey_on_black;
    long scrolls = 0; // times the window has scrolled up

    Screen() { cells.fill({' ', light_grey_on_black}); }
};

// A cell by screen column and row.
platform::Cell &cell(Screen &screen, int column, int row);
const platform::Cell &cell(const Screen &screen, int column, int row);

// Whether columns from..to of a screen row show a character other than a blank.
bool row_has_text(const Screen &screen, int row, int from, int to);

// What putting a character asks of the output besides the cells.
enum class Put {
    done,
    bell,   // the bell rings; nothing is shown
    scroll, // a line feed at the window's last row: the window must scroll up (scroll_up)
};

// One code page 437 byte at the cursor, with the four control characters the console obeys.
Put put_character(Screen &screen, std::uint8_t c);
// The window's rows move up one; the last one is blanked in the current colour.
void scroll_up(Screen &screen);

void clear_window(Screen &screen);
void clear_to_end_of_line(Screen &screen);
// False when the place is outside the window and nothing changed.
bool go_to(Screen &screen, int column, int row);
// False when the window does not fit the screen and nothing changed.
bool set_window(Screen &screen, int x1, int y1, int x2, int y2);
// Window column and row, from 1.
int cursor_column(const Screen &screen);
int cursor_row(const Screen &screen);
platform::Attr attr_at(const Screen &screen, int column, int row);
// False when the place is before the window and nothing changed.
bool blank_cells(Screen &screen, int column, int row, int count, platform::Attr attr);

// The current colour with a new text colour or background.
platform::Attr with_text_colour(platform::Attr attr, int colour);
platform::Attr with_background(platform::Attr attr, int colour);

// The cursor at the first column of a row that shows nothing, not even a coloured bar.
bool at_start_of_blank_line(const Screen &screen);

} // namespace torva::console
