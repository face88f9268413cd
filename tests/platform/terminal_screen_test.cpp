#include "platform/terminal_screen.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace torva::platform {
namespace {

PcScreen blank_screen() {
    PcScreen screen;
    screen.fill({' ', {0x07}});
    return screen;
}

TEST(ansi_colour, PcOrderToTerminalOrder) {
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 0, 4, 2, 6, 1, 5, 3, 7};
    for (unsigned pc = 0; pc < 16; ++pc)
        EXPECT_EQ(ansi_colour(pc), expected[pc]) << pc;
}

TEST(pen_change, OnlyWhatChanges) {
    struct Case {
        int from;
        std::uint8_t to;
        const char *sequence;
    };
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
    draw_screen(picture, screen, 1, 1, out);
    EXPECT_NE(out.find("\x1b[1;1H\x1b[0;37;40m "), std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 80 * 25);
    EXPECT_EQ(out.find("m", out.find("m") + 1), std::string::npos); // one colour for all

    out.clear();
    draw_screen(picture, screen, 1, 1, out);
    EXPECT_EQ(out, "");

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
    for (int row = 3; row <= 25; ++row)
        screen[(row - 1) * 80] = {static_cast<std::uint8_t>('A' + row), {0x07}};
    draw_screen(picture, screen, 1, 25, out);
    // The window of rows 3-25 scrolls one row.
    for (int row = 3; row < 25; ++row)
        screen[(row - 1) * 80] = screen[row * 80];
    screen[24 * 80] = {'!', {0x07}};
    out.clear();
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
    EXPECT_EQ(out, "\x1b[?25l\x1b[1;1H5\x1b[3;7H\x1b[?25h");
}

TEST(clear_terminal, TheNextUpdateDrawsEveryCell) {
    TerminalPicture picture;
    const PcScreen screen = blank_screen();
    std::string out;
    draw_screen(picture, screen, 1, 1, out);
    out.clear();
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
    reset_pen(picture, out);
    EXPECT_EQ(out, "\x1b[0m");
    screen[0] = {'A', {0x07}};
    out.clear();
    draw_screen(picture, screen, 1, 1, out);
    EXPECT_EQ(out, "\x1b[0;37;40mA\x1b[1;1H");
}

TEST(cursor_forward, ByColumnsAndNothingForNone) {
    std::string out;
    cursor_forward(0, out);
    cursor_forward(-3, out);
    EXPECT_EQ(out, "");
    cursor_forward(12, out);
    EXPECT_EQ(out, "\x1b[12C");
}

} // namespace
} // namespace torva::platform
