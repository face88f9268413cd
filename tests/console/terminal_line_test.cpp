// The line console on a terminal: its bytes in the terminal's charset, and plain lines with no
// control sequence on a terminal that cannot move its cursor.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/outputs.h"
#include "platform/terminal_capabilities.h"
#include "platform/terminal_charset.h"

namespace torva::console {
namespace {

namespace pf = torva::platform;

std::string put_all(TerminalLine &terminal, std::string_view text) {
    std::string out;
    for (char c : text)
        put_on_line(terminal, static_cast<std::uint8_t>(c), out);
    return out;
}

struct LineCase {
    const char *name;
    const char *term;
    const char *charset;
    const char *sent;  // for "Node \x10 1" and a line feed in column 9
    const char *again; // the line shown again after a stop, with "23" typed after it
};

TEST(TerminalLine, BytesForTheTerminal) {
    const LineCase cases[] = {
        {"colour UTF-8", "xterm", "UTF-8", "Node ► 1\n\x1b[8C", "\r\nNode ► 123\r\x1b[10C"},
        {"dumb Latin-1", "dumb", "ISO-8859-1", "Node > 1\n        ", "\r\nNode > 123"},
    };
    for (const LineCase &c : cases) {
        pf::use_terminal_capabilities(pf::capabilities_of(c.term, false));
        pf::use_terminal_charset(*pf::charset_named(c.charset));
        TerminalLine terminal;
        EXPECT_EQ(put_all(terminal, "Node \x10 1\n"), c.sent) << c.name;
        put_all(terminal, "\rNode \x10 123");
        std::string again;
        show_line_again(terminal, again);
        EXPECT_EQ(again, c.again) << c.name;
    }
    pf::use_terminal_capabilities(pf::TerminalCapabilities{});
    pf::use_terminal_charset(pf::utf8_charset());
}

} // namespace
} // namespace torva::console
