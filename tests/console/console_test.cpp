/*
 * Drives the console toolkit without a real terminal and checks what it leaves behind: characters
 * and colours in screen cells, the cursor, bells, or the text sent out. Every test begins by
 * starting a console of its own, because colour, window, cursor and pending keys belong to the
 * console and not to an object the test holds. Keys are given in advance as a string, so a read
 * takes the next byte and fails once they are used up. Where output is compared as text, ending
 * the console or finishing its output comes before the last comparison, since part of the text is
 * held back until then.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_parts.h"
#include "console_helpers.h"
#include "support/test_console.h"

namespace torva::console {
namespace {

using testing::cells_are;
using testing::trimmed_row;

struct WriteCase {
    const char *name;
    int start_column;
    std::string text;
    std::string row1; // row 1 afterwards, trailing blanks removed
    std::string row2;
    int column, row; // cursor afterwards
    int bells;
};

class console_write : public ::testing::TestWithParam<WriteCase> {};

TEST_P(console_write, ControlCharactersAndWrap) {
    const WriteCase &c = GetParam();
    start_test_console("");
    go_to_xy(c.start_column, 1);
    write(c.text);
    EXPECT_EQ(trimmed_row(1), c.row1);
    EXPECT_EQ(trimmed_row(2), c.row2);
    EXPECT_EQ(where_x(), c.column);
    EXPECT_EQ(where_y(), c.row);
    EXPECT_EQ(bell_count(), c.bells);
}

// Each text starts on a cleared row 1. In the first case C overwrites B, as Backspace only moves
// the cursor from column 3 to 2. "XY" from column 79 fills column 80, and the cursor is at column
// 1 of row 2 before anything more is written. The text with a zero byte needs its length of 3, or
// the string would stop after one character.
INSTANTIATE_TEST_SUITE_P(
    Cases, console_write,
    ::testing::Values(
        WriteCase{"BackspaceMovesWithoutErasing", 1, "AB\bC", "AC", "", 3, 1, 0},
        WriteCase{"BackspaceStopsAtFirstColumn", 1, "\b\bX", "X", "", 2, 1, 0},
        WriteCase{"CarriageReturnToFirstColumn", 1, "ABC\rX", "XBC", "", 2, 1, 0},
        WriteCase{"LineFeedKeepsTheColumn", 1, "AB\nC", "AB", "  C", 4, 2, 0},
        WriteCase{"BellShowsNothing", 5, "\a\a", "", "", 5, 1, 2},
        WriteCase{"ControlCodesShowAsGlyphs", 1, std::string("\x10\0\x1b", 3),
                  std::string("\x10\0\x1b", 3), "", 4, 1, 0},
        WriteCase{"LastColumnWrapsAtOnce", 79, "XY", std::string(78, ' ') + "XY", "", 1, 2, 0},
        WriteCase{"OutputGoesOnBelow", 80, "XYZ", std::string(79, ' ') + "X", "YZ", 3, 2, 0}),
    [](const auto &test_info) { return std::string(test_info.param.name); });

TEST(console_colour, TextColourAboveFifteenBlinksBackgroundKeepsThreeBits) {
    start_test_console("");
    struct Step {
        bool background;
        int value;
        std::uint8_t attr;
    };
    // The steps build on each other, so their order matters. The low four bits are the text
    // colour, the next three the background and the top bit the blink: 28 is 1Ch, which gives C
    // plus blink, 8Ch; background 9 then keeps its low three bits, 1, for 9Ch.
    const Step steps[] = {
        {false, 28, 0x8C},  // light red, blinking
        {true, 9, 0x9C},    // blue background, blink kept
        {false, 14, 0x1E},  // a colour up to 15 turns blinking off
        {true, 0, 0x0E},    // black background
        {false, 15, 0x0F},  // white, the last colour that does not blink
        {false, 16, 0x80},  // black, blinking
        {false, 255, 0x8F}, // white, blinking
    };
    for (const Step &s : steps) {
        if (s.background)
            text_background(s.value);
        else
            text_colour(s.value);
        EXPECT_EQ(text_attr().byte, s.attr) << s.value;
    }
    write("A");
    EXPECT_TRUE(cells_are(1, 1, "A", 0x8F));
}

TEST(console_window, ScrollsOnlyTheWindowAndFillsInTheCurrentColour) {
    start_test_console("");
    write("BANNER");
    set_window(1, 3, 80, 25);
    EXPECT_EQ(where_x(), 1);
    EXPECT_EQ(where_y(), 1);
    for (int i = 1; i <= 23; ++i)
        write_line("line " + std::to_string(i));
    // The 23rd line end scrolled the window once: line 1 is gone, the bottom row is empty.
    text_background(4);
    // Written in the window's row 23, which is screen row 25; its line end scrolls a second time
    // and moves it up to row 24. The new bottom row takes background 4 with text colour 7, hence
    // 47h.
    write_line("line 24");
    EXPECT_EQ(trimmed_row(1), "BANNER");
    EXPECT_EQ(trimmed_row(2), "");
    EXPECT_EQ(trimmed_row(3), "line 3");
    EXPECT_EQ(trimmed_row(24), "line 24");
    EXPECT_TRUE(cells_are(1, 25, std::string(80, ' '), 0x47));
    EXPECT_EQ(where_y(), 23);
}

TEST(console_window, PositionsCountWithinTheWindowAndBadOnesAreIgnored) {
    start_test_console("");
    // Columns 10 to 20 and rows 5 to 8, both ends included: 11 wide and 4 high. Position (3, 2) in
    // it is screen cell (12, 6).
    set_window(10, 5, 20, 8);
    go_to_xy(3, 2);
    write("\b\b\b\bX");
    EXPECT_TRUE(cells_are(10, 6, "X", 0x07)); // backspace stopped at the window's first column
    go_to_xy(12, 1);                          // outside the window: ignored
    go_to_xy(0, 1);
    EXPECT_EQ(where_x(), 2);
    EXPECT_EQ(where_y(), 2);
    set_window(1, 1, 81, 25); // does not fit: ignored
    EXPECT_EQ(window_width(), 11);
    EXPECT_EQ(window_height(), 4);
    // The refused window left the cursor at column 2, screen column 11, so ten letters end exactly
    // on the window's edge at column 20 and column 21 stays blank.
    write("ABCDEFGHIJ"); // wraps inside the window
    EXPECT_TRUE(cells_are(11, 6, "ABCDEFGHIJ", 0x07));
    EXPECT_TRUE(cells_are(21, 6, " ", 0x07));
}

TEST(console_clear, ClearsTheWindowOrTheLineInTheCurrentColour) {
    start_test_console("");
    for (int row = 1; row <= 25; ++row)
        write(std::string(80, 'x'));
    set_window(1, 3, 80, 25);
    text_background(1);
    // Row 4 of the window is screen row 6. Clearing from column 5 takes 80 - 5 + 1 = 76 cells and
    // leaves the four before it in their old colour.
    go_to_xy(5, 4);
    clear_to_end_of_line();
    EXPECT_TRUE(cells_are(1, 6, "xxxx", 0x07));
    EXPECT_TRUE(cells_are(5, 6, std::string(76, ' '), 0x17));
    clear_screen();
    EXPECT_EQ(where_x(), 1);
    EXPECT_EQ(where_y(), 1);
    EXPECT_TRUE(cells_are(1, 2, std::string(80, 'x'), 0x07));
    for (int row = 3; row <= 25; ++row)
        EXPECT_TRUE(cells_are(1, row, std::string(80, ' '), 0x17)) << row;
}

TEST(console_transcript, RowsAsTheyScrollOrAreClearedThenTheScreen) {
    start_test_console("", TestOutput::transcript);
    text_colour(14);
    write("Head \xC4\xFE");
    set_window(1, 3, 80, 5); // the row left outside the window goes in first, once
    EXPECT_EQ(test_output(), "Head ─■\n");
    write_line("one");
    write_line("two");
    write_line("three"); // scrolls "one" out
    write_line();        // scrolls "two" out
    write("four");
    EXPECT_EQ(test_output(), "Head ─■\none\ntwo\n");
    clear_screen(); // "three", the empty row and "four" are still shown: they go in first
    write("five");
    // Ending the console adds what is still on the screen. The blank rows below "five" are left
    // out, and the colour set at the start leaves no trace in the text.
    end_test_console();
    EXPECT_EQ(test_output(), "Head ─■\none\ntwo\nthree\n\nfour\n\nfive\n");
}

TEST(console_line, TextGoesOutAsWrittenInUtf8) {
    start_test_console("y", TestOutput::line);
    write_line("\xC4\xC4 TORVA \x10");
    write("Continue(Y/N)? ");
    EXPECT_EQ(test_output(), "── TORVA ►\n");
    EXPECT_EQ(read_key(), 'y'); // the question goes out before the wait
    EXPECT_EQ(test_output(), "── TORVA ►\nContinue(Y/N)? ");
    write_line("Y");
    // Neither the colour nor the clearing puts anything into line output.
    text_colour(12);
    clear_screen();
    write("AB\bC");
    end_test_console();
    EXPECT_EQ(test_output(), "── TORVA ►\nContinue(Y/N)? Y\nAC\n");
}

// The logs beside the output: the same text, lines whole, Backspace's blanks taken off the end
// of what was typed; one that goes at the end gets nothing before.
TEST(console_logs, GetTheLinesAsTypedAndALogForTheEndOnlyThen) {
    // Hands over one byte a call, then reports the end. Both digits typed first are erased again,
    // so the line read is "3".
    KeySource typed;
    typed.poll = [keys = std::string("12\b\b3\r"), at = std::size_t{0}](bool,
                                                                        std::string &out) mutable {
        if (at >= keys.size()) return KeyPoll::ended;
        out += keys[at++];
        return KeyPoll::again;
    };
    std::string shown, as_it_comes, at_end;
    PipeLine log_line;
    log_line.log = true;
    std::vector<Log> logs;
    // The receivers keep references to the strings above, which must outlive the console's last
    // output.
    logs.push_back({log_line, [&](std::string_view b) { as_it_comes += b; }});
    logs.push_back({log_line, [&](std::string_view b) { at_end += b; }, true});
    start_console(
        PipeLine{}, typed, [&](std::string_view b) { shown += b; }, std::move(logs));
    write_line("Telegard to Torva");
    write("Node: ");
    EXPECT_EQ(read_line(10), "3");
    write_line("Done.");
    EXPECT_EQ(as_it_comes, "Telegard to Torva\nNode: 3\nDone.\n");
    EXPECT_EQ(at_end, "");
    EXPECT_TRUE(shown.starts_with("Telegard to Torva\nNode: ")) << shown;
    finish_output();
    EXPECT_EQ(at_end, as_it_comes);
}

TEST(console_keys, ScriptedKeysAndTheirEnd) {
    // An extended key arrives as two reads, 0 and then its scan code; "K" is the code of the left
    // arrow.
    start_test_console(std::string("a\0K", 3));
    EXPECT_TRUE(key_pressed());
    EXPECT_EQ(read_key(), 'a');
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(read_key(), platform::scan_left);
    // Once the keys are used up, even asking whether one is waiting throws instead of answering
    // no, so a loop that polls for a key cannot go on forever.
    EXPECT_THROW(key_pressed(), InputEnded);
    EXPECT_THROW(read_key(), InputEnded);
}

TEST(console_read_line, EditsLikeTheKeyboardAndShowsTheLine) {
    struct Case {
        std::string keys;
        std::size_t max_length;
        std::string line;
    };
    // Escape drops the whole line, and characters beyond the maximum are ignored until Enter. The
    // left arrow neither moves the cursor nor leaves its "K" in the line. The literal after Escape
    // is split because "7" would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"12\r", 255, "12"},
        {"1x\b2\r", 255, "12"},
        {"abc\x1b"
         "7\r",
         255, "7"},
        {"123456\r", 3, "123"},
        {"\r", 255, ""},
        {"4" + testing::left + "2\r", 255, "42"},
    };
    for (const Case &c : cases) {
        start_test_console(c.keys, TestOutput::line);
        EXPECT_EQ(read_line(c.max_length), c.line) << c.keys;
        EXPECT_EQ(trimmed_row(1), "");
        EXPECT_EQ(where_y(), 2) << c.keys;
    }
    // Without Enter the digits typed so far are not returned as a line.
    start_test_console("12");
    EXPECT_THROW(read_line(255), InputEnded);
}

} // namespace
} // namespace torva::console
