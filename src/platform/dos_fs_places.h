// Where a change to the file system may happen: only inside the folders mapped as drives,
// wherever links lead. Every operation that creates, writes, replaces, renames or removes
// something first takes the real folder of the name it changes, checks that it lies on a
// drive and holds it open, so that a link put in its way after the check cannot take the
// change elsewhere; the name itself is then used in that folder without following a link.
// A run holds its drives' folders open; a folder below one with no link on the way is opened
// from it by the kernel, following no link, which proves the same in one call.
#pragma once

#include <filesystem>
#include <string>

#include "platform/dos_fs.h"

namespace torva::platform::places {

// Whether a link at the name itself is followed to where it leads (a data file replaced where
// it really lies) or is the entry that is changed (a work file, a deletion, a rename).
enum class LastLink { kept, followed };

struct Place {
    FileHandle folder;          // the real folder, opened as a path
    std::string name;           // the entry in it
    std::filesystem::path host; // folder and name as one host path, for messages
};

// 0, or the code of the refusal: 3 when a folder on the way is not there, 5 when the name
// leads off the drives (noted for the failure report).
int open_place(const std::filesystem::path &host, LastLink last, Place &out);

// Refuses a change at `host` whose real place `real` lies off the drives or that a link put on
// its way would take there: notes the link for the failure report and gives 5.
int refuse(const std::filesystem::path &host, const std::filesystem::path &real);

// Whether a folder is opened with openat2 where the kernel has it (the default) or always one
// component at a time, as on kernels without it; the tests take both ways.
void use_openat2(bool allowed);

// The drive mappings as one text: what the drives a run keeps depend on.
std::string drive_mappings();

// Forgets the note of an earlier refusal: each change starts without one.
void clear_refusal();
// Notes why an operation was refused, for the failure report.
void note_refusal(std::string reason);

} // namespace torva::platform::places
