// What makes a change survive a power cut: a rename, a new hard link or a removed name is on
// the disk only once the directory that holds it is, and a file system without a journal may
// keep it in memory for minutes. And the host mode of a directory, which a directory that is
// removed and made again takes back.
#pragma once

#include <string>
#include <string_view>

namespace torva::platform {

// Puts the directory itself on the disk (the names in it). A DOS error code, 0 on success.
int sync_directory(std::string_view dos_directory);
// The same for the directory that holds the named file or directory.
int sync_parent_directory(std::string_view dos_name);
// The full DOS name of that directory ("C:\\" for "C:\\STUFF.DAT"); empty for a name without
// a folder.
std::string parent_directory(std::string_view dos_name);

// The permission bits of a directory (or file); 0 on success.
int entry_mode(std::string_view dos_name, unsigned &mode);
// Gives it the read, write and search bits of `mode` for owner, group and others. Set-user-ID,
// set-group-ID and sticky bits are never set from `mode` (a mode read back from a file could
// ask for any); a set-group-ID bit the host gave a new directory from its parent stays.
int set_entry_mode(std::string_view dos_name, unsigned mode);

// A data file replaced across file systems is first copied beside it under a hidden name of its
// own (".USER.LST.3FA2C1"); a process killed before that copy took the file's name leaves it
// there. Removes every such copy beside the file the DOS name leads to; 0, or a DOS error code.
int remove_unfinished_copies(std::string_view dos_name);

} // namespace torva::platform
