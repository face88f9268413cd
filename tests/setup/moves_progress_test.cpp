// The progress of putting a batch of moved files in place, in the process itself: each rename
// and each deletion is a block that the test build slows down.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "console/console_parts.h"
#include "platform/fault_points.h"
#include "setup/file_moves.h"
#include "support/temp_drive.h"

namespace torva::setup {
namespace {

namespace fs = std::filesystem;
using testing::TempDrive;

TEST(MovesProgress, ABatchPutInPlaceShowsItsLinesAndLeavesTheScreenAlone) {
    if (!platform::fault_points_enabled()) GTEST_SKIP() << "needs TORVA_FAULT_POINTS";
    // Read at the first block of the process: 6 renames and 6 deletions take 0.6 s each.
    ::setenv("TORVA_SLOW_BLOCK_MS", "100", 1);
    TempDrive drive;
    fs::create_directory(drive.home() / "AFILES");
    constexpr int files = 6;
    for (int i = 0; i < files; ++i)
        TempDrive::write(drive.home() / ("F" + std::to_string(i) + ".ANS"), "text");
    std::string sent;
    console::start_console(console::TerminalScreen{}, console::KeySource{},
                           [&sent](std::string_view bytes) { sent += bytes; });
    for (int i = 0; i < files; ++i)
        move_to_dir("F" + std::to_string(i) + ".ANS", "C:\\BBS\\AFILES\\");
    const console::Screen before = console::console_screen();
    sent.clear();

    finish_moves();
    EXPECT_NE(sent.find("C:\\BBS\\AFILES"), std::string::npos) << sent;
    EXPECT_NE(sent.find("copies"), std::string::npos) << sent;
    EXPECT_NE(sent.find("sources"), std::string::npos) << sent;
    // Gone again: what the terminal was last sent is the screen as it stood.
    const console::Screen &after = console::console_screen();
    for (std::size_t i = 0; i < before.cells.size(); ++i)
        ASSERT_EQ(after.cells[i].character, before.cells[i].character) << i;
    EXPECT_EQ(after.y, before.y);
    // The line's first cell is drawn blank again, as the screen has it.
    const std::string blank_again = "\x1b[" + std::to_string(before.y) + ";1H ";
    EXPECT_NE(sent.find(blank_again, sent.rfind("sources")), std::string::npos) << sent;
    for (int i = 0; i < files; ++i)
        EXPECT_TRUE(fs::exists(drive.home() / "AFILES" / ("F" + std::to_string(i) + ".ANS")));
}

} // namespace
} // namespace torva::setup
