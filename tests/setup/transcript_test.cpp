// TVSETUP's transcript besides its screen: on standard output while the screen is on the
// controlling terminal (`TVSETUP | tee install.log`), and in the file --transcript names, in a
// real terminal and through pipes alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

#include "setup_test_support.h"
#include "support/tmux_pane.h"
#include "support/tree_contents.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

const std::string initialize = "1" + accept_all_paths();

// The transcript of an initialization with every default, its keys through a pipe.
std::string piped_transcript() {
    TempDrive drive;
    const ProgramResult outcome = run_program(TORVA_TVSETUP, {}, initialize);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    return outcome.out;
}

// TVSETUP started in a tmux pane in a home of its own, `shell_tail` after its name; the shell
// writes its exit status to `status` and keeps the pane open.
std::string pane_command(const TempDrive &drive, const std::string &shell_tail) {
    return "cd '" + drive.home().string() + "' && TORVA_DRIVE_C='" + drive.root().string() +
           "' '" TORVA_TVSETUP "'" + shell_tail + "; echo $? > '" +
           (drive.root() / "status").string() + "'; sleep 30";
}

// The nine paths typed at the terminal, each accepted with Enter.
std::string initialize_keys() {
    std::string keys = "1";
    for (int i = 0; i < 9; ++i)
        keys += " Enter";
    return keys;
}

// Standard output into a pipe gets the transcript when the program ends, since the pipe's
// reader may show it across the screen; into a file, as the run goes.
TEST(Transcript, OnStandardOutputWhileTheScreenIsOnTheTerminal) {
    if (!TmuxPane::available()) GTEST_SKIP() << "no tmux";
    const std::string piped = piped_transcript();
    for (const bool into_pipe : {true, false}) {
        SCOPED_TRACE(into_pipe ? "| tee" : "> file");
        TempDrive drive;
        const fs::path log = drive.root() / "install.log";
        TmuxPane pane(pane_command(drive, into_pipe ? " | tee '" + log.string() + "' >/dev/null"
                                                    : " > '" + log.string() + "'"));
        const auto rows = pane.wait_for("Choice:");
        // The screen itself, drawn on the terminal, with nothing of the log across it.
        ASSERT_GE(rows.size(), 8u);
        EXPECT_EQ(column_of(rows[0], "Torva v1.2zJ Initialization Utility"), 10);
        EXPECT_EQ(row_text(rows[3]), "[1] Initialize BBS");
        EXPECT_EQ(row_text(rows[7]), "Choice:");
        const std::string banner = piped.substr(0, piped.find('\n') + 1);
        EXPECT_EQ(TempDrive::read(log).starts_with(banner), !into_pipe) << TempDrive::read(log);

        pane.keys(initialize_keys());
        pane.wait_for("Thanks for trying Torva!");
        EXPECT_EQ(file_once_it_ends_with(drive.root() / "status", "\n"), "0\n");
        EXPECT_EQ(TempDrive::read(log), piped);
        EXPECT_TRUE(fs::exists(drive.home() / "GFILES" / "USER.LST"));
    }
}

TEST(Transcript, FileOfAnInteractiveRunIsThePipedTranscript) {
    if (!TmuxPane::available()) GTEST_SKIP() << "no tmux";
    const std::string piped = piped_transcript();
    TempDrive drive;
    const fs::path log = drive.root() / "install.log";
    TmuxPane pane(pane_command(drive, " --transcript '" + log.string() + "'"));
    pane.wait_for("Choice:");
    pane.keys(initialize_keys());
    pane.wait_for("Thanks for trying Torva!");
    EXPECT_EQ(file_once_it_ends_with(drive.root() / "status", "\n"), "0\n");
    EXPECT_EQ(TempDrive::read(log), piped);
}

class TranscriptFile : public SetupHome {};

TEST_F(TranscriptFile, HoldsWhatStandardOutputGetsInBothForms) {
    const fs::path log = drive.root() / "install.log";
    for (const auto &arguments : {std::vector<std::string>{"--transcript", log.string()},
                                  std::vector<std::string>{"--transcript=" + log.string()}}) {
        SCOPED_TRACE(arguments.size());
        fs::remove(log);
        const ProgramResult outcome =
            run_program(TORVA_TVSETUP, arguments, "2y" + accept_all_paths());
        ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_TRUE(contains(outcome.out, "Torva BBS installed and initialized successfully!"));
        EXPECT_EQ(TempDrive::read(log), outcome.out);
    }
}

// A transcript that cannot be written stops the program before it does anything.
TEST_F(TranscriptFile, ThatCannotBeUsedEndsWithCode64AndChangesNothing) {
    TempDrive::write(drive.root() / "old.log", "an older log");
    TempDrive::write(drive.root() / "empty.log", "");
    struct Case {
        std::vector<std::string> arguments;
        const char *message;
    };
    const std::string root = drive.root().string();
    const Case cases[] = {
        {{"--transcript", root + "/old.log"}, "the file exists"},
        {{"--transcript", root + "/empty.log"}, "the file exists"},
        {{"--transcript", home("STUFF.DAT").string()}, "the file exists"},
        {{"--transcript", root + "/no/such/folder/t.log"}, "No such file or directory"},
        {{"--transcript"}, "--transcript needs FILE"},
        {{"--transcript="}, "--transcript needs FILE"},
        {{"--transcript", root + "/a.log", "--transcript", root + "/b.log"}, "given twice"},
    };
    TempDrive::write(home("STUFF.DAT"), std::string(6349, 's'));
    const auto before = tree_contents(drive.root());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const ProgramResult outcome =
            run_program(TORVA_TVSETUP, c.arguments, "2y" + accept_all_paths());
        EXPECT_EQ(outcome.exit_code, 64);
        EXPECT_TRUE(contains(outcome.err, c.message)) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(tree_contents(drive.root()), before);
    }
}

TEST_F(TranscriptFile, DeviceIsWrittenAsItIs) {
    const ProgramResult outcome = run_program(TORVA_TVSETUP, {"--transcript", "/dev/null"}, "3");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_TRUE(contains(outcome.out, "[3] Exit"));
}

} // namespace
} // namespace torva::testing

namespace torva::testing {
namespace {

// A transcript the disk does not take (/dev/full, a full file system): said once on standard
// error after the run, and a run that would end with 0 ends with 74; one that failed keeps its
// own code.
TEST_F(TranscriptFile, ThatCannotBeWrittenIsSaidOnceAndEndsAGoodRunWith74) {
    struct Case {
        const char *what;
        std::string keys;
        int code;
    };
    const std::vector<Case> cases{{"[3] Exit", "3", 74}, {"a run whose input ends", "1", 1}};
    const std::string said = "TVSETUP: cannot write the transcript /dev/full: No space left on "
                             "device\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramResult outcome =
            run_program(TORVA_TVSETUP, {"--transcript", "/dev/full"}, c.keys);
        EXPECT_EQ(outcome.exit_code, c.code) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, said)) << outcome.err;
        EXPECT_EQ(outcome.err.find(said), outcome.err.rfind(said)) << outcome.err;
        EXPECT_TRUE(contains(outcome.out, "[3] Exit"));
    }
}

// The same on a file system that fills up: a tmpfs with room for a page, which only root may
// mount.
TEST_F(TranscriptFile, OnAFullDiskIsSaidAndEndsWith74) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const auto folder = drive.root() / "small";
    std::filesystem::create_directory(folder);
    const std::string size = "size=" + std::to_string(::sysconf(_SC_PAGESIZE));
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    TempDrive::write(folder / "FILLER",
                     std::string(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)), 'x'));
    const ProgramResult outcome =
        run_program(TORVA_TVSETUP, {"--transcript", (folder / "run.txt").string()}, "3");
    ::umount2(folder.c_str(), MNT_DETACH);
    EXPECT_EQ(outcome.exit_code, 74) << outcome.err;
    EXPECT_TRUE(contains(outcome.err, "TVSETUP: cannot write the transcript " +
                                          (folder / "run.txt").string() +
                                          ": No space left on device\n"))
        << outcome.err;
}

} // namespace
} // namespace torva::testing
