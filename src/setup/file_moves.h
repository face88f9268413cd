// Moving files into the directories of an installation: a copy guarded by a free-space check,
// the source's date and time on the copy, then deletion of the source. The copy is made under
// a work name beside the destination and takes the destination's name only once it is on the
// disk, so that an interrupted move never leaves a short file under the name; the source goes
// only after that. The copies of a batch of moves (those into one directory, one after another)
// are put on the disk together, with one sync of the file system rather than one per file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace torva::setup {

// Free space of a drive (1 = A, 2 = B, ...) in KB, rounded down; 0 for a drive that does not
// exist.
std::int64_t free_kb(int drive_number);

// The drive number of a path's full expansion.
int drive_of_path(std::string_view path);

struct MoveResult {
    bool done = true;
    bool no_space = false;
    bool in_place = false;        // the destination is the source itself; nothing was touched
    bool written_earlier = false; // an earlier move of this run wrote the destination
};

// Where the moves take the free KB of a destination's disk from: nullptr (the start) for the
// disk itself, or a figure of the caller's, to put a move at the very edge of a full disk.
using FreeSpaceSource = std::int64_t (*)(std::string_view destination);
void set_free_space_source(FreeSpaceSource source);

// Moves one file, wholly: the batch of earlier moves is finished first, then this one. A
// source that cannot be opened, a destination drive without room or a destination that cannot
// be created leaves the source unchanged and reports not done; so does a destination that an
// earlier move of this run wrote (a file that was there before the run is replaced). A copy
// that runs out of room is removed again and reported as no space; any other failure of the
// copy ends the program with the failure report, after the partial copy is removed.
MoveResult move_file(std::string_view source, std::string_view destination);

// Gives the destination the source's last-write date and time; failures change nothing.
void copy_file_time(std::string_view source, std::string_view destination);

// Moves a file into a directory (ending in a backslash), showing the move as a bullet line and
// a failed move on a second one with a beep. The copy joins the batch of moves into that
// directory; a move into another directory finishes the batch first.
void move_to_dir(std::string_view name, std::string_view directory);

// Finishes the batch: its copies put on the disk, renamed to their destination names, the
// directory synced, then the sources deleted. A failure ends the program with the failure
// report; the sources are still there, and the copies not yet renamed are removed.
void finish_moves();

// How many files move_to_dir found but could not move, so that they stayed where they were (a
// name that names no file is not counted).
int files_left_behind();

// move_to_dir for every entry of the current directory that matches the mask.
void move_matching(std::string_view mask, std::string_view directory);

} // namespace torva::setup
