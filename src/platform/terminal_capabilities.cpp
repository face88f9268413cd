/*
 * Asks terminfo what a terminal type can do and holds one process-wide answer for drawing code to
 * read. capabilities_of loads an entry, queries it by capability name and frees it, but only
 * returns the result. That result takes effect once it is passed to use_terminal_capabilities;
 * terminal_capabilities then hands out a reference to the stored copy.
 */
#include "platform/terminal_capabilities.h"

#include <cstdlib>
#include <string_view>
#include <tuple>
#include <unistd.h>
#include <utility>

// terminfo's header defines capability names as macros; it comes last.
#include <term.h>

namespace torva::platform {
namespace {

bool has_string(const char *name) {
    const char *value = tigetstr(name);
    // tigetstr gives null for an absent capability and -1 for a name that is no string capability;
    // neither may be read as text.
    return value != nullptr && value != reinterpret_cast<char *>(-1);
}

// The entry's cursor_address is the ANSI one when it places the cursor as the programs do
// (padding after it aside).
bool ansi_cursor_address() {
    if (!has_string("cup")) return false;
    char *cup = tigetstr("cup");
    // terminfo counts from 0, the sequence from 1: row 24, column 79 must give 25;80. The unequal
    // pair also exposes an entry that swaps row and column, which 1;1 cannot.
    for (const auto &[row, column, sequence] :
         {std::tuple{0, 0, std::string_view("\x1b[1;1H")},
          std::tuple{24, 79, std::string_view("\x1b[25;80H")}}) {
        const char *moved = tiparm(cup, row, column);
        if (moved == nullptr || !std::string_view(moved).starts_with(sequence)) return false;
    }
    return true;
}

// A terminal that can do nothing the screen needs: the line console writes plain lines to it.
TerminalCapabilities incapable(std::string why) {
    return {false, false, false, false, false, false, false, std::move(why)};
}

TerminalCapabilities &current() {
    static TerminalCapabilities capabilities;
    return capabilities;
}

} // namespace

TerminalCapabilities capabilities_of(const char *term, bool no_colour) {
    if (term == nullptr || *term == '\0') return incapable("TERM is not set");
    const std::string name(term);
    TerminalCapabilities capabilities;
    int status = 0;
    if (setupterm(name.c_str(), STDOUT_FILENO, &status) != 0) {
        if (status == 1) return incapable("TERM=" + name + " is a printing terminal");
        if (status == 0) return incapable("TERM=" + name + " is unknown to terminfo");
        // No terminfo database was found: the defaults stay on, and only colours can be refused.
        capabilities.colours = !no_colour;
        return capabilities;
    }
    capabilities.cursor_addressing = ansi_cursor_address();
    if (!capabilities.cursor_addressing)
        capabilities.why_no_cursor_addressing =
            has_string("cup")
                ? "TERM=" + name + " places it in another way than ESC [ row ; column H"
                : "TERM=" + name + " cannot";
    // tigetnum answers a missing number with a negative value, which fails the comparison too.
    capabilities.colours =
        !no_colour && tigetnum("colors") >= 8 && (has_string("setaf") || has_string("setf"));
    capabilities.scroll_region = has_string("csr");
    capabilities.cursor_visibility = has_string("civis") && has_string("cnorm");
    capabilities.reverse = has_string("rev");
    capabilities.bold = has_string("bold");
    capabilities.blink = has_string("blink");
    // Must follow the last query, since they all read the entry that setupterm loaded.
    del_curterm(cur_term);
    return capabilities;
}

TerminalCapabilities capabilities_from_environment() {
    const char *no_colour = std::getenv("NO_COLOR");
    return capabilities_of(std::getenv("TERM"), no_colour != nullptr && *no_colour != '\0');
}

void use_terminal_capabilities(const TerminalCapabilities &capabilities) {
    current() = capabilities;
}

const TerminalCapabilities &terminal_capabilities() {
    return current();
}

} // namespace torva::platform
