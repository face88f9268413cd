// What DOS accepts in a name, and how it takes a path apart: the one place that says which
// characters a DOS name may hold, where a path's last component starts and how letters are
// upper-cased (ASCII only, whatever the host's locale says: DOS names compare that way).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace torva::platform {

char ascii_upper(char c);
std::string ascii_upper(std::string_view text);
bool is_ascii_letter(char c);

// Where the last component of a DOS path starts: after the last "\", "/" or drive colon.
std::size_t last_component_start(std::string_view dos_name);
// "C:\BBS\GFILES\USER.LST" -> "USER.LST"; "A:NAME" -> "NAME"; a bare name stays.
std::string_view last_component(std::string_view dos_name);
// The folder part with its separator: "C:\BBS\GFILES\USER.LST" -> "C:\BBS\GFILES\".
std::string_view folder_part(std::string_view dos_name);

// A character that DOS lets a file or directory name hold: an ASCII letter or digit, one of
// ! # $ % & ' ( ) - @ ^ _ ` { } ~, or any character above code 127.
bool is_dos_name_character(char c);

// Whether DOS would make a file or directory of this name: every character a DOS name
// character, a dot or a blank (the DOS calls take blanks inside a name), and not empty.
bool valid_new_name(std::string_view component);

} // namespace torva::platform
