// The backup folder of each conversion run, which keeps the old version of every file the run
// changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_fs.h"

namespace torva::convert {

// The backup folder of this run: a new numbered folder under the home directory
// ("BACKUP\TGCONV.001", then .002 ...) holding the version before the run of every file the run
// changes, renames or replaces, under its own name.
class Backup {
public:
    // Makes the folder and names it on the console. `program` is a DOS base name ("TGCONV").
    explicit Backup(std::string_view program);

    // A file that the run replaces whole: a hard link keeps the old version at no cost (a copy
    // where the file system allows no link). A file kept already is not kept again.
    void keep_replaced(std::string_view dos_name);
    // A file that the run only renames: it goes on living under its new name, and the BBS
    // changes it in place later, so only a copy keeps the old version.
    void keep_renamed(std::string_view dos_name);

    const std::string &folder() const { return folder_; }

    // The last lines of a run that converted everything: done, and where the old files are.
    void report_success() const;

private:
    void keep(std::string_view dos_name, bool may_link);
    std::string folder_;
    std::vector<std::string> kept_;
};

// The program's backup folder of the highest number, as a full path, when a run made one.
std::optional<std::string> latest_backup(std::string_view program);

// The last component of a DOS name, in upper case.
std::string base_name(std::string_view dos_name);

} // namespace torva::convert
