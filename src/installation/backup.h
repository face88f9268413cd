// The backup folder of a run: BACKUP\<NAME>.nnn under the home directory, the number one above
// the highest there. It is made under a work name (BACKUP\<NAME>.$$$, or BACKUP.$$$ when there
// is no BACKUP directory yet) and takes its own name only once every kept file is verified
// and the journal is on the disk, so that a run stopped while it makes its backup leaves
// nothing but a work folder, which the next run removes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "installation/journal.h"

namespace torva::installation {

// Everything a run may create, change, rename, replace or remove, named before it changes
// anything.
struct RunPlan {
    std::string program;     // "conv12to13": named in the journal and on the screen
    std::string folder_base; // "CONV1213": its backup folders are BACKUP\CONV1213.nnn
    // Files written anew or created, each with its work file (NAME.$$$).
    std::vector<std::string> replaced;
    // Files that the run gives another name: they live on under it and the BBS changes them
    // in place, so only a copy keeps the old version.
    std::vector<std::string> renamed;
    // Directories the run may make or remove.
    std::vector<std::string> directories;
    // The most room the run's own writing takes at once, when more than its largest file.
    std::uint64_t work_bytes = 0;
    // The names among `replaced` that are work files, which the run makes and then gives
    // their data file's name.
    std::vector<std::string> work_files;
    // The names already in each of the lists above, so that a plan of thousands of moves is
    // made in time linear in their number.
    std::unordered_set<std::string> listed;

    void replaces(std::string_view name);
    void replaces(std::string_view name, std::string_view work_name);
    void renames(std::string_view name);
    void creates(std::string_view name) { replaces(name); }
    // A file that the run may write in place (or through its work file): a copy keeps it.
    void rewrites(std::string_view name);
};

inline constexpr std::string_view backup_parent = "BACKUP";

// "BACKUP\CONV1213.001".
std::string backup_folder_name(std::string_view folder_base, int number);
// The numbers of the program's backup folders, lowest first.
std::vector<int> backup_numbers(std::string_view folder_base);
// Every backup folder of any program in the home directory ("BACKUP\CONV1213.001").
std::vector<std::string> all_backup_folders();

// The free room the run needs at once: copies of what cannot be linked into the backup folder,
// and the largest work file (at least `work_bytes`, else the size of the largest file replaced).
std::uint64_t room_needed(const RunPlan &plan);

// Where a backup is being made, for the clean-up of a backup that cannot be completed.
struct BackupWork {
    std::string work_folder;  // removed whole when the backup fails
    std::string inner_folder; // where the kept files go
    std::string final_folder; // the name it takes when complete
    bool parent_made = false;
};

// The place of the next backup folder of the program.
BackupWork plan_backup(std::string_view folder_base);

// Makes the work folder, keeps every planned file that exists (a hard link whose identity is
// checked, or a copy whose contents are compared), notes what does not exist, writes the
// journal and puts everything on the disk. `keeping` is called once the folder is there. A
// failure ends the program with the failure report, the work folder removed and nothing of
// the installation changed.
Journal make_backup(const RunPlan &plan, const BackupWork &work, void (*keeping)(const std::string &));

// Gives the completed work folder its own name and puts that on the disk.
void put_backup_in_place(const BackupWork &work);

// Removes a folder and what it holds, two levels deep at most, the journal last.
int remove_folder(std::string_view folder);

// Work folders left by a run that stopped while it made its backup.
std::vector<std::string> leftover_work_folders();

} // namespace torva::installation
