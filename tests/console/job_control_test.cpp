// The demo program as the foreground job of a shell on a pseudo-terminal: Ctrl+Z stops it with
// the terminal given back, going on draws the screen again and reads keys, and a resize is
// drawn at once while "Proceed? " waits for a key that ignores everything else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The demo in a session of its own with the pseudo-terminal as controlling terminal, in a
// process group of its own that is the terminal's foreground, with a parent in the session
// that waits for it, as a shell does: only such a group can be stopped from the terminal.
class DemoJob {
public:
    // `mode`: the demo's TORVA_DEMO, none for the screen console.
    explicit DemoJob(const char *mode = nullptr) : mode_(mode) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const std::string slave_name = ::ptsname(master_);
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        ::ioctl(master_, TIOCSWINSZ, &size);
        int report[2];
        if (::pipe(report) != 0) return;
        shell_ = ::fork();
        if (shell_ == 0) run_shell(slave_name, report[1]);
        ::close(report[1]);
        pid_t pid = -1;
        if (::read(report[0], &pid, sizeof pid) == static_cast<ssize_t>(sizeof pid)) program_ = pid;
        ::close(report[0]);
        slave_ = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    }

    // The program is ended by its shell, the one process that knows whether it has been reaped:
    // its number may belong to another process once it has. The shell is ours until waited for.
    ~DemoJob() {
        if (shell_ > 0 && !ended_) {
            ::kill(shell_, SIGTERM);
            int status = 0;
            ::waitpid(shell_, &status, 0);
        }
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    DemoJob(const DemoJob &) = delete;
    DemoJob &operator=(const DemoJob &) = delete;

    bool started() const { return master_ >= 0 && slave_ >= 0 && program_ > 0; }
    pid_t program() const { return program_; }

    // Everything the program wrote to the terminal so far.
    const std::string &shown() const { return shown_; }

    // Reads the terminal until `text` shows after position `from` of shown(); bounded.
    bool wait_for(const std::string &text, std::size_t from, int limit_ms = 5000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
        while (shown_.find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until) return false;
            drain(20);
        }
        return true;
    }

    // Reads what comes within `ms`.
    void drain(int ms) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return;
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) shown_.append(buffer, static_cast<std::size_t>(n));
    }

    void type(const std::string &keys) {
        ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    void resize(int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ::ioctl(master_, TIOCSWINSZ, &size);
    }

    // The program's scheduling state as /proc shows it: 'T' stopped, 'R' running, 'S' asleep.
    char state() const {
        std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto paren = text.rfind(')');
        return paren != std::string::npos && paren + 2 < text.size() ? text[paren + 2] : '?';
    }

    // Processor time used so far, in clock ticks, and the times it gave up the processor of its
    // own accord: each wake-up from a wait for a key is one of those.
    struct Activity {
        long ticks = -1;
        long wakeups = -1;
    };
    Activity activity() const {
        Activity now;
        std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto paren = text.rfind(')');
        if (paren == std::string::npos) return now;
        // After the name come state (field 3) and on to utime and stime (fields 14 and 15).
        std::istringstream fields(text.substr(paren + 2));
        std::string skipped;
        for (int field = 3; field < 14; ++field)
            fields >> skipped;
        long user = 0;
        long system = 0;
        if (fields >> user >> system) now.ticks = user + system;
        std::ifstream status("/proc/" + std::to_string(program_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                now.wakeups = std::stol(line.substr(line.find(':') + 1));
        return now;
    }

    bool wait_for_state(char wanted, int limit_ms = 3000) {
        for (int waited = 0; waited < limit_ms; waited += 20) {
            if (state() == wanted) return true;
            drain(20);
        }
        return false;
    }

    termios terminal_mode() const {
        termios mode{};
        ::tcgetattr(slave_, &mode);
        return mode;
    }

    // The program's exit code, as its shell reports it; -1 when it did not end in time.
    int exit_code(int limit_ms = 5000) {
        for (int waited = 0; waited < limit_ms; waited += 20) {
            int status = 0;
            if (::waitpid(shell_, &status, WNOHANG) == shell_) {
                ended_ = true;
                program_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            drain(20);
        }
        return -1;
    }

private:
    [[noreturn]] void run_shell(const std::string &slave_name, int report) {
        ::close(master_);
        ::setsid();
        const int slave = ::open(slave_name.c_str(), O_RDWR);
        if (slave < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0) ::_exit(120);
        // SIGTERM from the test asks for the program's end; SIGCHLD says it may have come. Both
        // are taken in turn below, so the program is never signalled after it has been reaped.
        sigset_t awaited, before;
        ::sigemptyset(&awaited);
        ::sigaddset(&awaited, SIGTERM);
        ::sigaddset(&awaited, SIGCHLD);
        ::sigprocmask(SIG_BLOCK, &awaited, &before);
        const pid_t program = ::fork();
        if (program == 0) {
            ::sigprocmask(SIG_SETMASK, &before, nullptr);
            ::setpgid(0, 0);
            ::signal(SIGTTOU, SIG_IGN);
            ::tcsetpgrp(slave, ::getpid());
            ::signal(SIGTTOU, SIG_DFL);
            const pid_t self = ::getpid();
            [[maybe_unused]] auto n = ::write(report, &self, sizeof self);
            ::close(report);
            ::dup2(slave, STDIN_FILENO);
            ::dup2(slave, STDOUT_FILENO);
            ::dup2(slave, STDERR_FILENO);
            ::close(slave);
            if (mode_ != nullptr)
                ::setenv("TORVA_DEMO", mode_, 1);
            else
                ::unsetenv("TORVA_DEMO");
            // A colour terminal, whatever the test runs under (CI has none).
            ::setenv("TERM", "xterm", 1);
            ::execl(TORVA_CONSOLE_DEMO, TORVA_CONSOLE_DEMO, static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(report);
        if (program < 0) ::_exit(121);
        ::setpgid(program, program);
        int status = 0;
        // Only the end counts; a stop is the test's to see.
        while (::waitpid(program, &status, WNOHANG) != program) {
            int signal_number = 0;
            if (::sigwait(&awaited, &signal_number) == 0 && signal_number == SIGTERM)
                ::kill(program, SIGKILL);
        }
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status));
    }

    const char *mode_ = nullptr;
    int master_ = -1;
    int slave_ = -1;
    pid_t shell_ = -1;
    pid_t program_ = -1;
    bool ended_ = false;
    std::string shown_;
};

// Brings the demo to "Proceed? ", which ignores every key but Y and N.
void to_the_question(DemoJob &job) {
    ASSERT_TRUE(job.started());
    ASSERT_TRUE(job.wait_for("GFILES pathname:", 0)) << job.shown();
    job.type("\r");
    ASSERT_TRUE(job.wait_for("MSGS pathname:", 0)) << job.shown();
    job.type("\r");
    ASSERT_TRUE(job.wait_for("Proceed?", 0)) << job.shown();
    job.drain(100);
}

TEST(JobControl, CtrlZStopsWithTheTerminalGivenBackAndGoingOnRedraws) {
    DemoJob job;
    to_the_question(job);
    ASSERT_EQ(job.terminal_mode().c_lflag & (ICANON | ECHO), 0u);

    const std::size_t asked = job.shown().size();
    job.type("\x1a"); // Ctrl+Z
    ASSERT_TRUE(job.wait_for_state('T')) << "state " << job.state();
    const termios stopped = job.terminal_mode();
    EXPECT_NE(stopped.c_lflag & ICANON, 0u) << "line input back for the shell";
    EXPECT_NE(stopped.c_lflag & ECHO, 0u);
    EXPECT_TRUE(job.wait_for("\x1b[0m\x1b[?25h", asked)) << "colours off, cursor on";

    const std::size_t before = job.shown().size();
    ASSERT_EQ(::kill(job.program(), SIGCONT), 0);
    // The whole screen again, without a key: the terminal may have been used meanwhile.
    EXPECT_TRUE(job.wait_for("\x1b[2J", before)) << job.shown().substr(before);
    EXPECT_TRUE(job.wait_for("Proceed?", before)) << job.shown().substr(before);
    EXPECT_TRUE(job.wait_for("Result: [C:\\BBS\\GFILES]", before));
    ASSERT_TRUE(job.wait_for_state('S')) << "state " << job.state();
    // Waiting for a key without spinning: a few wake-ups a second to look at signals, no more,
    // and next to no processor time. A 10 ms poll would wake some 50 times here.
    const DemoJob::Activity asleep = job.activity();
    const auto watched = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < watched)
        job.drain(20);
    const DemoJob::Activity later = job.activity();
    ASSERT_GE(asleep.ticks, 0);
    ASSERT_GE(asleep.wakeups, 0);
    EXPECT_LE(later.ticks - asleep.ticks, 2) << "processor time while waiting for a key";
    EXPECT_LT(later.wakeups - asleep.wakeups, 20) << "wake-ups while waiting for a key";
    EXPECT_EQ(job.terminal_mode().c_lflag & (ICANON | ECHO), 0u) << "raw again";

    // Keys are read on: a second stop and continue work the same, then the answer.
    job.type("\x1a");
    ASSERT_TRUE(job.wait_for_state('T')) << "state " << job.state();
    ASSERT_EQ(::kill(job.program(), SIGCONT), 0);
    EXPECT_TRUE(job.wait_for_state('S'));
    const std::size_t answered = job.shown().size();
    job.type("y");
    EXPECT_TRUE(job.wait_for("Yes", answered)) << job.shown().substr(answered);
    EXPECT_EQ(job.exit_code(), 0);
}

TEST(JobControl, AResizeIsDrawnWhileAKeyIsAwaited) {
    DemoJob job;
    to_the_question(job);
    const std::size_t before = job.shown().size();
    job.resize(100, 30);
    EXPECT_TRUE(job.wait_for("\x1b[2J", before)) << job.shown().substr(before);
    EXPECT_TRUE(job.wait_for("Proceed?", before)) << job.shown().substr(before);
    EXPECT_TRUE(job.wait_for("Creating Torva data files", before));
    // An ignored key draws nothing more, and the question still takes its answer.
    const std::size_t ignored = job.shown().size();
    job.type("x");
    job.drain(200);
    EXPECT_EQ(job.shown().find("\x1b[2J", ignored), std::string::npos);
    job.type("n");
    EXPECT_TRUE(job.wait_for("No", ignored));
    EXPECT_EQ(job.exit_code(), 1);
}

// The line console: after a stop and a continue the current line is shown again on a line of
// its own, the question and what was typed so far, and typing goes on where it was. (The
// terminal turns the line end into CR CR LF; blanks after the text are not sent again.)
TEST(JobControl, TheLineConsoleShowsTheCurrentLineAgainAfterAStop) {
    DemoJob job("line");
    ASSERT_TRUE(job.started());
    ASSERT_TRUE(job.wait_for("Continue(Y/N)? ", 0)) << job.shown();
    job.drain(100);

    // At the question, nothing typed yet.
    job.type("\x1a");
    ASSERT_TRUE(job.wait_for_state('T')) << "state " << job.state();
    std::size_t before = job.shown().size();
    ASSERT_EQ(::kill(job.program(), SIGCONT), 0);
    EXPECT_TRUE(job.wait_for("\nContinue(Y/N)?\r\x1b[15C", before)) << job.shown().substr(before);
    EXPECT_TRUE(job.wait_for_state('S'));

    job.type("y");
    ASSERT_TRUE(job.wait_for("Enter Node# You Wish To Use", before)) << job.shown();
    job.type("7");
    ASSERT_TRUE(job.wait_for("7", job.shown().find("Enter Node#"))) << job.shown();
    job.drain(100);

    // In the middle of a typed line.
    job.type("\x1a");
    ASSERT_TRUE(job.wait_for_state('T')) << "state " << job.state();
    before = job.shown().size();
    ASSERT_EQ(::kill(job.program(), SIGCONT), 0);
    EXPECT_TRUE(job.wait_for("\n7\r\x1b[1C", before)) << job.shown().substr(before);
    EXPECT_TRUE(job.wait_for_state('S'));
    job.type("3\r");
    EXPECT_TRUE(job.wait_for("Node: [73]", before)) << job.shown().substr(before);
    EXPECT_EQ(job.exit_code(), 0);
}

// A stop in the middle of a step takes its progress line off the terminal first, so that the
// shell's lines do not stand under an old one; going on, the current line comes again on a line
// of its own with the progress line below it, and the end of the step leaves neither behind.
TEST(JobControl, AStopDuringAStepTakesItsProgressLineAlongAndGoingOnDrawsItAgain) {
    DemoJob job("progress");
    ASSERT_TRUE(job.started());
    ASSERT_TRUE(job.wait_for("records", 0)) << job.shown();
    job.type("\x1a");
    ASSERT_TRUE(job.wait_for_state('T')) << "state " << job.state();
    job.drain(100);
    const std::string stopped = job.shown();
    const auto last_drawn = stopped.rfind("records");
    ASSERT_NE(last_drawn, std::string::npos);
    EXPECT_NE(stopped.find("\r\x1b[K", last_drawn), std::string::npos)
        << "the progress line is erased before the terminal is given back: "
        << stopped.substr(last_drawn);

    const std::size_t before = job.shown().size();
    ASSERT_EQ(::kill(job.program(), SIGCONT), 0);
    ASSERT_TRUE(job.wait_for("\nConverting USER.LST", before)) << job.shown().substr(before);
    const auto again = job.shown().find("\nConverting USER.LST", before);
    EXPECT_TRUE(job.wait_for("records", again)) << job.shown().substr(before);
    EXPECT_EQ(job.exit_code(), 0);
    const std::string end = job.shown().substr(again);
    // The step's end erases the line below and goes back up to the current line's end.
    EXPECT_NE(end.find("\r\x1b[K\x1b[A\x1b[20Cdone"), std::string::npos) << end;
}

} // namespace
