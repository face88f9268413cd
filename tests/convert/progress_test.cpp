// A conversion's pass over a large user file on a terminal (a tmux pane): the progress line
// while it runs, and nothing of it afterwards, on the screen, in the transcript kept besides
// the screen or in one written to a pipe.
#include <gtest/gtest.h>

#include "platform/fault_points.h"

#include "convert/installation.h"
#include "support/pane_compare.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// Each block of 256 KB waits this long in the test build: 3000 users take 2.8 s, so that the
// progress line stands long enough to be seen in the pane on a loaded machine.
constexpr const char *slow = "TORVA_SLOW_BLOCK_MS=250";
constexpr std::size_t users = 3000;

// A release 1.2 installation with `users` users, the same bytes every time.
void put_installation(const TempDrive &drive) {
    RandomBytes random(17);
    const fs::path gfiles = drive.home() / "GFILES";
    fs::create_directories(gfiles);
    fs::create_directories(drive.home() / "TEMP" / "1");
    TempDrive::write(drive.home() / "STUFF.DAT",
                     system_record(random, "C:\\BBS\\GFILES\\", "C:\\BBS\\TEMP\\"));
    TempDrive::write(gfiles / "NODES.DAT", "1\x07");
    TempDrive::write(gfiles / "USER.LST", random.bytes(users * 893));
}

void start_conversion(TmuxPane &pane) {
    pane.wait_for("Continue(Y/N)?");
    pane.keys("Y");
}

std::vector<PaneRow> convert_in_pane(ProgramPane &run) {
    start_conversion(run.pane());
    EXPECT_EQ(run.wait_for_end(), "0\n");
    return run.pane().screen();
}

TEST(ConversionProgress, TheUserPassShowsItsLineAndLeavesNoTrace) {
    if (!platform::fault_points_enabled()) GTEST_SKIP() << "needs TORVA_FAULT_POINTS";
    if (!TmuxPane::available()) GTEST_SKIP() << "no tmux";
    TempDrive plain_drive;
    put_installation(plain_drive);
    // Each run keeps a transcript besides the screen.
    const auto transcript_of = [](const TempDrive &drive) { return drive.root() / "run.log"; };
    const auto keeping = [](const fs::path &file) {
        return "--transcript '" + file.string() + "'";
    };
    ProgramPane plain(plain_drive, TORVA_CONV12TO13, "", keeping(transcript_of(plain_drive)));
    const auto without = convert_in_pane(plain);
    ASSERT_NE(row_with(without, "Conversion complete."), nullptr);

    TempDrive slowed_drive;
    put_installation(slowed_drive);
    ProgramPane slowed(slowed_drive, TORVA_CONV12TO13, slow, keeping(transcript_of(slowed_drive)));
    start_conversion(slowed.pane());
    const auto during = slowed.pane().wait_for("of 3,000 records");
    const PaneRow *line = row_with(during, "of 3,000 records");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(row_text(*line).starts_with("USER.LST  ")) << row_text(*line);
    EXPECT_EQ(slowed.wait_for_end(), "0\n");
    EXPECT_TRUE(same_screen(slowed.pane().screen(), without));
    const std::string transcript = TempDrive::read(transcript_of(slowed_drive));
    EXPECT_NE(transcript.find("Conversion complete."), std::string::npos) << transcript;
    EXPECT_EQ(transcript, TempDrive::read(transcript_of(plain_drive)));
}

// On a terminal that cannot move its cursor the conversion writes plain lines: no progress line
// and no control sequence at all, where a colour terminal gets the line redrawn in place.
TEST(ConversionProgress, PlainLinesOnATerminalThatCannotMoveItsCursor) {
    if (!platform::fault_points_enabled()) GTEST_SKIP() << "needs TORVA_FAULT_POINTS";
    if (!TmuxPane::available()) GTEST_SKIP() << "no tmux";
    for (const std::string term : {"xterm", "dumb"}) {
        // Without the slowed test build the pass is over before a progress line is due.
        if (term == "xterm" && !platform::fault_points_enabled()) continue;
        TempDrive drive;
        put_installation(drive);
        // The conversion on a terminal of its own that keeps every byte it sends.
        const fs::path log = drive.root() / "sent";
        ProgramPane run(drive,
                        std::string(TORVA_PTY_RELAY) + "' '" + log.string() + "' '" +
                            TORVA_CONV12TO13,
                        std::string(slow) + " TERM=" + term);
        start_conversion(run.pane());
        EXPECT_EQ(run.wait_for_end(), "0\n") << term;
        const std::string sent = TempDrive::read(log);
        EXPECT_NE(sent.find("Conversion complete."), std::string::npos) << term;
        if (term == "xterm") {
            EXPECT_NE(sent.find("of 3,000 records"), std::string::npos);
            EXPECT_NE(sent.find('\x1b'), std::string::npos);
        } else {
            EXPECT_EQ(sent.find("records"), std::string::npos);
            EXPECT_EQ(sent.find('\x1b'), std::string::npos);
        }
    }
}

TEST(ConversionProgress, NoTraceInTheTranscript) {
    std::string outputs[2];
    for (int slowed = 0; slowed < 2; ++slowed) {
        TempDrive drive;
        put_installation(drive);
        const ProgramResult result =
            run_program(TORVA_CONV12TO13, {}, "Y", {slowed ? slow : "TORVA_SLOW_BLOCK_MS=0"});
        ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
        outputs[slowed] = result.out;
    }
    EXPECT_EQ(outputs[1], outputs[0]);
    EXPECT_EQ(outputs[0].find("records"), std::string::npos);
}

} // namespace
} // namespace torva::testing
