// The whole of TVSETUP once inside a real terminal emulator (an 80x25 tmux pane): the screen as
// the SysOp sees it, cell by cell with its colours.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "setup_test_support.h"
#include "support/tmux_pane.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

TEST(TerminalRun, WholeInitializationOnAnEightyByTwentyFiveScreen) {
    if (!TmuxPane::available()) GTEST_SKIP() << "no tmux";
    TempDrive drive;
    TempDrive::write(drive.home() / "STUFF.DAT", "an older installation");
    // The shell keeps the pane open after TVSETUP and writes down how it ended.
    const fs::path status_file = drive.root() / "status";
    const std::string command = "cd '" + drive.home().string() + "' && TORVA_DRIVE_C='" +
                                drive.root().string() + "' '" TORVA_TVSETUP "'; echo $? > '" +
                                status_file.string() + "'; sleep 30";
    TmuxPane pane(command);

    auto rows = pane.wait_for("Choice:");
    ASSERT_GE(rows.size(), 2u);
    // Two banner rows, blue across the whole width, the title in white from column 10.
    EXPECT_EQ(column_of(rows[0], "Torva v1.2zJ Initialization Utility"), 10);
    for (std::size_t r = 0; r < 2; ++r) {
        ASSERT_GE(rows[r].size(), 10u);
        EXPECT_EQ(rows[r][0].bg, 1) << "banner row " << r + 1;
        EXPECT_EQ(rows[r][9].fg, 15) << "banner row " << r + 1;
    }
    const PaneRow *menu = row_with(rows, "[1] Initialize BBS");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ((*menu)[0].fg, 7);

    pane.keys("1");
    rows = pane.wait_for("Proceed?");
    const PaneRow *warning = row_with(rows, "WARNING!!");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ((*warning)[0].fg, 12);
    EXPECT_TRUE((*warning)[0].blink);
    const int quote = column_of(*warning, "\"STUFF.DAT\"");
    ASSERT_GT(quote, 0);
    EXPECT_EQ((*warning)[static_cast<std::size_t>(quote - 1)].fg, 14);
    EXPECT_FALSE((*warning)[static_cast<std::size_t>(quote - 1)].blink);
    const PaneRow *proceed = row_with(rows, "Proceed?");
    EXPECT_EQ((*proceed)[0].fg, 4);

    pane.keys("y");
    rows = pane.wait_for("GFILES pathname: C:\\BBS\\GFILES\\");
    const PaneRow *prompt = row_with(rows, "GFILES pathname:");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ((*prompt)[0].fg, 9);
    const int field = column_of(*prompt, "C:\\BBS\\GFILES\\");
    ASSERT_EQ(field, 18) << row_text(*prompt);
    EXPECT_EQ((*prompt)[17].fg, 15); // white on blue while editing
    EXPECT_EQ((*prompt)[17].bg, 1);

    // End puts the cursor after the default; Backspace takes "GFILES\" back off it.
    pane.keys("End BSpace BSpace BSpace BSpace BSpace BSpace BSpace D A T A");
    rows = pane.wait_for("C:\\BBS\\DATA");
    pane.keys("Enter");
    rows = pane.wait_for("MSGS pathname:");
    const PaneRow *accepted = row_with(rows, "GFILES pathname:");
    if (accepted != nullptr) {
        EXPECT_EQ((*accepted)[17].fg, 11); // light cyan on black once done
        EXPECT_EQ((*accepted)[17].bg, 0);
    }
    for (const char *next :
         {"MENUS pathname:", "TFILES pathname:", "AFILES pathname:", "TRAP pathname:",
          "TEMP pathname:", "SWAP pathname:", "Stuff pathname:"}) {
        pane.keys("Enter");
        pane.wait_for(next);
    }
    pane.keys("Enter");

    std::string status;
    for (int i = 0; i < 200 && status.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        status = TempDrive::read(status_file);
    }
    EXPECT_EQ(status, "0\n");
    rows = pane.wait_for("Thanks for trying Torva!");

    const PaneRow *bar = row_with(rows, "[ Moving menu files into MENUS directory ]");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ((*bar)[0].fg, 9);
    EXPECT_EQ((*bar)[3].bg, 1); // the blank before the name
    EXPECT_EQ((*bar)[4].fg, 15);
    EXPECT_EQ(row_text(*bar).rfind("]"), row_text(*bar).find("]"));
    const PaneRow *closing = row_with(rows, "Thanks for trying Torva!");
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ((*closing)[0].fg, 9);  // the bullet
    EXPECT_EQ((*closing)[2].fg, 11); // the text

    EXPECT_EQ(fs::file_size(drive.home() / "DATA" / "USER.LST"), 2 * 893u);
}

} // namespace
} // namespace torva::testing
