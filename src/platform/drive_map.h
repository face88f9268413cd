// Which host folder each drive letter is and where that came from: TORVA_DRIVE_<letter> first,
// then the mount lines of the DOS emulator's configuration, and drive C: the host's root "/"
// when neither names it. A run works the mapping out once, at its first use, and keeps it.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/emulator_config.h"

namespace torva::platform {

enum class DriveSource {
    none,      // not mapped
    variable,  // TORVA_DRIVE_<letter>
    emulator,  // a mount line of the emulator's configuration
    host_root, // drive C: with no mapping: the host's root
};

struct MappedDrive {
    std::optional<std::filesystem::path> folder; // none when the drive is not mapped
    DriveSource source = DriveSource::none;
    int line = 0;           // the mount line, for a drive from the configuration
    std::string not_usable; // why the configuration's mount of it is not used
};

struct DriveMap {
    std::array<MappedDrive, 26> drives; // A to Z
    ConfigChoice config;                // the configuration read (its text aside)
    std::filesystem::path home;         // shown as "~" in paths
    std::string key;                    // every folder in one text: changes when any does
};

// The mapping for an environment (`variable` stands for getenv).
DriveMap work_out_drive_map(const std::function<const char *(const char *)> &variable);

// The mapping of this run. A program's run works it out once and keeps it (from
// keep_drive_map, or while it keeps its listings); otherwise (the tests, which change the
// variables as they go) it is worked out anew at every call.
const DriveMap &drive_map();

// From now on the mapping is worked out once and kept: a program's run begins.
void keep_drive_map();

// Forgets the kept mapping: a new run begins.
void forget_drive_map();

// A host path with the home folder shown as "~".
std::string shown_path(const std::filesystem::path &path);

// Where a drive's mapping comes from, in a few words: "TORVA_DRIVE_C",
// "~/.dosbox/dosbox-0.74-3.conf line 12", "no mapping: the host's root /", "not mapped".
std::string drive_origin(char drive);

// The drives and their origins in one line of at most `width` characters, for TVSETUP's
// banner: "Drives: C: D: from ~/.dosbox/dosbox-0.74-3.conf".
std::string drive_summary(std::size_t width);

// One text per drive that is mapped, or that the configuration mounts as something the
// programs cannot use: "C: /srv/dos (~/.dosbox/dosbox-0.74-3.conf line 12)". The configuration
// read, or why none was, comes last.
std::vector<std::string> drive_report();

// One line of at most 79 characters that says drive C: is the host's root and why; empty when
// something maps it.
std::string host_root_warning();

} // namespace torva::platform
