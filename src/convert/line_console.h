// The converters' console until the shared line console is in place: lines written at the
// cursor, no clearing and no colours, single keys and typed lines from the keyboard or a pipe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace torva::convert::line_console {

// Puts the terminal back as it was at every end of the program, signals included.
void start_line_console();

void write(std::string_view text);
void write_line(std::string_view text = {});

// One key, not echoed; on a pipe the next byte. Input that ends here ends the program (exit 1).
char read_key();

// One line as typed, at most max_length characters, without its line end; on a pipe the line
// is echoed so that the dialogue reads as on a terminal. Input that ends before any character
// ends the program (exit 1).
std::string read_line(std::size_t max_length);

} // namespace torva::convert::line_console
