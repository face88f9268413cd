/*
 * Runs the yes/no question, the prompts, the section bar and the coloured writers on a test
 * console and checks what they leave behind: cells, colours, cursor and unread keys. Each table
 * case starts the console anew with its own keys, and the checks rely on that, since they expect
 * output from row 1 again. Expected cells are given by screen column and row, while where_x and
 * where_y count from the current window. Colours are attribute bytes with the background in the
 * high half and the foreground in the low half.
 */
#include "console/prompts.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console_helpers.h"
#include "support/test_console.h"

namespace torva::console {
namespace {

using testing::cells_are;
using testing::trimmed_row;

TEST(ask_yes_no, AnswersAndEchoes) {
    struct Case {
        std::string keys;
        bool result;
        const char *echo;
        // Keys still unread after the answer: in the case ending in "1Nq" the N settles it, so the
        // q must stay for the next reader.
        std::size_t keys_left;
    };
    const Case cases[] = {
        {"y", true, "Yes", 0},
        {"Y", true, "Yes", 0},
        {"n", false, "No ", 0},
        {"\r", false, "No ", 0},
        {"x" + testing::f1 + "1Nq", false, "No ", 1},
        // Shift+F6 is 0 and scan code 89, the code of "Y": still no answer.
        {testing::ext(89) + "n", false, "No ", 0},
    };
    for (const Case &c : cases) {
        start_test_console(c.keys);
        text_colour(11);
        EXPECT_EQ(ask_yes_no(), c.result) << c.keys;
        EXPECT_TRUE(cells_are(1, 1, c.echo, 0x0B)) << c.keys;
        // "No " carries a trailing space so that both answers are three cells wide and leave the
        // cursor in column 4.
        EXPECT_EQ(where_x(), 4);
        EXPECT_EQ(where_y(), 1); // the caller ends the line
        EXPECT_EQ(test_keys_left(), c.keys_left);
    }
}

TEST(ask_yes_no, OtherKeysChangeNothingAndKeepItWaiting) {
    // No key here is an answer, Escape included, so the wait can end only by running out of input;
    // a key wrongly taken as "no" would return instead of throwing.
    start_test_console("x" + testing::f1 +
                       "\x1b"
                       "3");
    EXPECT_THROW(ask_yes_no(), InputEnded);
    EXPECT_EQ(trimmed_row(1), "");
    EXPECT_EQ(where_x(), 1);
}

TEST(confirm_prompt, QuestionInRedAnswerInLightCyan) {
    start_test_console("Y");
    text_colour(14);
    EXPECT_TRUE(confirm_prompt("Proceed? "));
    EXPECT_TRUE(cells_are(1, 1, "Proceed? ", 0x04));
    EXPECT_TRUE(cells_are(10, 1, "Yes", 0x0B));
    EXPECT_EQ(text_attr().byte, 0x0B); // not put back
}

TEST(say_prompt, LightBlueAndTheCursorStaysBehind) {
    start_test_console("");
    say_prompt("GFILES pathname: ");
    EXPECT_TRUE(cells_are(1, 1, "GFILES pathname: ", 0x09));
    EXPECT_EQ(where_x(), 18);
    EXPECT_EQ(where_y(), 1);
}

TEST(section_bar, BarOnAFreshRowToColumn79) {
    start_test_console("");
    set_window(1, 3, 80, 25);
    write_line("x"); // the cursor at the start of row 4
    section_bar("Creating Torva data files");
    EXPECT_EQ(trimmed_row(3), "x");
    EXPECT_EQ(trimmed_row(4), "");
    const std::string line2(2, '\xC4');
    EXPECT_TRUE(cells_are(1, 5, line2 + "[", 0x09));
    EXPECT_TRUE(cells_are(4, 5, " Creating Torva data files ", 0x1F));
    EXPECT_TRUE(cells_are(31, 5, "]", 0x09));
    EXPECT_TRUE(cells_are(32, 5, std::string(48, '\xC4'), 0x09));
    EXPECT_TRUE(cells_are(80, 5, " ", 0x07));
    EXPECT_EQ(where_x(), 1);
    // Window row 4 is screen row 6, as the window begins at row 3: the line below the bar.
    EXPECT_EQ(where_y(), 4);
    EXPECT_EQ(text_attr().byte, 0x09);
}

TEST(section_bar, EndsInAWindowNarrowerThanTheScreen) {
    start_test_console("");
    set_window(1, 1, 40, 25);
    section_bar("Files");
    // "[ Files ]" with its two leading line characters ends in column 11, so 28 more reach column
    // 39, one short of the window's edge.
    EXPECT_TRUE(cells_are(12, 2, std::string(28, '\xC4'), 0x09));
    EXPECT_TRUE(cells_are(40, 2, " ", 0x07));
    EXPECT_EQ(where_y(), 3);
}

TEST(section_bar, ANameThatFillsTheRowStillGetsOneLineCharacter) {
    start_test_console("");
    // The 74 letters and two spaces fill columns 4 to 79. Writing "]" in column 80 wraps the
    // cursor, so the line characters run on from column 1 of row 3.
    section_bar(std::string(74, 'N')); // "]" ends in column 80
    EXPECT_TRUE(cells_are(80, 2, "]", 0x09));
    EXPECT_TRUE(cells_are(1, 3, std::string(79, '\xC4'), 0x09));
    EXPECT_EQ(where_y(), 4);
}

TEST(write_coloured, MarkersSetColoursAndWriteNothing) {
    struct Case {
        std::string text;
        std::string shown;
        std::uint8_t final_attr;
        std::string attrs; // colour of each shown cell
    };
    // \x03 takes the next byte as foreground, \x02 as background, even when that byte equals a
    // marker. A marker at the very end changes nothing. Foreground 0x1C sets the top bit beside
    // colour 0x0C, giving 0x8C.
    const Case cases[] = {
        {"\x03\x0c", "", 0x0C, ""},
        {"A\x02\x01"
         "B",
         "AB", 0x1B, "\x0B\x1B"},
        {"A\x03\x09-\x03\x0b"
         "B",
         "A-B", 0x0B, "\x0B\x09\x0B"},
        {"\x03\x03\x02\x02X", "X", 0x23, "\x23"},
        {"AB\x03", "AB", 0x0B, "\x0B\x0B"},
        {"\x03\x1c!", "!", 0x8C, "\x8C"},
    };
    for (const Case &c : cases) {
        start_test_console("");
        text_colour(11);
        write_coloured(c.text);
        EXPECT_EQ(trimmed_row(1), c.shown);
        for (std::size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_TRUE(cells_are(static_cast<int>(i) + 1, 1, c.shown.substr(i, 1),
                                  static_cast<std::uint8_t>(c.attrs[i])));
        EXPECT_EQ(text_attr().byte, c.final_attr);
    }
}

TEST(say_bullet, BulletTextAndLineEnd) {
    start_test_console("");
    say_bullet("Moved \x03\x09\x10\x03\x0b GFILES");
    EXPECT_TRUE(cells_are(1, 1, "\xFE ", 0x09));
    EXPECT_TRUE(cells_are(3, 1, "Moved ", 0x0B));
    EXPECT_TRUE(cells_are(9, 1, "\x10", 0x09));
    EXPECT_TRUE(cells_are(10, 1, " GFILES", 0x0B));
    EXPECT_EQ(where_x(), 1);
    EXPECT_EQ(where_y(), 2);
}

TEST(say_bullet, BellsBeepAndBackspaceBlankBackspaceEatsTheGap) {
    start_test_console("");
    say_bullet("\a\aA\aB");
    EXPECT_EQ(bell_count(), 3);
    EXPECT_EQ(trimmed_row(1), "\xFE AB");
    // The text starts in column 3: the first backspace steps to column 2, the space blanks it, and
    // the second steps back, so "C" lands right beside the bullet.
    say_bullet("\b \bC:\\BBS\\GFILES\\");
    EXPECT_TRUE(cells_are(1, 2, "\xFE", 0x09));
    EXPECT_TRUE(cells_are(2, 2, "C:\\BBS\\GFILES\\", 0x0B));
    EXPECT_EQ(trimmed_row(2), "\xFE"
                              "C:\\BBS\\GFILES\\");
}

} // namespace
} // namespace torva::console
