/*
 * Talks to the operator over standard input and output, reading keys straight from the descriptor
 * so that no input waits in a stdio buffer between read_key and read_line. start_line_console has
 * to come first: it saves the terminal's settings, which the exit and signal handlers then put
 * back. Whether settings were saved also steers the reading: without them, input is read with no
 * change of mode and typed lines are echoed.
 */
#include "convert/line_console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

#include "platform/exit_chain.h"

namespace torva::convert::line_console {
namespace {

bool terminal_saved = false;
termios saved_terminal{};
platform::ExitProc previous_exit = nullptr;

void restore_terminal() {
    if (terminal_saved) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
}

void restore_at_exit() {
    restore_terminal();
    platform::exit_proc() = previous_exit;
}

void restore_on_signal(int signal_number) {
    restore_terminal();
    // The default action goes back in before the raise, so the signal ends the process in its
    // usual way instead of calling this handler again.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

[[noreturn]] void input_ended() {
    std::fflush(stdout);
    std::fprintf(stderr, "input ended while waiting for an answer\n");
    platform::end_program(1);
}

int next_byte() {
    // Unsigned, so that a byte 0xFF comes back as 255 and is not taken for EOF.
    unsigned char byte = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 1) return byte;
        if (got == 0) return EOF;
        if (errno != EINTR) return EOF;
    }
}

} // namespace

void start_line_console() {
    if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved_terminal) == 0) {
        terminal_saved = true;
        previous_exit = platform::exit_proc();
        platform::exit_proc() = restore_at_exit;
        std::signal(SIGINT, restore_on_signal);
        std::signal(SIGTERM, restore_on_signal);
        std::signal(SIGHUP, restore_on_signal);
    }
}

void write(std::string_view text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void write_line(std::string_view text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

char read_key() {
    std::fflush(stdout);
    if (terminal_saved) {
        termios raw = saved_terminal;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    const int byte = next_byte();
    // Stands before the test for the end of input, because input_ended does not return.
    restore_terminal();
    if (byte == EOF) input_ended();
    return static_cast<char>(byte);
}

std::string read_line(std::size_t max_length) {
    std::fflush(stdout);
    std::string line;
    // Tells an empty line from no input: "\n" gives an empty text, while "abc" without a line end
    // still gives "abc".
    bool any = false;
    for (;;) {
        const int byte = next_byte();
        if (byte == EOF) {
            if (!any) input_ended();
            break;
        }
        any = true;
        if (byte == '\n') break;
        // Characters over the limit are read and dropped up to the line end, so that they do not
        // turn up in the next answer.
        if (line.size() < max_length) line.push_back(static_cast<char>(byte));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!terminal_saved) write_line(line);
    return line;
}

} // namespace torva::convert::line_console
