// What makes a change survive a power cut: a rename, a new hard link or a removed name is on
// the disk only once the directory that holds it is, and a file system without a journal may
// keep it in memory for minutes. And the host mode of a directory, which a directory that is
// removed and made again takes back.
#pragma once

#include <string_view>

namespace torva::platform {

// Puts the directory itself on the disk (the names in it). A DOS error code, 0 on success.
int sync_directory(std::string_view dos_directory);
// The same for the directory that holds the named file or directory.
int sync_parent_directory(std::string_view dos_name);

// The permission bits of a directory (or file); 0 on success.
int entry_mode(std::string_view dos_name, unsigned &mode);
int set_entry_mode(std::string_view dos_name, unsigned mode);

} // namespace torva::platform
