// Every way a program ends, run in a child process on a pseudo-terminal: the serial exit hook
// gives the port back and passes control on; the terminal is raw while keys are read and back
// as it was afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "console/console.h"
#include "console/serial_port.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"
#include "platform/port_io.h"

namespace torva::console {
namespace {

int report_fd = -1;

// The port I/O done so far, one word a call: "w3F9=05" writes 05 to port 3F9h.
std::string port_io_done() {
    using Kind = platform::PortIoCall::Kind;
    std::string text;
    for (const auto &call : platform::port_io_calls()) {
        char word[32];
        switch (call.kind) {
        case Kind::fossil:
            std::snprintf(word, sizeof word, "fossil%02X:%X ", call.port_or_function, call.value);
            break;
        case Kind::write:
            std::snprintf(word, sizeof word, "w%X=%02X ", call.port_or_function, call.value);
            break;
        case Kind::read:
            std::snprintf(word, sizeof word, "r%X=%02X ", call.port_or_function, call.value);
            break;
        case Kind::disable_interrupts:
            std::snprintf(word, sizeof word, "cli ");
            break;
        case Kind::enable_interrupts:
            std::snprintf(word, sizeof word, "sti ");
            break;
        case Kind::set_vector:
            std::snprintf(word, sizeof word, "v%02X=%04X:%04X ", call.port_or_function,
                          call.handler.segment, call.handler.offset);
            break;
        }
        text += word;
    }
    return text;
}

// A port driven on the UART at COM1, as the port-opening code leaves it.
void take_over_com1() {
    serial_port = {};
    serial_port.uart_active = true;
    serial_port.first_register_port = 0x3F9;
    serial_port.first_register_value = 0x00;
    serial_port.second_register_port = 0x3FC;
    serial_port.second_register_value = 0x03;
    serial_port.interrupt_mask_bit = 0x10;
    serial_port.saved_interrupt_mask = 0xB8;
    serial_port.interrupt_vector = 0x0C;
    serial_port.saved_vector = {0xF000, 0xFF53};
    platform::set_port_value(platform::pic_mask_port, 0xA5);
}

// What the release of take_over_com1's port does.
const std::string com1_released = "w3F9=00 w3FC=03 cli r21=A5 w21=B5 sti v0C=F000:FF53 ";

// The oldest exit procedure: it runs only when the hook before it passed control on, and
// reports what the hook did to the port.
void report_end() {
    const std::string text = "chain:" + port_io_done() + "\n";
    [[maybe_unused]] auto n = ::write(report_fd, text.data(), text.size());
}

enum class Way {
    normal,
    exit_code,
    failure,
    sigint,
    sigterm,
    sighup,
    sigquit,
    input_end,
    terminate
};

struct WayCase {
    const char *name;
    Way way;
    bool on_terminal; // otherwise keys come from an empty pipe
    int exit_code;    // or, for an end by a signal, its number
};

// The child: console on the given descriptors, hook installed, then the way out.
[[noreturn]] void child(const WayCase &c, int in_fd, int out_fd, int report, int unused_fd) {
    if (unused_fd >= 0) ::close(unused_fd);
    ::dup2(in_fd, STDIN_FILENO);
    ::dup2(out_fd, STDOUT_FILENO);
    report_fd = report;
    platform::exit_proc() = report_end;
    install_serial_exit_hook();
    take_over_com1();
    platform::clear_port_io_calls();
    start_line_console();
    write_line("ready");
    switch (c.way) {
    case Way::normal:
        std::exit(0);
    case Way::exit_code:
        platform::end_program(3);
    case Way::failure:
        platform::fail_file_operation("open", "C:\\NOPE\\NONE.DAT", 2);
    case Way::terminate: {
        read_key(); // the parent's key: the terminal is raw by then
        // The runtime's own message on the way out is no concern of the test.
        const int null_fd = ::open("/dev/null", O_WRONLY);
        ::dup2(null_fd, STDERR_FILENO);
        std::terminate();
    }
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
    if (c.way == Way::sigquit) ::kill(pid, SIGQUIT);
    if (c.way == Way::terminate) {
        EXPECT_EQ(::write(master, "x", 1), 1);
    }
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
    char text[256] = {};
    const ssize_t n = ::read(report[0], text, sizeof text - 1);
    const std::string reported(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    if (c.way == Way::terminate) {
        // No exit procedure can run after an abort; the terminal is still put back.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), c.exit_code);
        EXPECT_EQ(reported, "");
    } else {
        ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.exit_code);
        EXPECT_EQ(reported, "chain:" + com1_released + "\n");
    }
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

INSTANTIATE_TEST_SUITE_P(
    Ways, exit_paths,
    ::testing::Values(WayCase{"NormalEnd", Way::normal, true, 0},
                      WayCase{"ExitCode", Way::exit_code, true, 3},
                      WayCase{"FailureReport", Way::failure, true, 2},
                      WayCase{"CtrlC", Way::sigint, true, 128 + SIGINT},
                      WayCase{"Sigterm", Way::sigterm, true, 128 + SIGTERM},
                      WayCase{"Hangup", Way::sighup, true, 128 + SIGHUP},
                      WayCase{"CtrlBackslash", Way::sigquit, true, 128 + SIGQUIT},
                      WayCase{"UnhandledException", Way::terminate, true, SIGABRT},
                      WayCase{"InputEnd", Way::input_end, false, 1},
                      WayCase{"SigtermOnAPipe", Way::sigterm, false, 128 + SIGTERM}),
    [](const auto &test_info) { return std::string(test_info.param.name); });

} // namespace
} // namespace torva::console
