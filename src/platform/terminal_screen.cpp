#include "platform/terminal_screen.h"

#include "platform/terminal_capabilities.h"
#include "platform/terminal_charset.h"

namespace torva::platform {
namespace {

std::uint16_t packed(const Cell &cell) {
    return static_cast<std::uint16_t>(cell.character | (cell.attr.byte << 8));
}

void append_number(std::string &out, int n) {
    out += std::to_string(n);
}

void move_cursor(std::string &out, int column, int row) {
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, column);
    out += 'H';
}

int foreground_code(unsigned attribute) {
    const unsigned fg = attribute & 0x0Fu;
    return (fg >= 8 ? 90 : 30) + ansi_colour(fg);
}

int background_code(unsigned attribute) {
    return 40 + ansi_colour((attribute >> 4) & 0x07u);
}

// On a terminal without colours a PC attribute is shown as a monochrome screen shows it: a
// coloured background in reverse video (the field being edited, the banner), a bright colour
// bold, blinking as blinking; where the terminal lacks reverse video, bold marks the background.
std::string monochrome_rendition(std::uint8_t attribute) {
    const TerminalCapabilities &can = terminal_capabilities();
    const bool background = (attribute & 0x70u) != 0;
    std::string codes = "0";
    if (((attribute & 0x08u) != 0 || (background && !can.reverse)) && can.bold) codes += ";1";
    if ((attribute & 0x80u) != 0 && can.blink) codes += ";5";
    if (background && can.reverse) codes += ";7";
    return codes;
}

} // namespace

void TerminalPicture::forget() {
    cells.fill(unknown);
    pen = -1;
    cursor_column = 0;
    cursor_row = 0;
}

int ansi_colour(unsigned pc_colour) {
    static constexpr int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return order[pc_colour & 7u];
}

std::string pen_change(int from, std::uint8_t to) {
    if (!terminal_capabilities().colours) {
        const std::string wanted = monochrome_rendition(to);
        if (from >= 0 && monochrome_rendition(static_cast<std::uint8_t>(from)) == wanted) return {};
        return "\x1b[" + wanted + "m";
    }
    const bool blink = terminal_capabilities().blink;
    std::string parts;
    auto add = [&parts](int code) {
        if (!parts.empty()) parts += ';';
        append_number(parts, code);
    };
    if (from < 0) {
        add(0);
        add(foreground_code(to));
        add(background_code(to));
        if ((to & 0x80u) != 0 && blink) add(5);
    } else {
        const auto old = static_cast<unsigned>(from);
        if ((old & 0x0Fu) != (to & 0x0Fu)) add(foreground_code(to));
        if ((old & 0x70u) != (to & 0x70u)) add(background_code(to));
        if ((old & 0x80u) != (to & 0x80u) && blink) add((to & 0x80u) != 0 ? 5 : 25);
    }
    if (parts.empty()) return {};
    return "\x1b[" + parts + "m";
}

void scroll_picture(TerminalPicture &picture, int top, int bottom, int count, std::string &out) {
    if (top < 1 || bottom > pc_screen_rows || top >= bottom || count <= 0) return;
    const int height = bottom - top + 1;
    if (count > height) count = height;
    constexpr int w = pc_screen_columns;
    if (!terminal_capabilities().scroll_region) {
        // The terminal cannot scroll part of its screen: the rows are drawn again instead.
        for (int row = top; row <= bottom; ++row)
            for (int column = 0; column < w; ++column)
                picture.cells[(row - 1) * w + column] = TerminalPicture::unknown;
        return;
    }
    // The region scrolls with line feeds at its last row; the rows that come in are blanked in
    // whatever colour the terminal likes, so they count as unknown.
    out += "\x1b[";
    append_number(out, top);
    out += ';';
    append_number(out, bottom);
    out += 'r';
    move_cursor(out, 1, bottom);
    out.append(static_cast<std::size_t>(count), '\n');
    out += "\x1b[r";
    for (int row = top; row <= bottom; ++row) {
        for (int column = 0; column < w; ++column) {
            const int from_row = row + count;
            picture.cells[(row - 1) * w + column] = from_row <= bottom
                                                        ? picture.cells[(from_row - 1) * w + column]
                                                        : TerminalPicture::unknown;
        }
    }
    // Setting the region homes the cursor.
    picture.cursor_column = 0;
    picture.cursor_row = 0;
}

bool draw_screen(TerminalPicture &picture, const PcScreen &screen, int cursor_column,
                 int cursor_row, std::string &out) {
    bool cells_sent = false;
    for (int row = 1; row <= pc_screen_rows; ++row) {
        for (int column = 1; column <= pc_screen_columns; ++column) {
            const std::size_t at =
                static_cast<std::size_t>((row - 1) * pc_screen_columns + column - 1);
            const std::uint16_t wanted = packed(screen[at]);
            if (picture.cells[at] == wanted) continue;
            if (picture.cursor_row != row || picture.cursor_column != column)
                move_cursor(out, column, row);
            out += pen_change(picture.pen, screen[at].attr.byte);
            picture.pen = screen[at].attr.byte;
            out += terminal_charset().glyphs[screen[at].character];
            picture.cells[at] = wanted;
            cells_sent = true;
            // In the last column the terminal waits to wrap: its cursor is then not known.
            picture.cursor_row = row;
            picture.cursor_column = column < pc_screen_columns ? column + 1 : 0;
        }
    }
    if (picture.cursor_row != cursor_row || picture.cursor_column != cursor_column) {
        move_cursor(out, cursor_column, cursor_row);
        picture.cursor_column = cursor_column;
        picture.cursor_row = cursor_row;
    }
    return cells_sent;
}

void update_terminal(TerminalPicture &picture, const PcScreen &screen, int cursor_column,
                     int cursor_row, std::string &out) {
    std::string drawn;
    const bool hide_cursor = draw_screen(picture, screen, cursor_column, cursor_row, drawn) &&
                             terminal_capabilities().cursor_visibility;
    if (hide_cursor) out += "\x1b[?25l";
    out += drawn;
    if (hide_cursor) out += "\x1b[?25h";
}

void clear_terminal(TerminalPicture &picture, std::string &out) {
    out += "\x1b[2J";
    picture.forget();
}

std::string_view terminal_restore_sequence() {
    return terminal_capabilities().cursor_visibility ? "\x1b[0m\x1b[?25h" : "\x1b[0m";
}

void reset_pen(TerminalPicture &picture, std::string &out) {
    out += "\x1b[0m";
    picture.pen = -1;
}

void cursor_forward(int columns, std::string &out) {
    if (columns <= 0) return;
    if (!terminal_capabilities().cursor_addressing) {
        // Only ever on a line that shows nothing yet: blanks take the cursor there as well.
        out.append(static_cast<std::size_t>(columns), ' ');
        return;
    }
    out += "\x1b[";
    append_number(out, columns);
    out += 'C';
}

} // namespace torva::platform
