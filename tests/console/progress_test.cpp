// The progress line of a long step: its text, when it is drawn, and that erasing it leaves
// the line console's output where it stood.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/console_parts.h"
#include "console/progress.h"
#include "platform/terminal_capabilities.h"

namespace torva::console {
namespace {

using std::chrono::milliseconds;

TEST(ProgressText, CountsPercentageAndTimeLeft) {
    struct Case {
        std::uint64_t total, done;
        long elapsed_ms;
        const char *text;
    };
    const Case cases[] = {
        {1'200'000, 412'000, 1500, "USER.LST  412,000 of 1,200,000 records  34%  about 3 s left"},
        // Nothing done yet, or nothing left: no estimate.
        {1'200'000, 0, 900, "USER.LST  0 of 1,200,000 records  0%"},
        {1'200'000, 1'200'000, 900, "USER.LST  1,200,000 of 1,200,000 records  100%"},
        // 100% only when all is done; under a second left is still "about 1 s".
        {1000, 999, 5000, "USER.LST  999 of 1,000 records  99%  about 1 s left"},
        // From two minutes on, minutes, rounded up.
        {100, 1, 2000, "USER.LST  1 of 100 records  1%  about 4 min left"},
        {0, 0, 900, "USER.LST  0 of 0 records  100%"},
    };
    for (const Case &c : cases) {
        const Progress progress = start_progress("USER.LST", "records", c.total);
        EXPECT_EQ(progress_text(progress, c.done, milliseconds(c.elapsed_ms)), c.text);
    }
}

struct Captured {
    std::string bytes;
    void start(Output output) {
        bytes.clear();
        start_console(std::move(output), KeySource{},
                      [this](std::string_view sent) { bytes += sent; });
    }
};

TEST(ProgressLine, ShownAfterHalfASecondAtMostTenTimesASecondAndErased) {
    Captured terminal;
    terminal.start(TerminalLine{});
    const auto t0 = ProgressClock::now();
    Progress progress = start_progress("USER.LST", "records", 1000, t0);
    report_progress(progress, 100, t0 + milliseconds(499));
    EXPECT_EQ(terminal.bytes, "");
    report_progress(progress, 200, t0 + milliseconds(500));
    EXPECT_EQ(terminal.bytes, "\rUSER.LST  200 of 1,000 records  20%  about 2 s left\x1b[K");
    terminal.bytes.clear();
    report_progress(progress, 250, t0 + milliseconds(599));
    EXPECT_EQ(terminal.bytes, "");
    report_progress(progress, 500, t0 + milliseconds(600));
    EXPECT_EQ(terminal.bytes, "\rUSER.LST  500 of 1,000 records  50%  about 1 s left\x1b[K");
    terminal.bytes.clear();
    end_progress(progress);
    EXPECT_EQ(terminal.bytes, "\r\x1b[K");
}

// On a line that holds text the progress line takes the next one; erased, the cursor is back
// after the text, and what is written next goes on as it would have without the line.
TEST(ProgressLine, BelowAnUnfinishedLineAndGoneBeforeTheNextText) {
    Captured terminal;
    terminal.start(TerminalLine{});
    write("Converting");
    terminal.bytes.clear();
    const auto t0 = ProgressClock::now();
    Progress progress = start_progress("USER.LST", "records", 10, t0);
    report_progress(progress, 5, t0 + milliseconds(700));
    EXPECT_EQ(terminal.bytes, "\r\n\rUSER.LST  5 of 10 records  50%  about 1 s left\x1b[K");
    terminal.bytes.clear();
    // Text written while the line shows takes it away first.
    write(" done");
    EXPECT_EQ(terminal.bytes, "\r\x1b[K\x1b[A\x1b[10C done");
    terminal.bytes.clear();
    end_progress(progress);
    EXPECT_EQ(terminal.bytes, "");
}

TEST(ProgressLine, NoneOnAnOutputThatIsNoTerminal) {
    for (Output output : {Output{Transcript{}}, Output{PipeLine{}}, Output{ScreenOnly{}}}) {
        Captured other;
        other.start(std::move(output));
        const auto t0 = ProgressClock::now();
        Progress progress = start_progress("USER.LST", "records", 10, t0);
        report_progress(progress, 5, t0 + milliseconds(700));
        end_progress(progress);
        finish_output();
        EXPECT_EQ(other.bytes, "");
        EXPECT_FALSE(progress.shown);
    }
}

// A terminal that cannot move its cursor (TERM=dumb) gets plain lines and no progress line.
TEST(ProgressLine, NoneOnATerminalThatCannotPlaceItsCursor) {
    platform::TerminalCapabilities dumb;
    dumb.cursor_addressing = false;
    platform::use_terminal_capabilities(dumb);
    Captured terminal;
    terminal.start(TerminalLine{});
    const auto t0 = ProgressClock::now();
    Progress progress = start_progress("USER.LST", "records", 10, t0);
    report_progress(progress, 5, t0 + milliseconds(700));
    end_progress(progress);
    platform::use_terminal_capabilities(platform::TerminalCapabilities{});
    EXPECT_EQ(terminal.bytes, "");
}

// On the screen the line is drawn over the cursor's row and is no part of the screen itself.
TEST(ProgressLine, OnTheScreenItLeavesTheCellsAlone) {
    Captured terminal;
    terminal.start(TerminalScreen{});
    write_line("bullet line");
    const Screen before = console_screen();
    const auto t0 = ProgressClock::now();
    Progress progress = start_progress("BIG.ANS", "bytes", 10, t0);
    terminal.bytes.clear();
    report_progress(progress, 5, t0 + milliseconds(700));
    // Blanks the terminal already shows are passed over, not sent.
    EXPECT_NE(terminal.bytes.find("BIG.ANS"), std::string::npos) << terminal.bytes;
    EXPECT_NE(terminal.bytes.find("50%"), std::string::npos) << terminal.bytes;
    for (std::size_t i = 0; i < before.cells.size(); ++i) {
        EXPECT_EQ(console_screen().cells[i].character, before.cells[i].character) << i;
        EXPECT_EQ(console_screen().cells[i].attr.byte, before.cells[i].attr.byte) << i;
    }
    terminal.bytes.clear();
    end_progress(progress);
    // The row is blank again: the cells the line covered are drawn as the screen has them.
    EXPECT_NE(terminal.bytes.find("\x1b[2;1H"), std::string::npos) << terminal.bytes;
    EXPECT_EQ(terminal.bytes.find("BIG"), std::string::npos);
}

} // namespace
} // namespace torva::console
