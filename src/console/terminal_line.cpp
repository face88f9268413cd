#include "console/outputs.h"

#include <algorithm>

#include "platform/terminal.h"
#include "platform/terminal_capabilities.h"
#include "platform/terminal_charset.h"

namespace torva::console {

namespace pf = torva::platform;

void put_on_line(TerminalLine &terminal, std::uint8_t c, std::string &out) {
    LineCursor &cursor = terminal.cursor;
    switch (c) {
    case 7:
        out += '\a';
        return;
    case 8:
        if (cursor.column > 1) {
            --cursor.column;
            out += '\b';
        }
        return;
    case 13:
        cursor.column = 1;
        out += '\r';
        return;
    case 10:
        // Down one row, in the same column.
        if (cursor.row < platform::pc_screen_rows) ++cursor.row;
        out += '\n';
        pf::cursor_forward(cursor.column - 1, out);
        terminal.line.clear();
        return;
    default: {
        out += pf::terminal_charset().glyphs[c];
        const auto at = static_cast<std::size_t>(cursor.column - 1);
        if (terminal.line.size() <= at) terminal.line.resize(at + 1, ' ');
        terminal.line[at] = static_cast<char>(c);
        if (++cursor.column > platform::pc_screen_columns) {
            cursor.column = 1;
            if (cursor.row < platform::pc_screen_rows) ++cursor.row;
            terminal.line.clear();
        }
    }
    }
}

void show_line_again(const TerminalLine &terminal, std::string &out) {
    std::string_view shown(terminal.line);
    while (!shown.empty() && shown.back() == ' ')
        shown.remove_suffix(1);
    out += "\r\n";
    const auto before_cursor = static_cast<std::size_t>(terminal.cursor.column - 1);
    if (!pf::terminal_capabilities().cursor_addressing) {
        // A terminal that cannot move its cursor back gets the line up to the cursor only.
        std::string up_to_cursor(shown.substr(0, before_cursor));
        up_to_cursor.resize(before_cursor, ' ');
        pf::append_for_terminal(up_to_cursor, out);
        return;
    }
    pf::append_for_terminal(shown, out);
    out += '\r';
    pf::cursor_forward(terminal.cursor.column - 1, out);
}

void show_progress(TerminalLine &terminal, const Screen &, std::string_view text,
                   std::string &out) {
    // Redrawn in place and erased, it needs a terminal that moves its cursor; a plain one gets
    // none, as a pipe does.
    if (!pf::terminal_capabilities().cursor_addressing) return;
    if (!terminal.progress_shown) {
        terminal.progress_below = terminal.cursor.column > 1;
        if (terminal.progress_below) out += "\r\n";
        terminal.progress_shown = true;
        pf::set_line_open(true);
        pf::set_progress_line_shown(true);
    }
    // Never as wide as the terminal, which would wrap it onto a second line.
    const auto size = pf::terminal_size();
    const int width = std::min(platform::pc_screen_columns, size ? size->columns : 80) - 1;
    out += '\r';
    pf::append_for_terminal(text.substr(0, static_cast<std::size_t>(std::max(0, width))), out);
    out += "\x1b[K";
}

void erase_progress(TerminalLine &terminal, std::string &out) {
    if (!terminal.progress_shown) return;
    out += "\r\x1b[K";
    if (terminal.progress_below) out += "\x1b[A";
    pf::cursor_forward(terminal.cursor.column - 1, out);
    terminal.progress_shown = false;
    pf::set_progress_line_shown(false);
    pf::set_line_open(terminal.cursor.column > 1);
}

void finish(TerminalLine &terminal, const Screen &, std::string &out) {
    erase_progress(terminal, out);
    // The shell's prompt, or whatever comes next, starts a line of its own.
    if (terminal.cursor.column > 1) out += "\r\n";
    terminal.cursor.column = 1;
    pf::set_line_open(false);
}

} // namespace torva::console
