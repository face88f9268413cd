/*
 * Keeps the screen model: a grid of cells, a window in it, a cursor and a current attribute, with
 * nothing sent to any output. The cursor and the window are held in screen places counted from 1,
 * while go_to, attr_at and blank_cells take places within the window and convert them.
 * put_character does not ring or scroll itself but returns what is needed, so that the caller can
 * act before scroll_up overwrites the window's top row.
 */
#include "console/screen.h"

namespace torva::console {

using platform::Attr;
using platform::Cell;

// Rows lie one after another, so column 1 of row 2 is index 80 on an 80-column screen. The place
// is not checked: callers must keep it on the screen.
Cell &cell(Screen &screen, int column, int row) {
    return screen
        .cells[static_cast<std::size_t>((row - 1) * platform::pc_screen_columns + column - 1)];
}

const Cell &cell(const Screen &screen, int column, int row) {
    return screen
        .cells[static_cast<std::size_t>((row - 1) * platform::pc_screen_columns + column - 1)];
}

// Takes screen columns, both ends included; character 0 counts as blank, like a space.
bool row_has_text(const Screen &screen, int row, int from, int to) {
    for (int column = from; column <= to; ++column) {
        const auto ch = cell(screen, column, row).character;
        if (ch != ' ' && ch != 0) return true;
    }
    return false;
}

namespace {

Put line_feed(Screen &s) {
    if (s.y < s.window.bottom) {
        ++s.y;
        return Put::done;
    }
    // The cursor stays on the bottom row, which is where it belongs once the rows have moved up.
    return Put::scroll;
}

} // namespace

Put put_character(Screen &s, std::uint8_t c) {
    switch (c) {
    case 7:
        return Put::bell;
    case 8:
        // Backspace only moves the cursor, stopping at the window's left edge; the character there
        // remains.
        if (s.x > s.window.left) --s.x;
        return Put::done;
    case 13:
        s.x = s.window.left;
        return Put::done;
    case 10:
        return line_feed(s);
    default:
        cell(s, s.x, s.y) = {c, s.attr};
        // The wrap comes at once, not with the next character: filling the window's bottom right
        // cell already asks for a scroll, with the cursor at the left edge.
        if (++s.x > s.window.right) {
            s.x = s.window.left;
            return line_feed(s);
        }
        return Put::done;
    }
}

void scroll_up(Screen &s) {
    const Window &w = s.window;
    ++s.scrolls;
    // Going from the top down reads each row before it is overwritten. A window of one row skips
    // this and is just blanked.
    for (int row = w.top; row < w.bottom; ++row)
        for (int column = w.left; column <= w.right; ++column)
            cell(s, column, row) = cell(s, column, row + 1);
    for (int column = w.left; column <= w.right; ++column)
        cell(s, column, w.bottom) = {' ', s.attr};
}

void clear_window(Screen &s) {
    const Window &w = s.window;
    for (int row = w.top; row <= w.bottom; ++row)
        for (int column = w.left; column <= w.right; ++column)
            cell(s, column, row) = {' ', s.attr};
    s.x = w.left;
    s.y = w.top;
}

void clear_to_end_of_line(Screen &s) {
    for (int column = s.x; column <= s.window.right; ++column)
        cell(s, column, s.y) = {' ', s.attr};
}

bool go_to(Screen &s, int column, int row) {
    // Column 5 in a window whose left edge is 10 is screen column 14. A place outside the window
    // is refused and the cursor stays put.
    const int x = s.window.left + column - 1, y = s.window.top + row - 1;
    if (column < 1 || row < 1 || x > s.window.right || y > s.window.bottom) return false;
    s.x = x;
    s.y = y;
    return true;
}

bool set_window(Screen &s, int x1, int y1, int x2, int y2) {
    if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > platform::pc_screen_columns ||
        y2 > platform::pc_screen_rows)
        return false;
    // Reached only when the whole window fits the screen, which keeps later cell accesses in
    // range. The cells are left as they are.
    s.window = {x1, y1, x2, y2};
    s.x = x1;
    s.y = y1;
    return true;
}

int cursor_column(const Screen &s) {
    return s.x - s.window.left + 1;
}

int cursor_row(const Screen &s) {
    return s.y - s.window.top + 1;
}

Attr attr_at(const Screen &s, int column, int row) {
    const int x = s.window.left + column - 1, y = s.window.top + row - 1;
    // Outside the window there is no cell to ask, so the current attribute is the answer.
    if (column < 1 || row < 1 || x > s.window.right || y > s.window.bottom) return s.attr;
    return cell(s, x, y).attr;
}

// Paints without moving the cursor, running on at the left of the next row and stopping below the
// window: five cells from column 79 of an 80-column window take 79, 80 and then 1 to 3. False
// means only that the column or row was below 1.
bool blank_cells(Screen &s, int column, int row, int count, Attr attr) {
    if (column < 1 || row < 1) return false;
    int x = s.window.left + column - 1, y = s.window.top + row - 1;
    for (; count > 0 && y <= s.window.bottom; --count) {
        if (x > s.window.right) {
            x = s.window.left;
            if (++y > s.window.bottom) break;
        }
        cell(s, x++, y) = {' ', attr};
    }
    return true;
}

// Bits 4 to 6, the background, are kept; a colour above 15 sets bit 7 and any other clears it.
// Attribute 0x1F with colour 20 becomes 0x94.
Attr with_text_colour(Attr attr, int colour) {
    const auto c = static_cast<unsigned>(colour) & 0xFFu;
    return Attr{
        static_cast<std::uint8_t>((attr.byte & 0x70u) | (c & 0x0Fu) | (c > 15 ? 0x80u : 0u))};
}

// Only the low three bits of the colour count, so 9 acts as 1 and turns 0x0F into 0x1F.
Attr with_background(Attr attr, int colour) {
    const auto c = static_cast<unsigned>(colour) & 0x07u;
    return Attr{static_cast<std::uint8_t>((attr.byte & 0x8Fu) | (c << 4))};
}

bool at_start_of_blank_line(const Screen &s) {
    if (s.x != s.window.left) return false;
    for (int column = s.window.left; column <= s.window.right; ++column) {
        const Cell &c = cell(s, column, s.y);
        // A blank on a coloured background is visible, so it does not count as empty; its text
        // colour does not matter.
        if ((c.character != ' ' && c.character != 0) || (c.attr.byte & 0x70u) != 0) return false;
    }
    return true;
}

} // namespace torva::console
