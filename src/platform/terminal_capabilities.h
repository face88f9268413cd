// What the terminal named by TERM can do, as terminfo describes it: whether it can place the
// cursor anywhere (the screen console needs that, the line console writes plain lines without
// it), colours, and the attributes that mark a field on a terminal without colours. The
// programs draw with the ANSI sequences of the VT terminals and of xterm, and use of them only
// what the terminal's entry says it has.
#pragma once

#include <string>

namespace torva::platform {

struct TerminalCapabilities {
    bool cursor_addressing = true; // places the cursor anywhere, as ESC [ row ; column H does
    bool colours = true;           // the eight ANSI colours and their bright forms
    bool scroll_region = true;     // scrolls part of the screen
    bool cursor_visibility = true; // hides and shows the cursor
    bool reverse = true;           // reverse video
    bool bold = true;
    bool blink = true;
    // Why the cursor cannot be placed, as a clause naming TERM ("TERM=dumb cannot"); empty
    // when it can.
    std::string why_no_cursor_addressing;
};

// What the terminal `term` (TERM's value; null when it is not set) can do. `no_colour` (NO_COLOR
// set) takes the colours away. A host without a terminfo database keeps what the programs have
// always sent.
TerminalCapabilities capabilities_of(const char *term, bool no_colour);

// capabilities_of TERM and NO_COLOR (set and not empty) as the environment has them.
TerminalCapabilities capabilities_from_environment();

// The capabilities the terminal output uses from now on; until then every one.
void use_terminal_capabilities(const TerminalCapabilities &capabilities);
const TerminalCapabilities &terminal_capabilities();

} // namespace torva::platform
