// The drives a DOS emulator of the DOSBox family mounts, read from its configuration: which
// file it reads for the user, and the `mount` and `imgmount` lines of its [autoexec] section,
// taken apart as the emulator takes them apart.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torva::platform {

// The emulators differ in how a quote splits a line and where they keep the user's file.
enum class Emulator { dosbox, dosbox_staging, dosbox_x };

// "DOSBox", "DOSBox Staging", "DOSBox-X".
std::string_view emulator_name(Emulator emulator);

// What a mount line gives a drive: a folder the programs may write in, or something that is
// not one (they are told, and the drive stays unmapped).
enum class MountKind {
    folder,    // a host folder, readable and writable
    read_only, // a folder mounted read-only or as a CD-ROM
    image,     // a disk or CD image (imgmount, an image file, -t iso/hdd, -fs)
    overlay,   // an overlay over another drive
    relative,  // a relative folder, which the emulator takes from the folder it is started in
};

struct EmulatorMount {
    char drive = 'C'; // upper case
    MountKind kind = MountKind::folder;
    std::string written;          // the path as the line has it
    std::filesystem::path folder; // the host path it stands for (absolute unless relative)
    int line = 0;                 // line number in the file
};

// Where `~` and `-pr` paths lead: the user's home and the folder of the file read.
struct MountContext {
    std::filesystem::path home;
    std::filesystem::path config_folder;
};

// The drives the [autoexec] sections of a configuration leave mounted, in drive order. A drive
// mounted twice keeps its first mount (the emulator refuses the second) unless `mount -u`
// released it in between. Comments, other sections and other commands are passed over.
std::vector<EmulatorMount> read_mounts(std::string_view config_text, Emulator emulator,
                                       const MountContext &context);

// The configuration file to read and which emulator's it is.
struct ConfigFile {
    std::filesystem::path path;
    Emulator emulator = Emulator::dosbox;
};

// Where to look: TORVA_DOSBOX_CONF (unset: none; empty: read no file), HOME and
// XDG_CONFIG_HOME.
struct ConfigPlaces {
    std::optional<std::string> named;
    std::filesystem::path home;
    std::string xdg_config_home;
};

// Each emulator's own user file, as that emulator would pick it: DOSBox the newest version's
// ~/.dosbox/dosbox-<version>.conf; DOSBox Staging ~/.config/dosbox/dosbox-staging.conf (or the
// -git name of its debug builds); DOSBox-X ~/.config/dosbox-x/dosbox-x.conf, then dosbox.conf,
// then the newest dosbox-x-<version>.conf. XDG_CONFIG_HOME stands for ~/.config where the
// emulator honours it.
std::vector<ConfigFile> user_config_files(const ConfigPlaces &places);

// The newer of two version texts of file names ("0.74-3" over "0.74", "0.74" over "0.73").
bool newer_version(std::string_view a, std::string_view b);

// The file read, the emulator it belongs to, and why that one; none, with the reason, when no
// file is read.
struct ConfigChoice {
    std::optional<ConfigFile> file;
    std::string text;   // its contents
    bool read = false;  // the file could be read
    std::string reason; // "TORVA_DOSBOX_CONF", or how it was picked among several
};

// TORVA_DOSBOX_CONF if set. Otherwise, of the emulators' user files that exist, the one that
// mounts a drive; of several, the one changed last (the same time: DOSBox, DOSBox Staging,
// DOSBox-X in this order).
ConfigChoice choose_config(const ConfigPlaces &places);

} // namespace torva::platform
