// How a move of the SysOp's files ends when it cannot go on: a name in the home that is no file
// is passed over as a move that failed, at once, and a signal in the middle of a large copy
// ends the run within a second, rolled back to the tree it started from.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "installation/fault_walk.h"
#include "platform/fault_points.h"
#include "support/non_files.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;


const std::string initialize = "1" + std::string(9, '\r');
const std::string reinitialize = "1y" + std::string(9, '\r');

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}


// A WELCOME.ANS that is a FIFO, /dev/zero or a socket stays in the home, with the failed move
// and the reason under its line; the rest of the initialization goes on and ends with 0. The
// SysOp sees it as an unreadable file is seen, rather than have it passed over unsaid: it was
// put there to be moved.
TEST(MoveOfANameThatIsNoFile, FailsAtOnceAndLeavesItThere) {
    const std::vector<NonFile> kinds = non_files();
    // The refusal adds less than a second to an initialization (which itself takes longer on a
    // loaded machine than on an idle one).
    const auto plain = [] {
        TempDrive drive;
        const auto started = Clock::now();
        (void)run_program(TORVA_TVSETUP, {}, initialize, {"TORVA_DRIVE_C=" + drive.root().string()},
                          [&] { return Clock::now() - started > deadline; });
        return Clock::now() - started;
    }();
    for (const NonFile &kind : kinds) {
        SCOPED_TRACE(kind.kind);
        TempDrive drive;
        const fs::path at = drive.home() / "WELCOME.ANS";
        ASSERT_TRUE(kind.make(at));
        const auto type = fs::symlink_status(at).type();
        const auto started = Clock::now();
        const ProgramResult run =
            run_program(TORVA_TVSETUP, {}, initialize, {"TORVA_DRIVE_C=" + drive.root().string()},
                        [&] { return Clock::now() - started > deadline; });
        const auto took = Clock::now() - started;
        EXPECT_LT(took, plain + prompt) << seconds(took) << " s, " << seconds(plain) << " s plain";
        ::testing::Test::RecordProperty(std::string("seconds_") + kind.kind,
                                        std::to_string(seconds(took)));
        EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
        EXPECT_NE(
            run.out.find("WELCOME.ANS --\u25ba C:\\BBS\\AFILES\\\n\u25a0 Move failed!!\n\u25a0 "
                         "(it is " +
                         std::string(kind.kind) + ", not a file)\n"),
            std::string::npos)
            << run.out;
        EXPECT_EQ(fs::symlink_status(at).type(), type);
        EXPECT_FALSE(fs::exists(fs::symlink_status(drive.home() / "AFILES" / "WELCOME.ANS")));
    }
}

// A run of TVSETUP that gets `signal` once the copy of a large file is under way. Every block
// of the copy waits 40 ms (TORVA_SLOW_BLOCK_MS): the copy would take seconds.
struct SignalledRun {
    int exit_code = -1;
    Clock::duration after_signal{};
    std::string out;
};

SignalledRun signal_during_copy(const TempDrive &drive, const fs::path &copy, int signal) {
    const fs::path out_path = drive.root() / "out", in_path = drive.root() / "in";
    TempDrive::write(in_path, reinitialize);
    const std::string mapping = "TORVA_DRIVE_C=" + drive.root().string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        redirect_standard_files(in_path, out_path, "/dev/null");
        ::putenv(const_cast<char *>(mapping.c_str()));
        ::putenv(const_cast<char *>("TORVA_SLOW_BLOCK_MS=40"));
        ::execl(TORVA_TVSETUP, TORVA_TVSETUP, nullptr);
        ::_exit(127);
    }
    SignalledRun run;
    int status = 0;
    const auto started = Clock::now();
    auto signalled = Clock::time_point{};
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        std::error_code ec;
        if (signalled == Clock::time_point{} && fs::file_size(copy, ec) >= 1024 * 1024 && !ec) {
            ::kill(pid, signal);
            signalled = Clock::now();
        }
        if (Clock::now() - started > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(1000);
    }
    run.after_signal =
        signalled == Clock::time_point{} ? Clock::duration::max() : Clock::now() - signalled;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = TempDrive::read(out_path);
    fs::remove(out_path);
    fs::remove(in_path);
    return run;
}

TEST(MoveInterrupted, ASignalEndsTheCopyWithinASecondAndTheRunIsRolledBack) {
    if (!platform::fault_points_enabled()) GTEST_SKIP() << "slow blocks need the test build";
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(::strsignal(signal));
        TempDrive drive;
        ASSERT_EQ(
            run_program(TORVA_TVSETUP, {}, initialize, {"TORVA_DRIVE_C=" + drive.root().string()})
                .exit_code,
            0);
        // 32 MB: 128 blocks of 40 ms, five seconds of copying.
        std::string big(32 << 20, '\0');
        for (std::size_t i = 0; i < big.size(); i += 4096)
            big[i] = static_cast<char>(i >> 12);
        TempDrive::write(drive.home() / "WELCOME.ANS", big);
        const Tree before = tree_of(drive.root());
        const SignalledRun run =
            signal_during_copy(drive, drive.home() / "AFILES" / "WELCOME.$$$", signal);
        EXPECT_LT(run.after_signal, prompt) << seconds(run.after_signal) << " s";
        ::testing::Test::RecordProperty(std::string("seconds_after_") + ::sigabbrev_np(signal),
                                        std::to_string(seconds(run.after_signal)));
        EXPECT_EQ(run.exit_code, 128 + signal) << run.out;
        EXPECT_NE(run.out.find("Rolled back"), std::string::npos) << run.out;
        EXPECT_EQ(differences(tree_of(drive.root()), before), "");
    }
}

} // namespace
} // namespace torva::testing
