// TVSETUP in a real terminal emulator (a tmux pane) while things happen around it: a long
// copy with its progress line, a window made too small and large again, Ctrl+C in a field.
#include <gtest/gtest.h>

#include "platform/fault_points.h"

#include <string>
#include <vector>

#include "setup_test_support.h"
#include "support/pane_compare.h"
#include "support/run_program.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// Each block of a long step waits this long in the test build (each file put in place is one):
// the copy of the large text, sixteen blocks of 256 KB, takes 4 s, and its progress line stands
// for 3.5 s, long enough to be seen in the pane on a loaded machine (at 1 MB it stood for half
// a second, and was once missed).
constexpr const char *slow = "TORVA_SLOW_BLOCK_MS=250";

const std::string gfiles_field = "GFILES pathname: C:\\BBS\\GFILES\\";

// A home with a large colour text to move, the same bytes in every run.
void put_files_to_move(const TempDrive &drive) {
    std::string bytes(4 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('A' + i % 23);
    TempDrive::write(drive.home() / "WELCOME.ANS", bytes);
}

// "[1] Initialize BBS" up to the first path's field; the screen then.
std::vector<PaneRow> open_first_field(TmuxPane &pane) {
    pane.wait_for("Choice:");
    pane.keys("1");
    return pane.wait_for(gfiles_field);
}

void accept_every_default(TmuxPane &pane) {
    pane.keys("Enter Enter Enter Enter Enter Enter Enter Enter Enter");
}

// "[1] Initialize BBS" with every default, to its end; the screen it ends with.
std::vector<PaneRow> initialize_with_defaults(ProgramPane &run) {
    open_first_field(run.pane());
    accept_every_default(run.pane());
    EXPECT_EQ(run.wait_for_end(), "0\n");
    return run.pane().screen();
}

TEST(SetupProgress, ALongCopyShowsItsLineBelowTheBulletAndLeavesNoTrace) {
    if (!platform::fault_points_enabled()) GTEST_SKIP() << "needs TORVA_FAULT_POINTS";
    if (!TmuxPane::available()) GTEST_SKIP() << "no tmux";
    TempDrive plain_drive;
    put_files_to_move(plain_drive);
    ProgramPane plain(plain_drive, TORVA_TVSETUP);
    const auto without = initialize_with_defaults(plain);

    TempDrive slowed_drive;
    put_files_to_move(slowed_drive);
    ProgramPane slowed(slowed_drive, TORVA_TVSETUP, slow);
    open_first_field(slowed.pane());
    accept_every_default(slowed.pane());
    const auto during = slowed.pane().wait_for("of 4,194,304 bytes");
    std::size_t line = 0;
    while (line < during.size() && row_text(during[line]).find(" bytes ") == std::string::npos)
        ++line;
    ASSERT_GT(line, 0u);
    ASSERT_LT(line, during.size());
    EXPECT_TRUE(row_text(during[line]).starts_with("WELCOME.ANS  ")) << row_text(during[line]);
    EXPECT_NE(row_text(during[line]).find("%  about "), std::string::npos);
    EXPECT_EQ(during[line][0].fg, 7);
    EXPECT_EQ(during[line][0].bg, 0);
    EXPECT_NE(row_text(during[line - 1]).find("WELCOME.ANS --"), std::string::npos)
        << row_text(during[line - 1]);
    EXPECT_EQ(slowed.wait_for_end(), "0\n");
    EXPECT_TRUE(same_screen(slowed.pane().screen(), without));
}

TEST(SetupProgress, NoTraceInTheTranscript) {
    const std::string keys = "1" + std::string(9, '\r');
    std::string outputs[2];
    for (int slowed = 0; slowed < 2; ++slowed) {
        TempDrive drive;
        put_files_to_move(drive);
        const std::vector<std::string> environment = {slowed ? slow : "TORVA_SLOW_BLOCK_MS=0"};
        const ProgramResult result = run_program(TORVA_TVSETUP, {}, keys, environment);
        ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
        outputs[slowed] = result.out;
    }
    EXPECT_EQ(outputs[1], outputs[0]);
}

// Made smaller than 80x25, the screen says so in one line and takes no keys; made large
// again, it is drawn whole, and the keys typed meanwhile are taken.
TEST(SetupTerminal, AWindowTooSmallWaitsThenTheWholeScreenComesBack) {
    if (!TmuxPane::available()) GTEST_SKIP() << "no tmux";
    TempDrive drive;
    ProgramPane run(drive, TORVA_TVSETUP);
    TmuxPane &pane = run.pane();
    const auto before = open_first_field(pane);

    pane.resize(70, 20);
    auto rows = pane.wait_for("needs 80 columns and 25 rows");
    EXPECT_EQ(row_text(rows[0]),
              "TVSETUP needs 80 columns and 25 rows: enlarge the window to go on.");
    for (std::size_t r = 1; r < rows.size(); ++r)
        EXPECT_EQ(row_text(rows[r]), "") << "row " << r + 1;
    pane.keys("End Z");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(row_with(pane.screen(), "GFILES"), nullptr);
    // Narrower than the line, it is broken between words, not cut inside one.
    pane.resize(40, 20);
    rows = pane.wait_for("go on.");
    EXPECT_EQ(row_text(rows[0]), "TVSETUP needs 80 columns and 25 rows:");
    EXPECT_EQ(row_text(rows[1]), "enlarge the window to go on.");

    pane.resize(80, 25);
    rows = pane.wait_for(gfiles_field + "Z");
    const PaneRow *field_row = row_with(rows, gfiles_field);
    ASSERT_NE(field_row, nullptr);
    const auto field_index = static_cast<std::size_t>(field_row - rows.data());
    // The screen as it stood, but for the Z typed while it was too small.
    auto expected = before;
    ASSERT_GT(expected.size(), field_index);
    ASSERT_GT(expected[field_index].size(), gfiles_field.size());
    expected[field_index][gfiles_field.size()].glyph = "Z";
    EXPECT_TRUE(same_screen(rows, expected));
    pane.keys("C-c");
    EXPECT_EQ(run.wait_for_end(), "130\n");
}

TEST(SetupTerminal, CtrlCInAFieldLeavesItInTheNormalColoursAndTheCursorBelow) {
    if (!TmuxPane::available()) GTEST_SKIP() << "no tmux";
    TempDrive drive;
    ProgramPane run(drive, TORVA_TVSETUP);
    TmuxPane &pane = run.pane();
    open_first_field(pane);
    pane.keys("End X");
    pane.wait_for(gfiles_field + "X");
    pane.keys("C-c");
    EXPECT_EQ(run.wait_for_end(), "130\n");
    const auto rows = pane.screen();
    const PaneRow *field_row = row_with(rows, gfiles_field + "X");
    ASSERT_NE(field_row, nullptr);
    constexpr std::size_t field = 17; // the field's first cell, from 0
    // Light cyan on black, the colours of a field once edited; no blue but the banner's.
    ASSERT_GT(field_row->size(), field);
    EXPECT_EQ((*field_row)[field].fg, 11);
    EXPECT_EQ((*field_row)[field].bg, 0);
    for (std::size_t r = 2; r < rows.size(); ++r)
        for (const PaneCell &cell : rows[r])
            EXPECT_NE(cell.bg, 1) << "row " << r + 1 << ": " << row_text(rows[r]);
    const auto field_index = static_cast<int>(field_row - rows.data()) + 1;
    EXPECT_EQ(pane.cursor(), std::make_pair(1, field_index + 1));
}

} // namespace
} // namespace torva::testing
