// A console for tests: the screen model without a terminal, keys from a script, and what a
// pipe on standard output would have received.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.h"

namespace torva::console {

// Reading a key after the script's last one; in a program the same end of input ends it with
// exit code 1.
struct InputEnded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class TestOutput {
    none,       // only the screen
    transcript, // the screen console's transcript
    line,       // the line console's text
};

// Starts afresh: a blank screen in light grey on black, the window the whole screen, the
// cursor at the top left, and `keys` as the keyboard (typed keys: read_line edits as on a
// terminal).
void start_test_console(std::string_view keys, TestOutput output = TestOutput::none);
void add_test_keys(std::string_view keys);
std::size_t test_keys_left();

// A cell by screen column and row (1-80, 1-25), whatever the window.
Cell screen_cell(int column, int row);
// The 80 characters of a screen row.
std::string screen_row(int row);
int bell_count();

// The output so far; end_test_console adds what the end of the program adds.
std::string test_output();
void end_test_console();

} // namespace torva::console
