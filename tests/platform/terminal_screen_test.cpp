/*
 * Checks the text that the screen code sends to a terminal, byte for byte, by collecting it in a
 * string instead of printing it. A TerminalPicture remembers what the terminal shows, and drawing
 * compares a PcScreen of 80 by 25 cells with it, so most tests draw once to fill the picture,
 * clear the string and then look at what a second step adds. Scrolling, clearing and resetting the
 * pen change that memory too, and the next draw shows how. The capabilities in use are shared by
 * all these calls, so tests that alter them do it through a guard object.
 */
#include "platform/terminal_screen.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>

#include "platform/terminal_capabilities.h"

namespace torva::platform {
namespace {

PcScreen blank_screen() {
    PcScreen screen;
    screen.fill({' ', {0x07}});
    return screen;
}

TEST(ansi_colour, PcOrderToTerminalOrder) {
    // The PC counts blue as 1 and red as 4, the terminal the other way round, so bits 0 and 2
    // change places: 3 (binary 011) becomes 6 (110). The brightness bit is dropped, which is why
    // the second eight repeat the first.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 0, 4, 2, 6, 1, 5, 3, 7};
    for (unsigned pc = 0; pc < 16; ++pc)
        EXPECT_EQ(ansi_colour(pc), expected[pc]) << pc;
}

TEST(pen_change, OnlyWhatChanges) {
    struct Case {
        // The attribute the terminal has now, or -1 when it is not known. From -1 the sequence
        // starts with 0 and names both colours, as nothing can be taken as already set.
        int from;
        std::uint8_t to;
        const char *sequence;
    };
    // The low four bits are the foreground, the next three the background and the top bit is
    // blink. For 0x1F, foreground 15 is bright and gives 90 + 7 = 97, and background 1 gives 40 +
    // 4 = 44.
    const Case cases[] = {
        {-1, 0x07, "\x1b[0;37;40m"},
        {-1, 0x1F, "\x1b[0;97;44m"},
        {-1, 0x8C, "\x1b[0;91;40;5m"}, // blinking light red
        {0x07, 0x07, ""},
        {0x07, 0x09, "\x1b[94m"}, // light blue
        {0x07, 0x04, "\x1b[31m"}, // red
        {0x07, 0x47, "\x1b[41m"}, // red background
        {0x07, 0x87, "\x1b[5m"},  // blink on
        {0x8E, 0x0E, "\x1b[25m"}, // blink off
        {0x0B, 0x1F, "\x1b[97;44m"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pen_change(c.from, c.to), c.sequence) << c.from << " " << int(c.to);
}

TEST(draw_screen, FirstEverythingThenOnlyTheChangedCells) {
    TerminalPicture picture;
    PcScreen screen = blank_screen();
    std::string out;
    // The two numbers are the cursor's column and row, in that order and counted from 1. The
    // escape sequence has them the other way round, so 5, 4 further down ends as 4;5H.
    draw_screen(picture, screen, 1, 1, out);
    EXPECT_NE(out.find("\x1b[1;1H\x1b[0;37;40m "), std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 80 * 25);
    EXPECT_EQ(out.find("m", out.find("m") + 1), std::string::npos); // one colour for all

    out.clear();
    draw_screen(picture, screen, 1, 1, out);
    EXPECT_EQ(out, "");

    // Cells are indexed from 0 by row, while the terminal counts from 1: 2 * 80 + 9 is row 3,
    // column 10. The neighbouring cell has the same colour, so one cursor move and one colour
    // serve both.
    screen[2 * 80 + 9] = {0xC4, {0x09}};
    screen[2 * 80 + 10] = {0xFE, {0x09}};
    screen[24 * 80 + 79] = {'Z', {0x1F}};
    draw_screen(picture, screen, 5, 4, out);
    EXPECT_EQ(out, "\x1b[3;10H\x1b[94m─■\x1b[25;80H\x1b[97;44mZ\x1b[4;5H");
}

TEST(scroll_picture, RowsMoveUpAndTheNewRowIsDrawn) {
    TerminalPicture picture;
    PcScreen screen = blank_screen();
    std::string out;
    // A different letter for each row, from D in row 3 to Z in row 25, so that a row remembered in
    // the wrong place would be drawn again and show up in the output.
    for (int row = 3; row <= 25; ++row)
        screen[(row - 1) * 80] = {static_cast<std::uint8_t>('A' + row), {0x07}};
    draw_screen(picture, screen, 1, 25, out);
    // The window of rows 3-25 scrolls one row.
    for (int row = 3; row < 25; ++row)
        screen[(row - 1) * 80] = screen[row * 80];
    screen[24 * 80] = {'!', {0x07}};
    out.clear();
    // This has to come before the draw: it moves the remembered rows along with the terminal's, so
    // rows 3 to 24 already match the screen. Without it the draw would send the changed letter of
    // each row.
    scroll_picture(picture, 3, 25, 1, out);
    draw_screen(picture, screen, 1, 25, out);
    // Only the row that came in is sent, all 80 cells of it.
    EXPECT_EQ(out, "\x1b[3;25r\x1b[25;1H\n\x1b[r\x1b[25;1H!" + std::string(79, ' ') + "\x1b[25;1H");
}

// The cursor is hidden only while cells are sent: a question that only moves the cursor, or
// that finds nothing to do, sends no more than that.
TEST(update_terminal, HidesTheCursorOnlyWhileCellsAreSent) {
    TerminalPicture picture;
    PcScreen screen = blank_screen();
    std::string out;
    update_terminal(picture, screen, 1, 1, out);
    // Searching backwards from position 0 can match only at the start, so this tests how the
    // output begins. The sequence that shows the cursor again is six bytes long, hence the last
    // six below.
    EXPECT_EQ(out.rfind("\x1b[?25l", 0), 0u);
    EXPECT_EQ(out.substr(out.size() - 6), "\x1b[?25h");

    out.clear();
    update_terminal(picture, screen, 1, 1, out);
    EXPECT_EQ(out, "");
    update_terminal(picture, screen, 7, 3, out);
    EXPECT_EQ(out, "\x1b[3;7H");

    out.clear();
    screen[0] = {'5', {0x07}}; // a digit, which a cursor move also holds
    update_terminal(picture, screen, 7, 3, out);
    // No colour is sent before the digit, because the pen is still at 0x07 from the first update.
    EXPECT_EQ(out, "\x1b[?25l\x1b[1;1H5\x1b[3;7H\x1b[?25h");
}

TEST(clear_terminal, TheNextUpdateDrawsEveryCell) {
    TerminalPicture picture;
    const PcScreen screen = blank_screen();
    std::string out;
    draw_screen(picture, screen, 1, 1, out);
    out.clear();
    // Both the cells and the pen are forgotten here, so an unchanged screen is drawn in full and
    // its colour is sent whole.
    clear_terminal(picture, out);
    EXPECT_EQ(out, "\x1b[2J");
    out.clear();
    EXPECT_TRUE(draw_screen(picture, screen, 1, 1, out));
    EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 80 * 25);
    EXPECT_NE(out.find("\x1b[0;37;40m"), std::string::npos) << "the pen is sent anew";
}

TEST(reset_pen, TheColourAfterItIsSentWhole) {
    TerminalPicture picture;
    PcScreen screen = blank_screen();
    std::string out;
    draw_screen(picture, screen, 1, 1, out);
    out.clear();
    // Only the pen is forgotten, not the cells: the draw below sends the one changed cell, but
    // with its full colour although 0x07 was in use before.
    reset_pen(picture, out);
    EXPECT_EQ(out, "\x1b[0m");
    screen[0] = {'A', {0x07}};
    out.clear();
    draw_screen(picture, screen, 1, 1, out);
    EXPECT_EQ(out, "\x1b[0;37;40mA\x1b[1;1H");
}

TEST(cursor_forward, ByColumnsAndNothingForNone) {
    std::string out;
    // Zero must send nothing, since terminals commonly read a count of 0 in this sequence as 1.
    cursor_forward(0, out);
    cursor_forward(-3, out);
    EXPECT_EQ(out, "");
    cursor_forward(12, out);
    EXPECT_EQ(out, "\x1b[12C");
}

} // namespace
} // namespace torva::platform

namespace torva::platform {
namespace {

// The capabilities of one case, the full set back afterwards.
class Capabilities {
public:
    // Sets the capabilities for the whole process, so the object needs a name: an unnamed
    // temporary would put the full set back at the end of its own statement.
    explicit Capabilities(const TerminalCapabilities &capabilities) {
        use_terminal_capabilities(capabilities);
    }
    // Goes back to the defaults, not to the set in use before, so these objects are not meant to
    // be nested. It also runs when a failed assertion leaves the test early.
    ~Capabilities() { use_terminal_capabilities(TerminalCapabilities{}); }
};

TerminalCapabilities without_colours(bool reverse = true) {
    TerminalCapabilities capabilities;
    capabilities.colours = false;
    capabilities.reverse = reverse;
    return capabilities;
}

TEST(pen_change, WithoutColoursAsAMonochromeScreen) {
    struct Case {
        int from;
        std::uint8_t to;
        bool reverse; // the terminal has reverse video
        const char *sequence;
    };
    // A bright foreground becomes bold (1) and a coloured background reverse (7), so 0x1F gives
    // both. When the look changes it is sent whole after a 0, and 0x07 to 0x04 sends nothing as
    // neither is bright.
    const Case cases[] = {
        {-1, 0x07, true, "\x1b[0m"},
        {-1, 0x1F, true, "\x1b[0;1;7m"}, // the field being edited: white on blue
        {-1, 0x70, true, "\x1b[0;7m"},
        {-1, 0x8C, true, "\x1b[0;1;5m"}, // blinking light red
        {0x07, 0x04, true, ""},          // red: no colour, nothing to change
        {0x0B, 0x0E, true, ""},          // two bright colours: both bold
        {0x07, 0x0B, true, "\x1b[0;1m"},
        {0x1F, 0x07, true, "\x1b[0m"},
        {-1, 0x17, false, "\x1b[0;1m"}, // no reverse video: bold marks the background
    };
    for (const Case &c : cases) {
        // Made inside the loop, so each case has its own set and it is gone before the next one
        // starts.
        const Capabilities capabilities(without_colours(c.reverse));
        EXPECT_EQ(pen_change(c.from, c.to), c.sequence) << c.from << " " << int(c.to);
    }
}

TEST(draw_screen, WhatTheTerminalLacksIsNotSent) {
    TerminalCapabilities capabilities;
    capabilities.scroll_region = false;
    capabilities.cursor_visibility = false;
    capabilities.blink = false;
    const Capabilities use(capabilities);
    TerminalPicture picture;
    PcScreen screen = blank_screen();
    screen[0] = {'A', {0x8C}};
    std::string out;
    update_terminal(picture, screen, 1, 1, out);
    EXPECT_EQ(out.find("\x1b[?25"), std::string::npos); // no hiding of the cursor
    EXPECT_EQ(out.find("\x1b[1;1H\x1b[0;91;40mA"), 0u); // no blink
    EXPECT_EQ(terminal_restore_sequence(), "\x1b[0m");

    // A scroll without a scroll region: the rows are drawn again.
    out.clear();
    // Nothing is sent, but rows 3 to 25 are no longer taken as known. The next draw therefore
    // sends 23 rows of 80 blanks and leaves rows 1 and 2, with the A, alone.
    scroll_picture(picture, 3, 25, 1, out);
    EXPECT_EQ(out, "");
    draw_screen(picture, screen, 1, 1, out);
    EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 80 * 23);
}

TEST(cursor_forward, BlanksWhereTheCursorCannotBeMoved) {
    const Capabilities capabilities(capabilities_of("dumb", false));
    std::string out;
    cursor_forward(3, out);
    EXPECT_EQ(out, "   ");
}

struct TermCase {
    const char *term;
    bool no_colour;
    bool cursor_addressing, colours, scroll_region, cursor_visibility, reverse;
    const char *why;
};

TEST(capabilities_of, FromTerminfo) {
    // The vt100 entry serves as a probe: where even that is unknown, the table below would fail
    // because of the machine and not the code.
    if (capabilities_of("vt100", false).why_no_cursor_addressing ==
        "TERM=vt100 is unknown to terminfo")
        GTEST_SKIP() << "no terminfo entries (Debian: ncurses-base)";
    // The reason is empty exactly where the cursor can be addressed. Where it cannot, the other
    // capabilities are expected to be off as well.
    const TermCase cases[] = {
        {"xterm-256color", false, true, true, true, true, true, ""},
        {"linux", false, true, true, true, true, true, ""},
        {"screen", true, true, false, true, true, true, ""}, // NO_COLOR
        {"vt100", false, true, false, true, false, true, ""},
        {"dumb", false, false, false, false, false, false, "TERM=dumb cannot"},
        {"vt52", false, false, false, false, false, false,
         "TERM=vt52 places it in another way than ESC [ row ; column H"},
        {"no-such-terminal", false, false, false, false, false, false,
         "TERM=no-such-terminal is unknown to terminfo"},
        {nullptr, false, false, false, false, false, false, "TERM is not set"},
        {"", false, false, false, false, false, false, "TERM is not set"},
    };
    for (const TermCase &c : cases) {
        const TerminalCapabilities got = capabilities_of(c.term, c.no_colour);
        // A std::string must not be built from a null pointer, so the unset case gets a readable
        // name for the messages.
        const std::string term = c.term ? c.term : "(unset)";
        EXPECT_EQ(got.cursor_addressing, c.cursor_addressing) << term;
        EXPECT_EQ(got.colours, c.colours) << term;
        EXPECT_EQ(got.scroll_region, c.scroll_region) << term;
        EXPECT_EQ(got.cursor_visibility, c.cursor_visibility) << term;
        EXPECT_EQ(got.reverse, c.reverse) << term;
        EXPECT_EQ(got.why_no_cursor_addressing, c.why) << term;
    }
}

// NO_COLOR counts when it is set and not empty.
TEST(capabilities_from_environment, NoColorSetAndNotEmpty) {
    const char *saved_term = std::getenv("TERM");
    // Copied before TERM is changed, because the pointer from getenv may not stay valid after
    // setenv.
    const std::string term = saved_term ? saved_term : "";
    ::setenv("TERM", "xterm-256color", 1);
    // A null pointer stands for the variable being unset. The value "no" turns colours off just
    // like "1", since its meaning is not looked at.
    for (const auto &[value, colours] :
         {std::pair<const char *, bool>{nullptr, true}, {"", true}, {"1", false}, {"no", false}}) {
        value ? ::setenv("NO_COLOR", value, 1) : ::unsetenv("NO_COLOR");
        EXPECT_EQ(capabilities_from_environment().colours, colours) << (value ? value : "unset");
    }
    ::unsetenv("NO_COLOR");
    // An unset TERM is removed again rather than set to an empty string, so later tests find it as
    // it was.
    saved_term ? ::setenv("TERM", term.c_str(), 1) : ::unsetenv("TERM");
}

} // namespace
} // namespace torva::platform
