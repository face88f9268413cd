// How the line console leaves the terminal at every end: the cursor at the start of a line of
// its own, so that the shell's prompt never follows a question on its row, and no empty line
// when the output already ended its line. Run in a child on a pseudo-terminal whose output is
// passed on unchanged, so every byte the program wrote is seen as it was written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

#include "console/console.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"

namespace torva::console {
namespace {

enum class End { normal, signal, second_signal, failure, input_end };

struct LineEndCase {
    const char *name;
    const char *written; // before the end; the program waits for a key after it
    End end;
    int signal_number;
    std::string tail; // the last bytes the terminal receives
};

void PrintTo(const LineEndCase &c, std::ostream *os) {
    *os << c.name;
}

[[noreturn]] void child(const LineEndCase &c, int terminal, int keys) {
    ::dup2(keys >= 0 ? keys : terminal, STDIN_FILENO);
    ::dup2(terminal, STDOUT_FILENO);
    ::dup2(terminal, STDERR_FILENO);
    start_line_console();
    write(c.written);
    switch (c.end) {
    case End::normal:
        std::exit(0);
    case End::failure:
        platform::fail_file_operation("open", "C:\\NOPE\\NONE.DAT", 2);
    case End::second_signal:
        // Long work without a console operation: only a second signal can end it.
        for (int i = 0; i < 100; ++i)
            ::usleep(50000);
        std::exit(99);
    default:
        read_key();
        std::exit(99);
    }
}

class line_console_end : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(line_console_end, LeavesTheCursorAtTheStartOfAFreshLine) {
    const LineEndCase &c = GetParam();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    termios mode{};
    ASSERT_EQ(::tcgetattr(terminal, &mode), 0);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &mode), 0);
    int keys[2] = {-1, -1};
    if (c.end == End::input_end) {
        ASSERT_EQ(::pipe(keys), 0);
    }

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(master);
        if (keys[1] >= 0) ::close(keys[1]);
        child(c, terminal, keys[0]);
    }
    if (keys[0] >= 0) ::close(keys[0]);

    std::string shown;
    const auto read_some = [&](int ms) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return;
        char buffer[512];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
    };
    for (int i = 0; i < 200 && shown.find(c.written) == std::string::npos; ++i)
        read_some(25);
    ASSERT_NE(shown.find(c.written), std::string::npos) << shown;
    if (c.end == End::signal) ::kill(pid, c.signal_number);
    if (c.end == End::second_signal) {
        ::kill(pid, c.signal_number);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(pid, c.signal_number);
    }
    if (c.end == End::input_end) ::close(keys[1]);

    int status = 0;
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        read_some(25);
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program did not end";
    }
    read_some(50);
    ::close(terminal);
    ::close(master);

    ASSERT_GE(shown.size(), c.tail.size()) << shown;
    EXPECT_EQ(shown.substr(shown.size() - c.tail.size()), c.tail) << shown;
    // Never an empty line of the program's own at the end.
    EXPECT_NE(shown.substr(shown.size() >= 4 ? shown.size() - 4 : 0), "\r\n\r\n") << shown;
}

const std::string prompt = "Continue(Y/N)? ";

INSTANTIATE_TEST_SUITE_P(
    Ends, line_console_end,
    ::testing::Values(
        LineEndCase{"NormalEndAfterAQuestion", "Continue(Y/N)? ", End::normal, 0, prompt + "\r\n"},
        LineEndCase{"NormalEndAtColumnOne", "Done\r\n", End::normal, 0, "Done\r\n"},
        LineEndCase{"CtrlC", "Continue(Y/N)? ", End::signal, SIGINT, prompt + "\r\n"},
        LineEndCase{"Sigterm", "Continue(Y/N)? ", End::signal, SIGTERM, prompt + "\r\n"},
        LineEndCase{"Hangup", "Continue(Y/N)? ", End::signal, SIGHUP, prompt + "\r\n"},
        LineEndCase{"CtrlBackslash", "Continue(Y/N)? ", End::signal, SIGQUIT, prompt + "\r\n"},
        LineEndCase{"SignalAtColumnOne", "Done\r\n", End::signal, SIGINT, "Done\r\n"},
        LineEndCase{"SecondSignalEndsOnTheSpot", "Working ", End::second_signal, SIGTERM,
                    "Working \r\n"},
        LineEndCase{"FailureReport", "Node: ", End::failure, 0, ".\r\n"},
        // Keys from a pipe that runs out: the message on a line of its own, not after the
        // question.
        LineEndCase{"InputEndsAtAQuestion", "Continue(Y/N)? ", End::input_end, 0,
                    prompt +
                        "\r\ntorva_console_tests: the input ended while a key was awaited\r\n"},
        LineEndCase{"InputEndsAtColumnOne", "Done\r\n", End::input_end, 0,
                    "Done\r\ntorva_console_tests: the input ended while a key was awaited\r\n"}),
    [](const auto &test_info) { return std::string(test_info.param.name); });

} // namespace
} // namespace torva::console
