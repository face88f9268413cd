// "Initialize BBS": the directory tree, every data file of a new installation, and the moves
// of the data, text, colour and menu files into their directories.
#pragma once

#include "setup/path_table.h"

namespace torva::setup {

// Runs the whole sequence on the path table, which it leaves normalized. Ends the program
// itself only when a directory cannot be made or a file operation fails.
void initialize_bbs(PathTable &table);

} // namespace torva::setup
