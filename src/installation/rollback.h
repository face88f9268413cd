// Putting an installation back as a run's backup folder and journal say it was: every kept
// file renamed back into its place (which needs no free room), every file the run may have
// created removed, the directories it made removed and those it removed made again. Each step
// looks at what is there first, so putting back twice, or finishing a put-back that was cut
// short, does no harm. A kept file is put back only when it is still what the run kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installation/journal.h"
#include "platform/dos_fs.h"

namespace torva::installation {

struct PutBack {
    // What could not be put back, one line each: "C:\BBS\GFILES\USER.LST from
    // C:\BBS\BACKUP\CONV1213.001\USER.LST". Empty when all is back.
    std::vector<std::string> left;
    // Files that were put, after the run began, into directories it made: they stay where they
    // are, and so do the directories that hold them.
    std::vector<std::string> stayed;
};

// Whether the file under `name` is the one the journal recorded as kept: the very file (a
// link) or the same bytes (a copy), of the same size. Journals of the first version recorded
// nothing to check but that a file is there.
enum class KeptMatch { same, different, unreadable };
KeptMatch holds_kept(const std::string &name, const KeptFile &kept);

// What keeps the kept files from being put back, one line each in the form of put_back's
// `left`: a kept file missing from the folder (and not in its place already), changed since it
// was kept, or unreadable. Asked before a roll-back or an undo begins, so that it begins only
// when it can put everything back.
std::vector<std::string> kept_files_not_as_kept(std::string_view folder, const Journal &journal);

// `untouched_before`, for a run cut short, is when its journal was written: a file that has
// not changed since before then was never replaced by the run and stays as it is.
PutBack put_back(std::string_view folder, const Journal &journal,
                 std::optional<platform::FileTime> untouched_before = std::nullopt);

} // namespace torva::installation
