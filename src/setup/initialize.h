// "Initialize BBS": the directory tree, every data file of a new installation, and the moves
// of the data, text, colour and menu files into their directories.
#pragma once

#include "setup/path_table.h"

namespace torva::setup {

// Every data file of a new installation can be replaced (no read-only file or directory of its
// name in the home directory); otherwise the program ends with the failure report, so that no
// installation is left half rewritten.
void check_new_installation_files();

// Over an existing installation, keeps every file that "[1] Initialize BBS" (`whole`) or
// "[2] Recreate STUFF.DAT" may replace, move or remove, and every directory it may make, in
// BACKUP\TVSETUP.nnn (saying so in one line); from then on a failure puts them back. Without
// an existing file to keep, nothing is kept.
void begin_setup_run(const PathTable &table, bool whole);
// The run is done: what the backup keeps is no longer put back.
void finish_setup_run();

// Runs the whole sequence on the path table, which it leaves normalized. Ends the program
// itself only when a directory cannot be made or a file operation fails.
void initialize_bbs(PathTable &table);

} // namespace torva::setup
