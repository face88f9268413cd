// The demo program in a real terminal emulator: an 80x25 tmux pane, keys sent as a terminal
// sends them, the screen read back with its colours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/tmux_pane.h"

namespace {

using torva::testing::PaneRow;
using torva::testing::row_text;
using torva::testing::TmuxPane;

// Cells from..to (1-based) of a row are drawn in these PC colours.
::testing::AssertionResult coloured(const std::vector<PaneRow> &screen, int row, int from, int to,
                                    int fg, int bg) {
    if (static_cast<int>(screen.size()) < row) return ::testing::AssertionFailure() << "no row";
    const auto &r = screen[static_cast<std::size_t>(row - 1)];
    for (int column = from; column <= to; ++column) {
        if (static_cast<int>(r.size()) < column)
            return ::testing::AssertionFailure() << "row " << row << " ends before " << column;
        const auto &c = r[static_cast<std::size_t>(column - 1)];
        if (c.fg != fg || c.bg != bg)
            return ::testing::AssertionFailure()
                   << "row " << row << " column " << column << " is " << c.fg << "/" << c.bg;
    }
    return ::testing::AssertionSuccess();
}

TEST(TmuxPane, BarBulletAndFieldEditWithTheCursorKeys) {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/torva-demo-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    TmuxPane pane("cd " + dir.string() + " && " + TORVA_CONSOLE_DEMO + "; echo EXIT=$?; sleep 60");
    // The prompt is written before the field is drawn: wait for the field's text.
    auto screen = pane.wait_for("GFILES pathname: C:\\BBS\\GFILES", 7);
    std::string bar = "──[ Creating Torva data files ]";
    for (int i = 32; i <= 79; ++i)
        bar += "─";
    EXPECT_EQ(row_text(screen[0]), "         Torva Console Demo");
    EXPECT_TRUE(coloured(screen, 1, 1, 20, 15, 1)); // the banner row, white on blue
    EXPECT_EQ(row_text(screen[3]), bar);
    EXPECT_TRUE(coloured(screen, 4, 1, 3, 9, 0));   // light blue line and "["
    EXPECT_TRUE(coloured(screen, 4, 4, 30, 15, 1)); // the name, white on blue
    EXPECT_TRUE(coloured(screen, 4, 31, 79, 9, 0)); // "]" and the line
    // The bullet text began with 8, 32, 8: it stands right after the bullet.
    EXPECT_EQ(row_text(screen[4]), "■Moved A.DAT ► GFILES");
    EXPECT_TRUE(coloured(screen, 5, 1, 1, 9, 0));
    EXPECT_TRUE(coloured(screen, 5, 2, 13, 11, 0));
    EXPECT_TRUE(coloured(screen, 5, 14, 14, 9, 0));
    EXPECT_TRUE(coloured(screen, 5, 16, 21, 11, 0));
    EXPECT_TRUE(coloured(screen, 7, 1, 17, 9, 0));
    EXPECT_TRUE(coloured(screen, 7, 18, 57, 15, 1)); // the field while editing

    pane.keys("End X");
    pane.wait_for("C:\\BBS\\GFILESX", 7);
    pane.keys("C-Left IC Y");
    pane.wait_for("C:\\BBS\\YGFILESX", 7);
    pane.keys("Home DC Left Right Left");
    screen = pane.wait_for("GFILES pathname: :\\BBS\\YGFILESX", 7);
    EXPECT_TRUE(coloured(screen, 7, 18, 57, 15, 1));
    pane.keys("Enter");
    screen = pane.wait_for("MSGS pathname:", 8);
    EXPECT_EQ(row_text(screen[6]), "GFILES pathname: :\\BBS\\YGFILESX");
    EXPECT_TRUE(coloured(screen, 7, 18, 31, 11, 0)); // back in the normal colours

    pane.keys("Q");
    screen = pane.wait_for("MSGS pathname: Q", 8);
    // The first typed key blanked the default on the screen, not only in the text.
    EXPECT_EQ(row_text(screen[7]), "MSGS pathname: Q");
    EXPECT_TRUE(coloured(screen, 8, 16, 55, 15, 1));
    pane.keys("Escape");
    screen = pane.wait_for("Result: [:\\BBS\\YGFILESX] [C:\\BBS\\MSGS]", 9);
    EXPECT_EQ(row_text(screen[7]), "MSGS pathname: C:\\BBS\\MSGS");
    EXPECT_TRUE(coloured(screen, 10, 1, 9, 4, 0)); // "Proceed? " in red
    // Alt+Y and Alt+N come as Escape and the letter: extended keys, which the question
    // ignores. The plain key after them is the answer.
    pane.keys("M-y M-n M-1 n");
    screen = pane.wait_for("Proceed? No", 10);
    EXPECT_EQ(row_text(screen[9]), "Proceed? No");
    pane.wait_for("EXIT=1", 11);
    std::filesystem::remove_all(dir);
}

TEST(TmuxPane, YesAnswersTheQuestion) {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/torva-demo-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    TmuxPane pane("cd " + dir.string() + " && " + TORVA_CONSOLE_DEMO + "; echo EXIT=$?; sleep 60");
    pane.wait_for("GFILES pathname:", 7);
    pane.keys("Enter");
    pane.wait_for("MSGS pathname:", 8);
    pane.keys("Enter");
    pane.wait_for("Proceed?", 10);
    pane.keys("y");
    const auto screen = pane.wait_for("Proceed? Yes", 10);
    EXPECT_TRUE(coloured(screen, 10, 10, 12, 11, 0));
    pane.wait_for("EXIT=0", 11);
    std::filesystem::remove_all(dir);
}

TEST(TmuxPane, ALongDefaultShowsExactlyTheTextKept) {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/torva-demo-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    TmuxPane pane("cd " + dir.string() + " && TORVA_DEMO=long " + TORVA_CONSOLE_DEMO +
                  "; echo EXIT=$?; sleep 60");
    const std::string whole = "C:\\A\\VERY\\DEEP\\HOME\\OF\\THE\\BBS\\MENUS\\";
    auto screen = pane.wait_for("MENUS pathname: " + whole, 1);
    EXPECT_TRUE(coloured(screen, 1, 17, 16 + static_cast<int>(whole.size()), 15, 1));
    // Enter keeps the first 20 characters, and the screen shows no more than those.
    pane.keys("Enter");
    screen = pane.wait_for("MENUS pathname: " + whole, 2);
    EXPECT_EQ(row_text(screen[0]), "MENUS pathname: " + whole.substr(0, 20));
    EXPECT_TRUE(coloured(screen, 1, 17, 36, 11, 0));
    // Beyond the field the row is plain again: no blue cell of the tail is left (the pane
    // reports a row up to its last cell that is not a plain blank).
    const int row_end = static_cast<int>(screen[0].size());
    EXPECT_TRUE(row_end <= 36 || coloured(screen, 1, 37, row_end, 7, 0));
    // Escape keeps it whole, shown whole.
    pane.keys("Escape");
    screen = pane.wait_for("Done", 3);
    EXPECT_EQ(row_text(screen[1]), "MENUS pathname: " + whole);
    EXPECT_TRUE(coloured(screen, 2, 17, 16 + static_cast<int>(whole.size()), 11, 0));
    pane.keys("Enter");
    pane.wait_for("EXIT=0");
    std::filesystem::remove_all(dir);
}

// Piped keys that run out in the middle of a field edit: the message stands below the field,
// in the normal colours, and the field keeps what the keys typed, in its colours after editing.
TEST(TmuxPane, InputThatEndsInAFieldIsReportedBelowIt) {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/torva-demo-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    TmuxPane pane("cd " + dir.string() + " && printf 1 | " + TORVA_CONSOLE_DEMO +
                  "; echo EXIT=$?; sleep 60");
    const std::string message = "torva_console_demo: the input ended while a key was awaited";
    const auto screen = pane.wait_for("EXIT=1");
    ASSERT_GE(screen.size(), 9u);
    EXPECT_EQ(row_text(screen[6]), "GFILES pathname: 1");
    EXPECT_TRUE(coloured(screen, 7, 18, 57, 11, 0));
    EXPECT_EQ(row_text(screen[7]), message);
    EXPECT_TRUE(coloured(screen, 8, 1, static_cast<int>(message.size()), 7, 0));
    EXPECT_EQ(row_text(screen[8]), "EXIT=1");
    std::filesystem::remove_all(dir);
}

} // namespace
