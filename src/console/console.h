// The console of the programs: the 80x25 colour text screen with its cursor, output window
// and current colour, and the keyboard. One console serves the whole program; it is started
// once, by the start call of the kind of program, and put back in order at every end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/program_entry.h"
#include "platform/screen_cell.h"

namespace torva::console {

// Offered by every program with a console: the transcript of the run is written to FILE as
// well, whether the screen is on a terminal or not.
inline constexpr platform::ProgramOption transcript_option{
    "--transcript",
    "writes a plain-text transcript of the run, what was shown and what was answered, to FILE "
    "as well, also while the screen is on the terminal. FILE is a host path and must not exist "
    "yet (a pipe or a device is written to as it is); otherwise the program ends with code 64 "
    "before it does anything.",
    "FILE"};

inline constexpr int screen_width = platform::pc_screen_columns;
inline constexpr int screen_height = platform::pc_screen_rows;

using platform::Attr;
// A screen cell: a code page 437 character and its colour.
using platform::Cell;

// TVSETUP: the whole 80x25 screen. On a terminal the screen is drawn there (a terminal smaller
// than 80x25 ends the program with a message and exit code 1 before anything is done); on any
// other standard output the program writes a plain-text transcript: each row as it scrolls
// out of the window or is cleared while it holds text, and the rows still shown at the end.
// With the keys from a terminal and standard output not one, the screen is drawn on the
// controlling terminal and the transcript goes to standard output (a pipe gets it whole at the
// end, since its reader may show it on the same terminal). --transcript FILE writes it to FILE
// as well.
void start_screen_console();

// The conversion programs: text goes out as it is written, in UTF-8, without colours or
// clearing. Keys are read raw from a terminal, as bytes from anything else. The terminal and
// the transcripts as for the screen console.
void start_line_console();

// Clears the window in the current colour and puts the cursor at its top left.
void clear_screen();
// Clears from the cursor to the window's right edge in the current colour.
void clear_to_end_of_line();
// Column and row within the window, from 1; a place outside the window is ignored.
void go_to_xy(int column, int row);
int where_x();
int where_y();
// Restricts output to columns x1-x2, rows y1-y2 of the screen and homes the cursor there; a
// window that does not fit the screen is ignored.
void set_window(int x1, int y1, int x2, int y2);
int window_width();
int window_height();
// How many times the window has scrolled up since the program started: whoever keeps a place
// on the screen (the field editor its field) follows it up by the scrolls its own output made.
long scroll_count();
// The colour of the cell at window column and row; the current colour outside the window.
Attr attr_at(int column, int row);
// Blanks `count` cells in `attr` from window column and row on, going on at the first column of
// the next row past the window's right edge and stopping at the window's end. Neither the
// cursor nor the window moves.
void blank_cells(int column, int row, int count, Attr attr);

// A text colour above 15 keeps its low four bits and turns blinking on; a background keeps
// its low three bits.
void text_colour(int colour);
void text_background(int colour);
Attr text_attr();
void set_text_attr(Attr attr);

// Code page 437 bytes. 7 rings the bell, 8 steps left (not past the window's first column),
// 13 goes to the first column, 10 goes down a row and scrolls the window at its last row;
// every other byte is shown, and output past the window's last column goes on below.
void write(std::string_view text);
void write_line(std::string_view text = {});

// The progress line of a long step (console/progress.h) over what is shown: on the screen on
// the cursor's row from its column, on the line console on the cursor's line when that is
// empty and on a line of its own below it otherwise. It is part of no screen, transcript or
// line: erased, or gone at the next operation that writes, it leaves the terminal as it was.
// Only on a terminal that places its cursor: false, and nothing shown, on any other output.
bool show_progress_line(std::string_view text);
void erase_progress_line();

// A field being edited, in window columns and rows: whatever ends the program meanwhile, the
// field is left in its normal colours.
struct FieldUnderEdit {
    int column = 1;
    int row = 1;
    int width = 1;
    Attr normal{7};
};
void mark_field_under_edit(const FieldUnderEdit &field);
void unmark_field_under_edit();

// Whether a key waits; a key that can never come (the input has ended) ends the program.
bool key_pressed();
// One key: an extended key is 0, and its scan code on the next call.
std::uint8_t read_key();
// A line of at most `max_length` characters, shown as it is typed and ended with Enter. From
// a terminal with the usual editing; from a pipe or file the bytes up to CR or LF.
std::string read_line(std::size_t max_length);

} // namespace torva::console
