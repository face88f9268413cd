// The host terminal under the console: whether standard input and output are terminals, the
// terminal's size, raw key input and its restoration at every end, signals that end or
// suspend the program, and unbuffered byte input and output.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace torva::platform {

bool stdin_is_terminal();
bool stdout_is_terminal();
bool stderr_is_terminal();

// The terminal the console draws on: standard output when it is one; else, when the keys come
// from a terminal, the controlling terminal, so that a run whose output goes to a pipe or a
// file (`TVSETUP | tee install.log`) is still seen and answered there. Opened at the first
// call; false when there is none.
bool open_console_terminal();

struct TerminalSize {
    int columns;
    int rows;
};

// The size of the terminal the console draws on, when it tells one.
std::optional<TerminalSize> terminal_size();

// Puts the terminal on standard input into raw key input: no echo, no line buffering, Enter
// as 13, no flow control; Ctrl+C still interrupts. The mode before is kept for
// restore_terminal. False when standard input is no terminal.
bool enter_raw_input();

// Written to the console's terminal by restore_terminal (colours off, cursor shown); at most 63
// bytes.
void set_restore_sequence(std::string_view sequence);

// Puts the terminal back as it was before enter_raw_input and writes the restore sequence.
// Safe inside a signal handler and safe to call more than once.
void restore_terminal();

// SIGINT, SIGTERM, SIGHUP and SIGQUIT restore the terminal at once and are then reported by
// pending_end_signal, so that the program ends through its exit procedures at the next
// console operation (a second one ends it on the spot). SIGTSTP restores the terminal and
// stops the program; when it goes on, raw input is back and a redraw is requested. A closed
// output pipe does not kill the program in the middle of its work. An unhandled exception
// restores the terminal before the program aborts.
void install_signal_handlers();

// Whether the cursor of a line console stands after text on its line: an end on the spot by a
// second signal then writes a line end first, so the shell's prompt starts a line of its own.
void set_line_open(bool open);
// Whether the cursor of a line console stands on a progress line: a stop erases it first, so
// that the shell's lines do not stand under an old one. Going on, the line console draws it
// anew (take_continue_notice).
void set_progress_line_shown(bool shown);

// The signal that asked the program to end, or 0.
int pending_end_signal();

// True once after the terminal was resized or the program continued after a stop: what the
// terminal shows is then unknown and must be drawn anew.
bool take_redraw_request();

// True once after the program went on after a stop: a line console shows its current line
// again, since the shell has written below it meanwhile.
bool take_continue_notice();

enum class InputStatus { byte, timeout, end, interrupted };

struct InputByte {
    InputStatus status;
    std::uint8_t byte;
};

// The next byte of standard input, waiting at most `timeout_ms` (negative: no limit).
InputByte read_input_byte(int timeout_ms);

// Writes all of `bytes` to where the console's output goes: the terminal it draws on, else
// standard output; a closed pipe swallows them.
void write_output(std::string_view bytes);

// Writes all of `bytes` to the open file `fd`: 0, or the errno of the write that failed (a
// full disk, /dev/full, a closed pipe), for the caller to say.
int write_to(int fd, std::string_view bytes);

} // namespace torva::platform
