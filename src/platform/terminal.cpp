/*
 * Switches the terminal on standard input between its saved mode and raw key input, and moves
 * bytes to and from it without stdio. Signal handlers and ordinary code share the file-level
 * flags: a handler records what happened, and the take_ and pending_ functions let the main flow
 * pick it up later. Ending, stopping and an unhandled exception all go through restore_terminal,
 * which relies on the mode that enter_raw_input saved. Console output goes to terminal_fd, which
 * open_console_terminal may move from standard output to /dev/tty, so that call belongs before the
 * first output.
 */
#include "platform/terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace torva::platform {
namespace {

// Standard output, or the controlling terminal opened for the console.
int terminal_fd = STDOUT_FILENO;
// Holds a real mode only once enter_raw_input has filled it; raw_active guards its use in
// restore_terminal.
termios saved_mode{};
volatile sig_atomic_t raw_active = 0;
char restore_sequence[64] = {};
volatile sig_atomic_t restore_sequence_length = 0;
volatile sig_atomic_t end_signal = 0;
volatile sig_atomic_t redraw_requested = 0;
volatile sig_atomic_t line_open = 0;
volatile sig_atomic_t progress_line_shown = 0;
volatile sig_atomic_t continued = 0;

// Bytes from input_start up to input_end are read but not yet handed out; equal indexes mean the
// buffer is empty.
unsigned char input_buffer[512];
std::size_t input_start = 0;
std::size_t input_end = 0;

// 0, or the errno of a write that failed: for the terminal a closed pipe or terminal, where
// the text has nowhere to go.
int write_all(int fd, const char *data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // Interrupted before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                // A non-blocking descriptor is full: wait up to 100 ms for room instead of
                // spinning, then try again.
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            return errno;
        }
        // No progress and no errno: reported as a full disk, since trying again could loop for
        // ever.
        if (n == 0) return ENOSPC;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

void apply_raw_mode() {
    termios raw = saved_mode;
    // ISIG stays set, so Ctrl+C and Ctrl+Z still arrive as signals. With ICRNL cleared below,
    // Enter stays 13 instead of becoming 10.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void on_end_signal(int signal_number) {
    // The interrupted code may be about to look at errno, which the calls in here can change.
    const int saved_errno = errno;
    restore_terminal();
    if (end_signal != 0) {
        // Asked twice: end now.
        if (line_open != 0) write_all(terminal_fd, "\r\n", 2);
        // The signal is blocked while its own handler runs, so the raised one stays pending and
        // ends the program by the default action when this handler returns.
        std::signal(signal_number, SIG_DFL);
        ::raise(signal_number);
    }
    end_signal = signal_number;
    errno = saved_errno;
}

void on_stop(int) {
    const int saved_errno = errno;
    // Taken before restore_terminal, which clears raw_active.
    const bool was_raw = raw_active != 0;
    if (progress_line_shown != 0) write_all(terminal_fd, "\r\x1b[K", 4);
    restore_terminal();
    // The stop itself is the default action. SIGTSTP is blocked while this handler runs: left
    // blocked, the raised one would wait for the return and call the handler again, for ever.
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGTSTP, &action, nullptr);
    sigset_t stop_signal;
    sigemptyset(&stop_signal);
    sigaddset(&stop_signal, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop_signal, nullptr);
    // Stopped here; in a process group that no shell controls the stop is discarded and the
    // program simply goes on.
    ::raise(SIGTSTP);
    // Going on after the stop. Back in the handler's mask first, so that a second Ctrl+Z
    // cannot come between the re-install and the return.
    ::sigprocmask(SIG_BLOCK, &stop_signal, nullptr);
    action.sa_handler = on_stop;
    ::sigaction(SIGTSTP, &action, nullptr);
    if (was_raw) {
        apply_raw_mode();
        raw_active = 1;
    }
    redraw_requested = 1;
    errno = saved_errno;
}

void on_redraw(int) {
    redraw_requested = 1;
}

void on_continue(int) {
    redraw_requested = 1;
    continued = 1;
}

std::terminate_handler previous_terminate = nullptr;

// The last guard: a program that dies of an unhandled exception leaves the terminal usable.
[[noreturn]] void on_terminate() {
    restore_terminal();
    // A previous handler is not expected to return; abort covers the case where none was set.
    if (previous_terminate != nullptr) previous_terminate();
    std::abort();
}

} // namespace

bool stdin_is_terminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool stdout_is_terminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

bool stderr_is_terminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

bool open_console_terminal() {
    // The static initialiser runs once, so later calls repeat the first answer and /dev/tty is
    // opened at most once. It stays open, as terminal_fd needs it.
    static const bool on_terminal = [] {
        if (stdout_is_terminal()) return true;
        if (!stdin_is_terminal()) return false;
        const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return false;
        if (::isatty(fd) != 1) {
            ::close(fd);
            return false;
        }
        terminal_fd = fd;
        return true;
    }();
    return on_terminal;
}

std::optional<TerminalSize> terminal_size() {
    winsize size{};
    if (::ioctl(terminal_fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return std::nullopt;
    return TerminalSize{size.ws_col, size.ws_row};
}

bool enter_raw_input() {
    if (!stdin_is_terminal()) return false;
    // A repeated call must not save the raw mode as the one to restore.
    if (raw_active == 0) {
        if (::tcgetattr(STDIN_FILENO, &saved_mode) != 0) return false;
    }
    apply_raw_mode();
    raw_active = 1;
    return true;
}

void set_restore_sequence(std::string_view sequence) {
    // A longer sequence is cut at 63 bytes; the stored length, not a terminator, marks its end.
    const std::size_t n = std::min(sequence.size(), sizeof restore_sequence - 1);
    std::memcpy(restore_sequence, sequence.data(), n);
    restore_sequence_length = static_cast<sig_atomic_t>(n);
}

void restore_terminal() {
    if (raw_active != 0) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
        raw_active = 0;
    }
    if (restore_sequence_length > 0)
        write_all(terminal_fd, restore_sequence, static_cast<std::size_t>(restore_sequence_length));
}

void install_signal_handlers() {
    // No SA_RESTART among the flags, so a signal also wakes a blocked read or write with EINTR.
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_end_signal;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        ::sigaction(s, &action, nullptr);
    action.sa_handler = on_stop;
    ::sigaction(SIGTSTP, &action, nullptr);
    action.sa_handler = on_redraw;
    ::sigaction(SIGWINCH, &action, nullptr);
    action.sa_handler = on_continue;
    ::sigaction(SIGCONT, &action, nullptr);
    // With SIGPIPE ignored, writing to a closed pipe fails with EPIPE, which write_all returns.
    action.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &action, nullptr);
    // Without the check, a second installation would make on_terminate its own predecessor and it
    // would call itself endlessly.
    if (std::get_terminate() != on_terminate) previous_terminate = std::set_terminate(on_terminate);
}

void set_progress_line_shown(bool shown) {
    progress_line_shown = shown ? 1 : 0;
}

void set_line_open(bool open) {
    line_open = open ? 1 : 0;
}

int pending_end_signal() {
    return end_signal;
}

bool take_redraw_request() {
    if (redraw_requested == 0) return false;
    redraw_requested = 0;
    return true;
}

bool take_continue_notice() {
    if (continued == 0) return false;
    continued = 0;
    return true;
}

InputByte read_input_byte(int timeout_ms) {
    // Buffered bytes come first, without waiting. If one read brings the three bytes of an arrow
    // key, ESC [ A, this call returns ESC and the next two return [ and A from the buffer.
    if (input_start < input_end) return {InputStatus::byte, input_buffer[input_start++]};
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeout_ms);
    // An interrupted wait is reported rather than resumed, so the caller can look at the signal
    // flags.
    if (ready < 0) return {errno == EINTR ? InputStatus::interrupted : InputStatus::end, 0};
    if (ready == 0) return {InputStatus::timeout, 0};
    const ssize_t n = ::read(STDIN_FILENO, input_buffer, sizeof input_buffer);
    if (n < 0)
        return {errno == EINTR || errno == EAGAIN ? InputStatus::interrupted : InputStatus::end, 0};
    if (n == 0) return {InputStatus::end, 0};
    input_start = 1;
    input_end = static_cast<std::size_t>(n);
    return {InputStatus::byte, input_buffer[0]};
}

void write_output(std::string_view bytes) {
    write_all(terminal_fd, bytes.data(), bytes.size());
}

int write_to(int fd, std::string_view bytes) {
    return write_all(fd, bytes.data(), bytes.size());
}

} // namespace torva::platform
