// A conversion's plan as its dry run shows it: every file and directory the run's plan names,
// with what each holds now, the backup folder it would use and the room it needs. Taken from
// the same RunPlan that begin_run makes the backup from, so that what is shown is what the run
// would keep and change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "installation/backup.h"

namespace torva::installation {

// One line each: "replace C:\BBS\GFILES\STRING.DAT (1 record of 3647 bytes now)", "create ...",
// "rename ...", "make the directory ...", "remove or remake the directory ...", "keep the
// files as they are now in C:\BBS\BACKUP\CONV1012.001", "need 4096 bytes of free room (... free)".
std::vector<std::string> plan_lines(const RunPlan &plan, std::uint64_t room_needed);

// A dry run (--dry-run): the program makes its checks and asks its questions up to its first
// change as always; there, where begin_run would make the backup, it shows the plan and ends.
void set_dry_run(bool on);
bool dry_run();

// Shows the plan and ends the program with 0; nothing has been changed.
[[noreturn]] void end_with_plan(const RunPlan &plan, std::uint64_t room_needed);

} // namespace torva::installation
