// The DOS emulator seen running on the drives: a process of one (dosbox, dosbox-staging,
// dosbox-x, dosemu and their kin, by its name or its executable's) with a file open under a
// folder mapped as a drive, or its working directory there. Such a BBS writes its files while
// a program here changes them, and one of the two loses. Only what /proc lets this user read
// is looked at.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torva::platform {

struct EmulatorSighting {
    int pid = 0;
    std::string program;  // "dosbox", control bytes escaped
    std::string dos_name; // "C:\BBS\GFILES\USER.LST", or the working directory "C:\BBS"
    bool working_directory = false;
};

// Whether a process or executable name is that of a DOS emulator.
bool is_emulator_name(std::string_view name);

// The first emulator process found on the drives; none when there is none.
std::optional<EmulatorSighting> emulator_on_drives();

// "dosbox (process 812) has C:\BBS\GFILES\USER.LST open", "dosbox (process 812) has its
// working directory in C:\BBS".
std::string sighting_text(const EmulatorSighting &sighting);

} // namespace torva::platform
