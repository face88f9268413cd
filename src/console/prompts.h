// The small console operations that give TVSETUP its look: the section bar, bullet lines with
// colour changes inside the text, light-blue prompts and the one-key yes/no answer. None puts
// back the colour that was set before it.
#pragma once

#include <string_view>

namespace torva::console {

// Reads keys until Y, N (either case) or Enter and shows "Yes" or "No " (three wide) in the
// current colour; true for Y. The caller ends the line.
bool ask_yes_no();
// The question in red, then ask_yes_no with the answer in light cyan.
bool confirm_prompt(std::string_view question);
// The text in light blue; the cursor stays just after it.
void say_prompt(std::string_view text);
// A square bullet and a blank in light blue, then the text in light cyan through
// write_coloured, and the line end.
void say_bullet(std::string_view text);
// An empty line, then "──[ name ]───…" to the window's last column but one.
void section_bar(std::string_view name);
// The text, where byte 2 followed by a value sets the background and byte 3 followed by a
// value the text colour.
void write_coloured(std::string_view text);

} // namespace torva::console
