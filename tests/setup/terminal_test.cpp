// The whole of TVSETUP once inside a real terminal emulator (an 80x25 tmux pane): the screen as
// the SysOp sees it, cell by cell with its colours.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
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

// The failure report on the screen: its two lines in the normal colours, each on a row of its
// own, not in the colour the question before it left.
TEST(TerminalRun, FailureReportInTheNormalColours) {
    if (!TmuxPane::available()) GTEST_SKIP() << "no tmux";
    TempDrive drive;
    TempDrive::write(drive.home() / "STUFF.DAT", "read-only installation");
    fs::permissions(drive.home() / "STUFF.DAT", fs::perms::owner_read);
    const std::string command = "cd '" + drive.home().string() + "' && TORVA_DRIVE_C='" +
                                drive.root().string() + "' '" TORVA_TVSETUP "'; sleep 30";
    TmuxPane pane(command);
    pane.wait_for("Choice:");
    pane.keys("2");
    pane.wait_for("Proceed?");
    pane.keys("y");
    const auto rows = pane.wait_for("Runtime error 005");
    const PaneRow *description = row_with(rows, "cannot replace C:\\BBS\\STUFF.DAT");
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(column_of(*description, "cannot replace"), 1);
    EXPECT_EQ((*description)[0].fg, 7);
    EXPECT_EQ((*description)[0].bg, 0);
    const PaneRow *runtime = row_with(rows, "Runtime error 005");
    EXPECT_EQ(column_of(*runtime, "Runtime error 005"), 1);
    EXPECT_EQ((*runtime)[0].fg, 7);
}

// TVSETUP on a pseudo-terminal of 80x25, every byte it sends kept as sent: the bell, which a
// transcript and a terminal emulator's screen both drop, is there.
struct RawRun {
    int exit_code = -1;
    std::string out;
};

RawRun run_on_pty(const TempDrive &drive, const std::string &keys) {
    RawRun run;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return run;
    if (pid == 0) {
        ::setenv("TORVA_DRIVE_C", drive.root().c_str(), 1);
        // A colour terminal, whatever the test runs under (CI has none).
        ::setenv("TERM", "xterm", 1);
        ::execl(TORVA_TVSETUP, TORVA_TVSETUP, static_cast<char *>(nullptr));
        ::_exit(127);
    }
    // The keys go once the menu stands: by then the terminal is in raw mode and takes them
    // as typed.
    bool keys_sent = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 200) > 0) {
            char buffer[4096];
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0 && errno != EINTR) break; // the program has closed the terminal
            if (got > 0) run.out.append(buffer, static_cast<std::size_t>(got));
        }
        if (!keys_sent && run.out.find("Choice:") != std::string::npos) {
            keys_sent =
                ::write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
        }
        if (std::chrono::steady_clock::now() > give_up) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// The characters and bells of terminal output without the drawing: escape sequences, and the
// blanks, which the screen often skips with a cursor move instead.
std::string drawn_text(std::string_view raw) {
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
            i += 2;
            while (i < raw.size() && (raw[i] < 0x40 || raw[i] > 0x7e))
                ++i;
            continue;
        }
        if (raw[i] != ' ' && raw[i] != '\r' && raw[i] != '\n') text += raw[i];
    }
    return text;
}

struct BellCase {
    const char *name;
    const char *gfiles; // typed over the GFILES default; empty keeps it
    bool art_directory; // a sub-directory ART.ANS, which cannot be moved
    int exit_code;
    const char *text; // the line that rings
    int bells;        // all the bells of the run, each right after that text
};

void PrintTo(const BellCase &c, std::ostream *os) {
    *os << c.name;
}

const BellCase bell_cases[] = {
    {"DirectoryThatCannotBeMadeBeepsTwice", "C:\\NEW\\GFILES", false, 1,
     "Error creating directory \"C:\\NEW\\GFILES\"", 2},
    {"FailedMoveBeepsOnce", "", true, 0, "Move failed!!", 1},
};

class Bells : public ::testing::TestWithParam<BellCase> {};

TEST_P(Bells, RingWithTheirLine) {
    const auto &c = GetParam();
    TempDrive drive;
    // PROTOCOL.DAT and COMPUTER.TXT are there, so that only the case's own move can fail.
    TempDrive::write(drive.home() / "PROTOCOL.DAT", "protocols");
    TempDrive::write(drive.home() / "COMPUTER.TXT", "computer");
    if (c.art_directory) fs::create_directory(drive.home() / "ART.ANS");
    std::string keys = "1" + std::string(c.gfiles) + enter;
    for (int i = 0; i < 8; ++i)
        keys += enter;

    const RawRun run = run_on_pty(drive, keys);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\a'), c.bells) << run.out;
    // The screen draws its text after the bell has gone out in the same update, so the bells
    // stand right before or right after their line once the drawing is taken out.
    const std::string shown = drawn_text(run.out);
    const std::string line = drawn_text(c.text);
    const std::string bells(static_cast<std::size_t>(c.bells), '\a');
    EXPECT_TRUE(contains(shown, bells + line) || contains(shown, line + bells)) << shown;
}

INSTANTIATE_TEST_SUITE_P(Runs, Bells, ::testing::ValuesIn(bell_cases),
                         [](const auto &case_info) { return std::string(case_info.param.name); });

} // namespace
} // namespace torva::testing
