/*
 * Draws the Screen model on a full-screen terminal by bringing terminal.picture, the record of
 * what the terminal shows, into line with the cells. Scrolls and progress text are only noted in
 * the TerminalScreen as they happen, and show turns them into output. While the terminal is known
 * to be too small, show draws no cells. finish draws a last time and leaves the cursor where the
 * next program's output can start.
 */
#include "console/outputs.h"

#include <algorithm>

#include "platform/program_entry.h"
#include "platform/terminal.h"

namespace torva::console {

namespace pf = torva::platform;

namespace {

// An unknown size counts as large enough, so a terminal that reports none is never kept waiting.
bool too_small(const std::optional<pf::TerminalSize> &size) {
    return size && (size->columns < pf::pc_screen_columns || size->rows < pf::pc_screen_rows);
}

// One line at the top of a cleared terminal, broken between words on a narrower one.
void say_size_needed(TerminalScreen &terminal, std::string &out) {
    pf::reset_pen(terminal.picture, out);
    pf::clear_terminal(terminal.picture, out);
    out += "\x1b[H";
    const auto size = pf::terminal_size();
    // One column stays free at the right edge: 60 columns give a width of 59. Below 21 columns the
    // width stays at 20.
    const int width = size ? std::max(size->columns - 1, 20) : pf::pc_screen_columns - 1;
    out += broken_between_words(std::string(pf::program_name()) +
                                    " needs 80 columns and 25 rows: enlarge the window to go on.",
                                static_cast<std::size_t>(width), "\r\n");
}

// The row below everything shown, from the cursor's on: the first column of the cursor's row
// when it is blank and nothing is shown below it. Past the last row: 0.
int free_row_below(const Screen &screen) {
    int row = screen.y;
    // With the cursor at column 1 of blank row 10 and text on row 12, the search from the bottom
    // gives row 13. Text on row 25 gives 26, which is returned as 0.
    if (screen.x > 1 || row_has_text(screen, row, 1, pf::pc_screen_columns)) ++row;
    for (int below = pf::pc_screen_rows; below >= row; --below)
        if (row_has_text(screen, below, 1, pf::pc_screen_columns)) {
            row = below + 1;
            break;
        }
    return row <= pf::pc_screen_rows ? row : 0;
}

} // namespace

// Fills each line with as many whole words as fit. At width 8, "needs 80 columns" becomes "needs
// 80" and "columns", since 5 + 1 + 2 just fits. A word longer than the width is not split and
// stands on a line of its own.
std::string broken_between_words(std::string_view text, std::size_t width,
                                 std::string_view line_end) {
    std::string out;
    std::size_t line_length = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::size_t word = end - at;
        if (line_length > 0 && line_length + 1 + word > width) {
            out += line_end;
            line_length = 0;
        } else if (line_length > 0) {
            out += ' ';
            ++line_length;
        }
        out += text.substr(at, word);
        line_length += word;
        at = end + 1;
    }
    return out;
}

void begin(TerminalScreen &terminal, std::string &out) {
    pf::set_restore_sequence(pf::terminal_restore_sequence());
    pf::clear_terminal(terminal.picture, out);
}

void ring_bell(TerminalScreen &, std::string &out) {
    out += '\a';
}

void after_scroll(TerminalScreen &terminal, const Screen &screen) {
    // A terminal scroll moves whole rows, so it can stand only for a window of full width. After a
    // scroll in a narrower window, the comparison of cells in show redraws what moved.
    if (screen.window.left == 1 && screen.window.right == platform::pc_screen_columns)
        ++terminal.pending_scroll;
}

void show(TerminalScreen &terminal, const Screen &screen, std::string &out) {
    // The size is measured again only on a redraw request, so such a request is also what ends the
    // wait. Scrolls noted earlier are dropped, because the cleared picture has no rows left to
    // move.
    if (pf::take_redraw_request()) {
        pf::clear_terminal(terminal.picture, out);
        terminal.pending_scroll = 0;
        terminal.waiting_for_size = too_small(pf::terminal_size());
        if (terminal.waiting_for_size) say_size_needed(terminal, out);
    }
    if (terminal.waiting_for_size) return;
    // The scroll goes out before the cells are compared; update_terminal then finds the moved rows
    // already in place.
    if (terminal.pending_scroll > 0)
        pf::scroll_picture(terminal.picture, screen.window.top, screen.window.bottom,
                           terminal.pending_scroll, out);
    terminal.pending_scroll = 0;
    if (terminal.progress.empty()) {
        pf::update_terminal(terminal.picture, screen.cells, screen.x, screen.y, out);
        return;
    }
    // The cells under the line keep what the screen holds; the terminal alone shows the line.
    pf::PcScreen shown = screen.cells;
    // Columns and rows count from 1, the cells from 0: row 2, column 5 is cell 80 + 4 = 84.
    const auto first = static_cast<std::size_t>(
        (terminal.progress_row - 1) * pf::pc_screen_columns + terminal.progress_column - 1);
    for (std::size_t i = 0; i < terminal.progress.size(); ++i)
        shown[first + i] = {static_cast<std::uint8_t>(terminal.progress[i]), light_grey_on_black};
    // The cursor stands just after the text, but no further than the last column: ten characters
    // from column 71 would put it at 81, so it stays at 80.
    const int after = terminal.progress_column + static_cast<int>(terminal.progress.size());
    pf::update_terminal(terminal.picture, shown, std::min(after, pf::pc_screen_columns),
                        terminal.progress_row, out);
}

bool waiting_for_size(const TerminalScreen &terminal) {
    return terminal.waiting_for_size;
}

void show_progress(TerminalScreen &terminal, const Screen &screen, std::string_view text,
                   std::string &) {
    // The text is cut at the window's right edge, which also keeps show from writing beyond the
    // row: from column 71 in a window ending at 80 there is room for 10 characters.
    const int room = screen.window.right - screen.x + 1;
    terminal.progress.assign(text.substr(0, static_cast<std::size_t>(std::max(0, room))));
    terminal.progress_column = screen.x;
    terminal.progress_row = screen.y;
}

void erase_progress(TerminalScreen &terminal, std::string &) {
    // Nothing is sent here; the next show draws the untouched cells over the text.
    terminal.progress.clear();
}

void finish(TerminalScreen &terminal, const Screen &screen, std::string &out) {
    terminal.progress.clear();
    // An end signal has put the terminal's colours back: what its pen is, is no longer known.
    if (pf::pending_end_signal() != 0) terminal.picture.pen = -1;
    show(terminal, screen, out);
    pf::reset_pen(terminal.picture, out);
    if (terminal.waiting_for_size) {
        out += "\r\n";
        return;
    }
    if (const int row = free_row_below(screen); row > 0) {
        if (row != screen.y || screen.x != 1) out += "\x1b[" + std::to_string(row) + ";1H";
    } else {
        // No row is free, so the line feed from the last row makes one, by scrolling a terminal of
        // exactly 25 rows.
        out += "\x1b[" + std::to_string(pf::pc_screen_rows) + ";1H\r\n";
    }
}

} // namespace torva::console
