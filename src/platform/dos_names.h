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

// Work names. A file that a run replaces whole, a copy that a move makes and a backup folder
// are made under a work name in their own folder and take their own name only when complete:
// the plain ASCII characters of the name before its first dot that a DOS name holds, upper
// case, the first 8 of them, with the extension "$$$" ("user.lst" -> "USER.$$$", "A.B.ANS" ->
// "A.$$$", "VERYLONGNAME.ANS" -> "VERYLONG.$$$"; "$$$.$$$" when none is left). That is a
// valid 8.3 name as it stands, which every DOS emulator lists as it is and which our own name
// matching finds as it is, so the file half made is never seen under another name. Two names
// of one folder may have one work name (USER.LST and USER.DAT): whatever holds several work
// files of a folder at once tells them apart by the work name.
inline constexpr std::string_view work_extension = "$$$";
std::string work_name(std::string_view name);
// The work name of the last component, in the same folder: "C:\BBS\GFILES\USER.LST" ->
// "C:\BBS\GFILES\USER.$$$".
std::string work_path(std::string_view path);
// Whether a name (its last component) has the work extension, as any leftover work file has.
bool is_work_name(std::string_view name);
// The DOS mask of the work files in a folder ("GFILES\" -> "GFILES\*.$$$").
std::string work_name_mask(std::string_view folder);

} // namespace torva::platform
