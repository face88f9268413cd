// One run at a time on a home: every program that writes refuses with code 75 and one line
// while another holds the home's lock, and changes nothing; a dry run and tvcheck take no lock,
// and tvcheck calls the holder's unfinished run in progress. A killed holder lets go. A DOS
// emulator with files of the drives open is named and asked about before the first change.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include "fault_walk.h"
#include "release_installations.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;
using R = installation::Release;

// The same keys ReleaseHome::run_tvsetup sends, held as a string because a Writer stores keys and
// not a finished run. It has to stand above writers, which copies it during static initialization:
// within one source file that goes in order of definition.
const std::string initialize = "1" + std::string(9, '\r');
const std::string tvcheck = TORVA_TVCHECK;

// The lock on a home, held by this test process as another program would hold it.
class HeldLock {
public:
    // The lock is a flock on the home directory itself, so no lock file appears in the tree that
    // the tests compare. LOCK_NB turns a lock already held elsewhere into a failure at once
    // instead of a hang. O_CLOEXEC matters because a flock belongs to the open file description: a
    // started program that inherited it would share the lock and could keep it after this object
    // is gone.
    explicit HeldLock(const fs::path &home)
        : fd_(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // ADD_FAILURE and not ASSERT_EQ, since the fatal assertions return from the function and
        // cannot be used in a constructor. The test goes on after it.
        if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) ADD_FAILURE() << "cannot lock";
    }
    // Closing the only descriptor of this open releases the lock.
    ~HeldLock() { ::close(fd_); }
    // A copy would close the same descriptor a second time and end the lock early.
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

private:
    int fd_;
};

// The kernel's short name of a process, cut to 15 characters. It changes at exec: a forked child
// still has the name of its parent until then. A process that is gone gives an empty string.
std::string comm_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Whether `err` is the one refusal line naming process `pid` by `name`, with a start time.
::testing::AssertionResult refusal_naming(const std::string &err, const std::string &name,
                                          pid_t pid) {
    const std::string head = name + " (process " + std::to_string(pid) + ", started ";
    const std::string tail = ") is working on C:\\BBS; nothing has been changed.\n";
    // The size leaves room for exactly eight characters between head and tail, with colons at the
    // third and sixth, as in 14:30:05. The size is compared first, so the two index reads stay
    // inside err even when it is empty or short.
    const bool time_shape = err.size() == head.size() + 8 + tail.size() &&
                            err[head.size() + 2] == ':' && err[head.size() + 5] == ':';
    if (err.starts_with(head) && err.ends_with(tail) && time_shape)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "standard error: " << err;
}

// A program that writes, the home it is run on, and its keys.
struct Writer {
    const char *name;
    const char *program;
    std::vector<std::string> arguments;
    std::string keys;
    // Brings the home to the state the program needs. It runs before the tree is recorded and
    // before the lock is taken.
    std::function<void(ReleaseHome &)> prepare;
};

void sysop_home(ReleaseHome &home) {
    TempDrive::write(home.home() / "MAIN.MNU", "menu");
    TempDrive::write(home.home() / "WELCOME.ANS", "ansi");
}
std::function<void(ReleaseHome &)> release(R r) {
    // Captured by value: the parameter r is gone by the time the returned function is called.
    return [r](ReleaseHome &home) { home.build(r); };
}
// The release built and converted once, for an --undo to take back.
std::function<void(ReleaseHome &)> converted(R r, const char *program, const char *keys) {
    // The pointers are copied, not the text, so program and keys must outlive the table; the
    // string literals passed below do. A failing ASSERT_EQ leaves only this lambda, not the test
    // that called it.
    return [=](ReleaseHome &home) {
        home.build(r);
        ASSERT_EQ(home.run(program, keys).exit_code, 0);
    };
}

const Writer writers[] = {
    {"TVSETUP", TORVA_TVSETUP, {}, initialize, sysop_home},
    {"TVSETUP --undo",
     TORVA_TVSETUP,
     {"--undo"},
     "Y",
     [](ReleaseHome &home) {
         sysop_home(home);
         ASSERT_EQ(home.run_tvsetup().exit_code, 0);
         TempDrive::write(home.gfiles() / "USER.LST", std::string(1786, 'u'));
         // The second run gets a y after the 1 that the first did not need. USER.LST was replaced
         // between the two, so the run to be undone starts from other contents than the first one
         // left.
         ASSERT_EQ(home.run(TORVA_TVSETUP, "1y" + std::string(9, '\r')).exit_code, 0);
     }},
    {"tgconv", TORVA_TGCONV, {}, "Y1\r", release(R::telegard_25)},
    {"conv10to12", TORVA_CONV10TO12, {}, "Y", release(R::release_1)},
    {"conv11to12", TORVA_CONV11TO12, {}, "Y", release(R::release_11)},
    {"conv12to13", TORVA_CONV12TO13, {}, "Y", release(R::release_12)},
    {"tgconv --undo",
     TORVA_TGCONV,
     {"--undo"},
     "Y",
     converted(R::telegard_25, TORVA_TGCONV, "Y1\r")},
    {"conv10to12 --undo",
     TORVA_CONV10TO12,
     {"--undo"},
     "Y",
     converted(R::release_1, TORVA_CONV10TO12, "Y")},
    {"conv11to12 --undo",
     TORVA_CONV11TO12,
     {"--undo"},
     "Y",
     converted(R::release_11, TORVA_CONV11TO12, "Y")},
    {"conv12to13 --undo",
     TORVA_CONV12TO13,
     {"--undo"},
     "Y",
     converted(R::release_12, TORVA_CONV12TO13, "Y")},
};

TEST(HomeLock, EveryProgramThatWritesRefusesWhileTheLockIsHeldAndChangesNothing) {
    for (const Writer &writer : writers) {
        SCOPED_TRACE(writer.name);
        // A new home for each writer, so that no program finds what the one before it changed.
        ReleaseHome home;
        writer.prepare(home);
        // Recorded after prepare, so its changes do not count, and over the whole drive, so a
        // write outside the home would show as well.
        const Tree before = tree_of(home.drive.root());
        {
            // Taken only now because the --undo cases run programs in prepare, and those need the
            // lock themselves. The block ends before the second run, which has to find it free.
            HeldLock lock(home.home());
            const ProgramResult refused = home.run(writer.program, writer.keys, writer.arguments);
            EXPECT_EQ(refused.exit_code, 75) << refused.out << refused.err;
            EXPECT_TRUE(refusal_naming(refused.err, comm_of(::getpid()), ::getpid()));
            // Empty output means the refusal came before any banner or question, whatever keys
            // were waiting.
            EXPECT_EQ(refused.out, "");
            EXPECT_EQ(differences(tree_of(home.drive.root()), before), "");
        }
        // The same run, with the lock free, changes the drive: the refusal is what kept it.
        const ProgramResult free = home.run(writer.program, writer.keys, writer.arguments);
        EXPECT_EQ(free.exit_code, 0) << free.out << free.err;
        EXPECT_NE(differences(tree_of(home.drive.root()), before), "");
    }
}

TEST(HomeLock, ADryRunAndTvcheckTakeNoLockAndTvcheckCallsTheHoldersRunInProgress) {
    ReleaseHome home;
    home.build(R::release_12);
    home.cut_short_run("conv12to13", "CONV1213");
    // With the journal there and nobody holding the lock, the run counts as cut short. This gives
    // the later checks for the absence of those words their meaning: only the lock differs.
    const ProgramResult cut_short = home.run(tvcheck, "");
    EXPECT_NE(cut_short.out.find("cut short"), std::string::npos) << cut_short.out;

    HeldLock lock(home.home());
    const std::string in_progress = "a run of " + comm_of(::getpid()) + " (process " +
                                    std::to_string(::getpid()) + ") is in progress";
    const ProgramResult check = home.run(tvcheck, "");
    EXPECT_NE(check.out.find("WARN C:\\BBS\\BACKUP\\CONV1213.001: CONV1213 run 1 (conv12to13, "
                             "begun 2026-12-23 14:30:05): " +
                             in_progress),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("release: " + in_progress), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("cut short"), std::string::npos) << check.out;
    // While the holder is alive, tvcheck must not speak of rolling its run back either.
    EXPECT_EQ(check.out.find("roll"), std::string::npos) << check.out;

    // A dry run changes nothing and is not refused; it names the unfinished run as a run does.
    const ProgramResult dry = home.run(TORVA_CONV12TO13, "Y", {"--dry-run"});
    // Only the refusal code is ruled out; which other code a dry run ends with here is left open.
    EXPECT_NE(dry.exit_code, 75) << dry.out << dry.err;
    EXPECT_EQ(dry.err.find("is working on"), std::string::npos) << dry.err;
}

// A program started with its standard input on a pipe that stays empty: it waits at its first
// question, holding the lock.
class WaitingRun {
public:
    WaitingRun(const std::string &program, const fs::path &output, const std::string &root) {
        int keys[2];
        // The parent keeps the write end open and never writes, so a read in the child blocks
        // instead of meeting end of file.
        if (::pipe(keys) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(keys[0], 0);
            // Output goes to a file that the test can poll while the program is still running. On
            // failure _exit leaves without running the exit handlers or flushing the buffers
            // copied from the test process.
            if (std::freopen(output.c_str(), "wb", stdout) == nullptr) ::_exit(126);
            ::setenv("TORVA_DRIVE_C", root.c_str(), 1);
            ::execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(keys[0]);
        keys_ = keys[1];
    }
    ~WaitingRun() {
        kill();
        ::close(keys_);
    }
    void kill() {
        // Makes a second call harmless, as when the destructor follows an explicit kill. It also
        // stops a failed fork's -1 from reaching the system call, where it would mean every
        // process that may be signalled.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Once reaped, the number may be given to another process, so it is forgotten. pid()
        // returns 0 from here on.
        pid_ = 0;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = 0;
    int keys_ = -1;
};

// Polls up to 1000 times with 10 ms between, so about ten seconds plus the time done itself takes.
// The condition is tried before the first sleep. A timeout returns false, which the caller has to
// check.
bool wait_for(const std::function<bool()> &done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(HomeLock, AHolderKilledOutrightLetsTheNextRunProceed) {
    ReleaseHome home;
    home.build(R::release_12);
    // Beside the drive and not in it: a root /tmp/x gives /tmp/x-first.out, so the conversion does
    // not find the file in its tree.
    const fs::path output =
        home.drive.root().parent_path() / (home.drive.root().filename().string() + "-first.out");
    WaitingRun first(TORVA_CONV12TO13, output, home.drive.root().string());
    // Without this wait the second run could get to the lock first and convert the home.
    ASSERT_TRUE(wait_for([&] { return TempDrive::read(output).ends_with("Continue(Y/N)? "); }));

    const ProgramResult second = home.run(TORVA_CONV12TO13, "Y");
    EXPECT_EQ(second.exit_code, 75) << second.out << second.err;
    EXPECT_TRUE(refusal_naming(second.err, "conv12to13", first.pid()));

    // Returns only after the process has been reaped, when the kernel has already closed its
    // descriptors and dropped the lock.
    first.kill();
    const ProgramResult third = home.run(TORVA_CONV12TO13, "Y");
    EXPECT_EQ(third.exit_code, 0) << third.out << third.err;
    EXPECT_NE(third.out.find("Conversion complete."), std::string::npos) << third.out;
    fs::remove(output);
}

// A stand-in for the BBS in its emulator: sleep under the name dosbox, started with its
// working directory `cwd` and its standard input from `input`.
class FakeEmulator {
public:
    FakeEmulator(const fs::path &cwd, const fs::path &input) {
        char pattern[] = "/tmp/torva-emulator-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) std::abort();
        folder_ = pattern;
        const fs::path program = folder_ / "dosbox";
        // A copy under another file name is needed because the process name comes from the path
        // that is executed, not from the first argument.
        fs::copy_file("/bin/sleep", program);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Both survive exec: the working directory and descriptor 0 on input stay with the
            // process for as long as it sleeps, and they are the traces the programs find.
            if (::chdir(cwd.c_str()) != 0 || std::freopen(input.c_str(), "rb", stdin) == nullptr)
                ::_exit(126);
            ::execl(program.c_str(), "dosbox", "60", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        // Until exec the child still has the test's own name, and a program started too early
        // would see no emulator.
        if (!wait_for([&] { return comm_of(pid_) == "dosbox"; })) ADD_FAILURE() << "no dosbox";
    }
    ~FakeEmulator() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // With an error code remove_all reports a failure instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    pid_t pid() const { return pid_; }

private:
    fs::path folder_; // outside the drive under test

    pid_t pid_ = 0;
};

TEST(BbsRunning, AnEmulatorOnTheDrivesIsNamedAndAskedAbout) {
    struct Case {
        const char *name;
        // Each case leaves one trace only. True gives the home as working directory and /dev/null
        // as input; false gives / and an open USER.LST.
        bool cwd_in_home;
        const char *says; // after "dosbox (process N) "
    };
    const Case cases[] = {
        {"a data file open", false, "has C:\\BBS\\GFILES\\USER.LST open"},
        {"its working directory", true, "has its working directory in C:\\BBS"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseHome home;
        home.build(R::release_12);
        const Tree before = tree_of(home.drive.root());
        const fs::path user_file = home.gfiles() / "USER.LST";
        FakeEmulator emulator(c.cwd_in_home ? home.home() : fs::path("/"),
                              c.cwd_in_home ? fs::path("/dev/null") : user_file);
        const std::string seen =
            "dosbox (process " + std::to_string(emulator.pid()) + ") " + c.says;
        const std::string question =
            seen + ":\nthe BBS may be running, and what it writes during this run would be "
                   "lost.\nGo on anyway(Y/N)? ";

        const ProgramResult check = home.run(tvcheck, "");
        EXPECT_NE(check.out.find("WARN " + seen + ": the BBS may be running"), std::string::npos)
            << check.out;

        // Y answers the conversion's own question and N the one about the emulator, which
        // therefore comes second. Declining is a normal end with code 0.
        const ProgramResult declined = home.run(TORVA_CONV12TO13, "YN");
        EXPECT_EQ(declined.exit_code, 0) << declined.out << declined.err;
        EXPECT_TRUE(declined.out.ends_with(question + "N\nNothing has been changed.\n"))
            << declined.out;
        EXPECT_EQ(differences(tree_of(home.drive.root()), before), "");

        const ProgramResult anyway = home.run(TORVA_CONV12TO13, "YY");
        EXPECT_EQ(anyway.exit_code, 0) << anyway.out << anyway.err;
        EXPECT_NE(anyway.out.find(question + "Y"), std::string::npos) << anyway.out;
        EXPECT_NE(anyway.out.find("Conversion complete."), std::string::npos) << anyway.out;

        // --undo asks before it puts anything back.
        const Tree converted = tree_of(home.drive.root());
        // The emulator is still running, so the undo meets the same question after its own.
        const ProgramResult undo = home.run(TORVA_CONV12TO13, "YN", {"--undo"});
        EXPECT_EQ(undo.exit_code, 0) << undo.out << undo.err;
        EXPECT_TRUE(undo.out.ends_with("N\nNothing has been changed.\n")) << undo.out;
        EXPECT_EQ(differences(tree_of(home.drive.root()), converted), "");
    }
}

TEST(BbsRunning, TheQuestionComesOnceInARunAndNotAtAllWithoutAnEmulator) {
    ReleaseHome home;
    home.build(R::release_12);
    home.cut_short_run("conv12to13", "CONV1213");
    const Tree before = tree_of(home.drive.root());
    {
        // Lives to the end of this block only; the undo below must run without it.
        FakeEmulator emulator(home.home(), "/dev/null");
        // Before the roll-back, then not again before the run's first change.
        const ProgramResult declined = home.run(TORVA_CONV12TO13, "YN");
        EXPECT_EQ(declined.exit_code, 0) << declined.out << declined.err;
        EXPECT_TRUE(declined.out.ends_with("Go on anyway(Y/N)? N\nNothing has been changed.\n"))
            << declined.out;
        EXPECT_EQ(differences(tree_of(home.drive.root()), before), "");

        // The first two keys answer the same questions as in the declined run, where the leftover
        // run was still untouched. The third is for the question that follows the roll-back.
        const ProgramResult run = home.run(TORVA_CONV12TO13, "YYY");
        EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
        std::size_t questions = 0;
        for (auto at = run.out.find("Go on anyway"); at != std::string::npos;
             at = run.out.find("Go on anyway", at + 1))
            ++questions;
        // Counted, since a plain find would pass just as well if the question came twice.
        EXPECT_EQ(questions, 1U) << run.out;
        EXPECT_NE(run.out.find("Conversion complete."), std::string::npos) << run.out;
    }
    // One Y is enough with the emulator gone.
    const ProgramResult undo = home.run(TORVA_CONV12TO13, "Y", {"--undo"});
    EXPECT_EQ(undo.exit_code, 0) << undo.out << undo.err;
    EXPECT_EQ(undo.out.find("Go on anyway"), std::string::npos) << undo.out;
    const ProgramResult check = home.run(tvcheck, "");
    EXPECT_EQ(check.out.find("dosbox"), std::string::npos) << check.out;
}

} // namespace
} // namespace torva::testing
