// tvcheck's findings on the installation in the current directory: its release and the next
// step, the nine paths of the system record as DOS will find them, each data file, work files
// left over, an unfinished run and the backup folders. Looking changes nothing.
#pragma once

#include <string>
#include <vector>

#include "installation/release.h"

namespace torva::tools {

enum class Level { ok, warn, fail };

struct Finding {
    Level level = Level::ok;
    std::string path; // the DOS path it is about
    std::string text;
};

struct CheckReport {
    installation::ReleaseReport release;
    std::vector<Finding> findings;
    int count(Level level) const;
};

CheckReport check_installation();

// One line per finding ("OK   C:\BBS\STUFF.DAT: 6349 bytes, one system record") and the
// summary line.
std::string text_report(const CheckReport &report);
// The same as one JSON object, for scripts.
std::string json_report(const CheckReport &report);

} // namespace torva::tools
