#include "console/outputs.h"

#include "platform/terminal.h"

namespace torva::console {

namespace pf = torva::platform;

void begin(TerminalScreen &terminal, std::string &out) {
    pf::set_restore_sequence(pf::terminal_restore_sequence());
    pf::clear_terminal(terminal.picture, out);
}

void ring_bell(TerminalScreen &, std::string &out) {
    out += '\a';
}

void after_scroll(TerminalScreen &terminal, const Screen &screen) {
    if (screen.window.left == 1 && screen.window.right == platform::pc_screen_columns)
        ++terminal.pending_scroll;
}

void show(TerminalScreen &terminal, const Screen &screen, std::string &out) {
    if (pf::take_redraw_request()) {
        pf::clear_terminal(terminal.picture, out);
        terminal.pending_scroll = 0;
    }
    if (terminal.pending_scroll > 0)
        pf::scroll_picture(terminal.picture, screen.window.top, screen.window.bottom,
                           terminal.pending_scroll, out);
    terminal.pending_scroll = 0;
    pf::update_terminal(terminal.picture, screen.cells, screen.x, screen.y, out);
}

void finish(TerminalScreen &terminal, const Screen &screen, std::string &out) {
    show(terminal, screen, out);
    pf::reset_pen(terminal.picture, out);
    if (screen.x > 1) out += "\r\n";
}

} // namespace torva::console
