// Every way a program ends, run in a child process on a pseudo-terminal: the serial exit hook
// runs, touches no port and passes control on; the terminal is raw while keys are read and
// back as it was afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "console/console.h"
#include "console/serial_port.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"
#include "platform/port_io.h"

namespace torva::console {
namespace {

int report_fd = -1;

// The oldest exit procedure: it runs only when the hook before it passed control on.
void report_end() {
    const std::string text = "chain:" + std::to_string(platform::port_io_calls().size()) + "\n";
    [[maybe_unused]] auto n = ::write(report_fd, text.data(), text.size());
}

enum class Way { normal, exit_code, failure, sigint, sigterm, sighup, input_end };

struct WayCase {
    const char *name;
    Way way;
    bool on_terminal; // otherwise keys come from an empty pipe
    int exit_code;
};

// The child: console on the given descriptors, hook installed, then the way out.
[[noreturn]] void child(const WayCase &c, int in_fd, int out_fd, int report, int unused_fd) {
    if (unused_fd >= 0) ::close(unused_fd);
    ::dup2(in_fd, STDIN_FILENO);
    ::dup2(out_fd, STDOUT_FILENO);
    report_fd = report;
    platform::exit_proc() = report_end;
    install_serial_exit_hook();
    start_line_console();
    write_line("ready");
    switch (c.way) {
    case Way::normal:
        std::exit(0);
    case Way::exit_code:
        platform::end_program(3);
    case Way::failure:
        platform::fail_file_operation("open", "C:\\NOPE\\NONE.DAT", 2);
    default:
        read_key(); // the parent sends the signal or ends the input
    }
    std::exit(99);
}

class exit_paths : public ::testing::TestWithParam<WayCase> {};

TEST_P(exit_paths, HookRunsAndTerminalIsRestored) {
    const WayCase &c = GetParam();
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    int in_fd = -1, out_fd = -1, master = -1, keys[2] = {-1, -1}, shown_pipe[2] = {-1, -1};
    termios before{};
    if (c.on_terminal) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        in_fd = out_fd = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(in_fd, 0);
        ASSERT_EQ(::tcgetattr(in_fd, &before), 0);
        ASSERT_NE(before.c_lflag & ICANON, 0u);
    } else {
        ASSERT_EQ(::pipe(keys), 0);
        ASSERT_EQ(::pipe(shown_pipe), 0);
        in_fd = keys[0];
        out_fd = shown_pipe[1];
        master = shown_pipe[0];
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) child(c, in_fd, out_fd, report[1], c.on_terminal ? master : keys[1]);
    ::close(report[1]);
    if (!c.on_terminal) ::close(out_fd);
    const bool waits = c.way != Way::normal && c.way != Way::exit_code && c.way != Way::failure;

    // Wait for "ready", draining the terminal's output as it comes.
    std::string shown;
    for (int i = 0; i < 200 && shown.find("ready") == std::string::npos; ++i) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char buffer[256];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
        }
    }
    EXPECT_NE(shown.find("ready"), std::string::npos);
    if (c.on_terminal && waits) {
        termios during{};
        ASSERT_EQ(::tcgetattr(in_fd, &during), 0);
        EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << "raw while the program runs";
    }
    if (c.way == Way::sigint) ::kill(pid, SIGINT);
    if (c.way == Way::sigterm) ::kill(pid, SIGTERM);
    if (c.way == Way::sighup) ::kill(pid, SIGHUP);
    if (c.way == Way::input_end) ::close(keys[1]);

    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (master >= 0) {
            char buffer[256];
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0) [[maybe_unused]]
                auto n = ::read(master, buffer, sizeof buffer);
        }
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        ::usleep(50000);
        if (i == 99) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the program did not end";
        }
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code);
    char text[64] = {};
    const ssize_t n = ::read(report[0], text, sizeof text - 1);
    EXPECT_EQ(std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0), "chain:0\n");
    if (c.on_terminal) {
        termios after{};
        ASSERT_EQ(::tcgetattr(in_fd, &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
    } else {
        if (c.way != Way::input_end) ::close(keys[1]);
    }
    ::close(master);
    ::close(in_fd);
    ::close(report[0]);
}

INSTANTIATE_TEST_SUITE_P(Ways, exit_paths,
                         ::testing::Values(WayCase{"NormalEnd", Way::normal, true, 0},
                                           WayCase{"ExitCode", Way::exit_code, true, 3},
                                           WayCase{"FailureReport", Way::failure, true, 2},
                                           WayCase{"CtrlC", Way::sigint, true, 128 + SIGINT},
                                           WayCase{"Sigterm", Way::sigterm, true, 128 + SIGTERM},
                                           WayCase{"Hangup", Way::sighup, true, 128 + SIGHUP},
                                           WayCase{"InputEnd", Way::input_end, false, 1},
                                           WayCase{"SigtermOnAPipe", Way::sigterm, false,
                                                   128 + SIGTERM}),
                         [](const auto &test_info) { return std::string(test_info.param.name); });

} // namespace
} // namespace torva::console
