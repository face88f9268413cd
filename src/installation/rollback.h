// Putting an installation back as a run's backup folder and journal say it was: every kept
// file renamed back into its place (which needs no free room), every file the run may have
// created removed, the directories it made removed and those it removed made again. Each step
// looks at what is there first, so putting back twice, or finishing a put-back that was cut
// short, does no harm.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "installation/journal.h"

namespace torva::installation {

// What could not be put back, one line each: "C:\BBS\GFILES\USER.LST from
// C:\BBS\BACKUP\CONV1213.001\USER.LST". Empty when all is back.
std::vector<std::string> put_back(std::string_view folder, const Journal &journal);

} // namespace torva::installation
