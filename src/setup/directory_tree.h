// Creating the directory tree of a new installation: the nine directories of the path table and
// the TEMP sub-tree, with every path left ending in exactly one backslash.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_fs.h"
#include "setup/path_table.h"

namespace torva::setup {

// The text with every blank removed.
std::string strip_blanks(std::string_view text);

using platform::strip_trailing_backslashes;

// Whether a directory entry of that name exists: a file, a directory, or anything that a name
// with wildcards matches. A bare drive ("C:") or "\" stands for a root, which exists when its
// drive does.
bool path_exists(std::string_view path);

// Creates the directory (its parent must exist). On failure shows the "Error creating
// directory" line with two beeps and returns false.
bool make_dir(std::string_view path);

// Makes every directory of entries 1 to 9 that does not exist yet, then the TEMP sub-tree,
// showing one line per path. Each entry ends with exactly one backslash afterwards. A directory
// that cannot be made ends the program with exit code 1.
void create_directory_tree(PathTable &table);

} // namespace torva::setup
