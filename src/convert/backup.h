// The backup of a conversion run: the files and directories the run may change are named
// first, then begin() keeps them in the run's backup folder (BACKUP\TGCONV.001, ...) with its
// journal and, from then on, any end of the program before report_success() puts the
// installation back as it was.
#pragma once

#include <string_view>

#include "installation/backup.h"

namespace torva::convert {

class Backup {
public:
    // `program` is the DOS base name of the backup folders ("TGCONV").
    explicit Backup(std::string_view program);

    // A file that the run replaces whole through its work file (NAME.$$$, or `work_name`).
    void keep_replaced(std::string_view dos_name, std::string_view work_name = {});
    // A file that the run only renames: it goes on living under its new name, and the BBS
    // changes it in place later, so only a copy keeps the old version.
    void keep_renamed(std::string_view dos_name);
    // A file that the run creates (or replaces, when it is there already).
    void keep_created(std::string_view dos_name) { keep_replaced(dos_name); }
    // A directory that the run makes or removes.
    void keep_directory(std::string_view dos_name);

    // Checks the room, keeps the files and names the folder: before the first change.
    void begin();
    // The run converted everything: that is on the disk, and the last lines say so.
    void report_success() const;

private:
    installation::RunPlan plan_;
};

} // namespace torva::convert
