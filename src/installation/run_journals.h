// The backup folders of an installation and their journals, as the programs may act on them.
// A journal is acted on (rolled back, undone) only when a run of ours could have written it:
// its folder is the backup folder of the program it names, and every name in it lies in the
// installation's places. A journal that stops at READY must moreover fit what is on the disk
// now: a name it calls empty or a directory it calls missing that was there, unchanged, before
// the journal was written is none the run can have made.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "installation/journal.h"

namespace torva::installation {

// A program whose runs keep a backup folder, with the base name of those folders.
struct RunProgram {
    std::string_view name;        // "conv12to13", as the journal names it
    std::string_view folder_base; // "CONV1213": BACKUP\CONV1213.nnn
    // A conversion, whose backup folders tell of the release it ran on; TVSETUP's do not, and
    // its runs make the folders the SysOp types, which its journal names.
    bool converts = true;
};

inline constexpr RunProgram run_programs[] = {
    {"TVSETUP", "TVSETUP", false},  {"tgconv", "TGCONV"},         {"conv10to12", "CONV1012"},
    {"conv11to12", "CONV1112"},     {"conv12to13", "CONV1213"},
};

// The row of the program a journal names; none for a program of no row.
const RunProgram *run_program_named(std::string_view name);

// A backup folder with what its journal holds.
struct FoundRun {
    std::string folder; // "BACKUP\CONV1213.001"
    JournalReading reading;
    // Why nothing in the folder may be acted on, in plain words; empty when it may. A folder
    // without a journal (a release of these tools that kept none) is not damaged.
    std::string damage;

    bool has_journal() const { return reading.status == JournalReading::Status::read; }
    bool usable() const { return has_journal() && damage.empty(); }
    const Journal &journal() const { return reading.journal; }
};

// Every backup folder of any program in the home directory, in name order. `running` is the
// program that asks, which may keep folders of its own besides those of run_programs.
std::vector<FoundRun> find_runs(const RunProgram &running);

// The backup folder under `folder` with its journal read and judged.
FoundRun look_at_run(std::string_view folder, const RunProgram &running);

// "the journal in C:\BBS\BACKUP\CONV1213.001 is damaged (line 5: ...)": the line that names a
// folder which is not acted on.
std::string damaged_run_text(const FoundRun &run);

// The base of a backup folder's name: "BACKUP\CONV1213.001" -> "CONV1213".
std::string folder_base_of(std::string_view folder);

} // namespace torva::installation
