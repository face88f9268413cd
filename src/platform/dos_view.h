// How DOS sees the host's names along a path: which host name each component is, whether it is
// a valid 8.3 name as it stands, the name a DOS emulator lists a longer one under, and host
// names beside it that differ from it only in case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torva::platform {

// A DOS file or directory name of at most 8 characters, a dot and at most 3, of characters DOS
// names hold (case aside: DOS shows every name in upper case).
bool valid_83_name(std::string_view name);

// One component of a path as it lies on the host.
struct PathStep {
    std::string dos_path;  // the path up to and with this component: "C:\MYBBS-HOME"
    std::string host_name; // as the host has it; empty when it does not exist
    bool is_directory = false;
    bool valid_83 = true;                // the host name is a DOS name as it stands
    std::string dos_shows;               // what DOSBox lists it as when it is not: "MYBBS-~1"
    std::vector<std::string> case_twins; // other host names in its folder equal but for case
};

struct PathView {
    char drive = 'C';
    bool drive_mapped = false;       // a variable or the emulator's configuration maps it
    bool drive_is_host_root = false; // drive C: without a mapping: the host's "/"
    std::vector<PathStep> steps;     // up to the first component that does not exist
    bool complete = false;           // every component exists
};

// The components of a DOS path (expanded as DOS expands it), looked up one by one.
PathView view_path(std::string_view dos_path);

// What keeps DOS from finding a path where the host has it, one text per reason: an existing
// component whose host name is no 8.3 name ("DOS shows MYBBS-HOME as MYBBS-~1") and a
// drive C: that no variable maps, which is the host's root folder here and not under DOS.
// Empty when DOS finds the path as it stands.
std::vector<std::string> dos_path_problems(std::string_view dos_path);

// Host names in the folder of a DOS name that differ from each other only in case, the
// name's own among them; empty when there are none.
std::vector<std::string> case_twins_of(std::string_view dos_name);

// Whether the account that owns the directory can read and write the file, by the file's
// owner, group and mode bits.
struct OwnerAccess {
    bool readable = false;
    bool writable = false;
};
std::optional<OwnerAccess> owner_access(std::string_view dos_name, std::string_view directory);

} // namespace torva::platform
