// The outputs of the console, each a small value with the functions that feed it: the screen
// drawn on a terminal, the screen as a plain-text transcript, and the line console on a
// terminal and on a pipe. The screen outputs follow the screen model; the line consoles keep
// their own line. Each function appends to `out` the bytes its output sends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "console/screen.h"
#include "platform/terminal_screen.h"

namespace torva::console {

// `text` in lines of at most `width` characters, broken at blanks, each ended by `line_end` but
// the last: a message the terminal shows without cutting a word at its last column.
std::string broken_between_words(std::string_view text, std::size_t width,
                                 std::string_view line_end);

// The screen model alone: what a test looks at.
struct ScreenOnly {};

// The screen drawn on the terminal; only what changed is sent.
struct TerminalScreen {
    platform::TerminalPicture picture;
    int pending_scroll = 0; // times the whole-width window scrolled since the last drawing
    // The terminal became smaller than the screen: nothing is drawn until it is large again.
    bool waiting_for_size = false;
    // The progress line, drawn over the screen from `progress_column` of `progress_row` (screen
    // places) but no part of it: empty when none is shown.
    std::string progress;
    int progress_column = 1;
    int progress_row = 1;
};

// The screen as plain text: each row as it scrolls out of the window or is cleared while it
// holds text, and the rows still shown at the end.
struct Transcript {
    // Rows outside the window already written out (as the text written), so that a banner row
    // stands at the top of the transcript, once.
    std::array<std::string, platform::pc_screen_rows> shown_rows;
};

// The cursor of a line console: it has no screen, but counts columns and rows as one would.
struct LineCursor {
    int column = 1;
    int row = 1;
};

// The line console on a terminal: text goes out as it is written, in the terminal's charset.
struct TerminalLine {
    std::string line; // what the cursor's row shows
    LineCursor cursor;
    bool progress_shown = false;
    bool progress_below = false; // the progress line took a line below the cursor's
};

// The line console on a pipe or file: whole lines, and the question a key is awaited for.
struct PipeLine {
    std::string line;
    std::size_t written = 0; // the part of `line` already written out
    LineCursor cursor;
    // A record kept besides the screen: no reader waits for the question, so each line goes
    // out whole, and a blank over its last character (Backspace as the terminal echoes it)
    // takes that character off.
    bool log = false;
};

using Output = std::variant<ScreenOnly, TerminalScreen, Transcript, TerminalLine, PipeLine>;

// The line consoles have no screen: the screen operations leave them alone.
const LineCursor *line_cursor(const Output &output);
// Whether the output is the terminal (that standard error may share).
bool on_terminal(const Output &output);

// What a screen output does besides following the model; those that need nothing take these.
template <typename Any> void begin(Any &, std::string &) {}
template <typename Any> void ring_bell(Any &, std::string &) {}
template <typename Any> void before_scroll(Any &, const Screen &, std::string &) {}
template <typename Any> void after_scroll(Any &, const Screen &) {}
template <typename Any> void before_clear(Any &, const Screen &, std::string &) {}
template <typename Any> void after_window_set(Any &, const Screen &, std::string &) {}
template <typename Any> void show(Any &, const Screen &, std::string &) {}
template <typename Any> void finish(Any &, const Screen &, std::string &) {}
template <typename Any> void put_on_line(Any &, std::uint8_t, std::string &) {}
template <typename Any> void before_input(Any &, std::string &) {}
template <typename Any>
void show_progress(Any &, const Screen &, std::string_view, std::string &) {}
template <typename Any> void erase_progress(Any &, std::string &) {}
// Whether the output shows nothing new for now (the screen waits for the terminal to be large
// enough), so that keys typed meanwhile wait too.
template <typename Any> bool waiting_for_size(const Any &) {
    return false;
}

// terminal_output.cpp
void begin(TerminalScreen &terminal, std::string &out);
void ring_bell(TerminalScreen &terminal, std::string &out);
void after_scroll(TerminalScreen &terminal, const Screen &screen);
// Brings what the operator sees up to date with the screen. After a resize or a stop what the
// terminal shows is unknown: it is cleared and drawn whole.
// A terminal resized below 80x25 is cleared and told, in one line, what it needs; the screen
// is drawn whole again once the terminal is large enough.
void show(TerminalScreen &terminal, const Screen &screen, std::string &out);
bool waiting_for_size(const TerminalScreen &terminal);
// The progress line goes on the cursor's row from its column, cut at the window's edge.
void show_progress(TerminalScreen &terminal, const Screen &screen, std::string_view text,
                   std::string &out);
void erase_progress(TerminalScreen &terminal, std::string &out);
// Leaves the cursor at the first column of a line of its own, below everything shown.
void finish(TerminalScreen &terminal, const Screen &screen, std::string &out);

// transcript.cpp
void before_scroll(Transcript &transcript, const Screen &screen, std::string &out);
void before_clear(Transcript &transcript, const Screen &screen, std::string &out);
void after_window_set(Transcript &transcript, const Screen &screen, std::string &out);
void finish(Transcript &transcript, const Screen &screen, std::string &out);

// terminal_line.cpp
void put_on_line(TerminalLine &terminal, std::uint8_t c, std::string &out);
// After a stop the shell has written below the line the operator was answering: it is shown
// again on a line of its own, the prompt and what was typed, with the cursor where input goes
// on.
void show_line_again(const TerminalLine &terminal, std::string &out);
// The progress line on the cursor's line when that is empty, else on the next one; erasing it
// puts the cursor back where it stood.
void show_progress(TerminalLine &terminal, const Screen &screen, std::string_view text,
                   std::string &out);
void erase_progress(TerminalLine &terminal, std::string &out);
void finish(TerminalLine &terminal, const Screen &screen, std::string &out);

// pipe_line.cpp
void put_on_line(PipeLine &pipe, std::uint8_t c, std::string &out);
// Before a key is awaited: the unfinished line, which is the question being asked.
void before_input(PipeLine &pipe, std::string &out);
void finish(PipeLine &pipe, const Screen &screen, std::string &out);

} // namespace torva::console
