/*
 * Works out which host folder stands behind each drive letter and explains the result in text.
 * work_out_drive_map takes the environment first, then the emulator's mounts, and last the host's
 * root for a C: still without a folder. drive_map hands out one shared map, which it reuses while
 * a run keeps it and otherwise overwrites at every call. The reporting functions read that map and
 * take their wording from each drive's source, line and not_usable.
 */
#include "platform/drive_map.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "platform/dos_fs_listings.h"

namespace torva::platform {
namespace fs = std::filesystem;

namespace {

// The text is a phrase that callers put after "mounts", so it has no capital and no full stop. A
// kind without a case of its own gives an empty text, which readers of not_usable take as no
// objection.
std::string why_not_usable(const EmulatorMount &mount) {
    switch (mount.kind) {
    case MountKind::read_only:
        return "a read-only folder";
    case MountKind::image:
        return "a disk image, not a folder";
    case MountKind::overlay:
        return "an overlay of another drive";
    case MountKind::relative:
        return "the relative folder " + mount.written +
               ", which the emulator takes from the folder it is started in";
    default:
        return {};
    }
}

// An empty HOME counts as unset. The passwd entry of the real user is next, and without one the
// result is an empty path.
fs::path home_folder(const std::function<const char *(const char *)> &variable) {
    if (const char *home = variable("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd *account = ::getpwuid(::getuid())) return account->pw_dir;
    return {};
}

std::string with_home_shown(const fs::path &path, const fs::path &home) {
    const std::string text = path.string();
    const std::string prefix = home.string();
    // The size test keeps an empty home or "/" from matching every absolute path. The next
    // character must end the text or be a slash: with home "/home/bbs", "/home/bbs/x" becomes
    // "~/x" while "/home/bbs2" stays whole.
    if (prefix.size() > 1 && text.starts_with(prefix) &&
        (text.size() == prefix.size() || text[prefix.size()] == '/'))
        return std::string("~").append(text, prefix.size());
    return text;
}

std::string letter_text(char letter) {
    return std::string(1, letter) + ":";
}

// The configuration's path with "~" for the home folder, or its file name alone when `short_form`.
std::string config_place(const DriveMap &map, bool short_form) {
    if (!map.config.file) return {};
    return short_form ? map.config.file->path.filename().string()
                      : with_home_shown(map.config.file->path, map.home);
}

// Takes the map as an argument, so that a caller already holding one does not trigger a new
// drive_map call. The letter must be an upper-case A to Z, since it is used as an index.
std::string origin(const DriveMap &map, char letter) {
    const MappedDrive &drive = map.drives[static_cast<std::size_t>(letter - 'A')];
    switch (drive.source) {
    case DriveSource::variable:
        return "TORVA_DRIVE_" + std::string(1, letter);
    case DriveSource::emulator:
        return config_place(map, false) + " line " + std::to_string(drive.line);
    case DriveSource::host_root:
        // C: can be the host's root although the configuration mounts it, when that mount is not a
        // usable folder; the text then gives the mount as the reason.
        if (!drive.not_usable.empty())
            return "the host's root /, since " + config_place(map, false) + " line " +
                   std::to_string(drive.line) + " mounts " + drive.not_usable;
        return "no mapping: the host's root /";
    default:
        return "not mapped";
    }
}

DriveMap &kept_map() {
    // Allocated once and not deleted, so references to the map stay valid even while static
    // objects are destroyed at exit.
    static auto *map = new DriveMap;
    return *map;
}
bool kept = false;         // kept_map() holds this run's mapping
bool kept_for_run = false; // a program keeps its mapping for the whole run

bool keeping() {
    return kept_for_run || listings::enabled();
}

} // namespace

DriveMap work_out_drive_map(const std::function<const char *(const char *)> &variable) {
    DriveMap map;
    map.home = home_folder(variable);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string name = "TORVA_DRIVE_" + std::string(1, letter);
        const char *value = variable(name.c_str());
        // An empty variable counts as unset and leaves the drive to the configuration.
        if (value == nullptr || *value == '\0') continue;
        std::error_code ec;
        // A relative value is fixed to the current folder now, so a later change of folder does
        // not move the drive. If that fails, the value is kept as written.
        const fs::path absolute = fs::absolute(value, ec);
        map.drives[static_cast<std::size_t>(letter - 'A')] = {
            ec ? fs::path(value) : absolute, DriveSource::variable, 0, {}};
    }
    ConfigPlaces places;
    // Unlike the drive variables, an empty value is passed on: drive_report has a message of its
    // own for it.
    if (const char *named = variable("TORVA_DOSBOX_CONF")) places.named = named;
    places.home = map.home;
    if (const char *xdg = variable("XDG_CONFIG_HOME")) places.xdg_config_home = xdg;
    map.config = choose_config(places);
    if (map.config.file) {
        // Mounts are read with the home folder and the configuration's own folder at hand.
        const MountContext context{map.home, map.config.file->path.parent_path()};
        for (const EmulatorMount &mount :
             read_mounts(map.config.text, map.config.file->emulator, context)) {
            MappedDrive &drive = map.drives[static_cast<std::size_t>(mount.drive - 'A')];
            if (drive.source == DriveSource::variable) continue; // the variable wins
            // The line is noted for unusable mounts too, because the reports quote it for both
            // outcomes.
            drive.line = mount.line;
            if (mount.kind == MountKind::folder) {
                drive.folder = mount.folder;
                drive.source = DriveSource::emulator;
            } else {
                // The folder is left alone here, so a drive with nothing else stays unmapped, and
                // C: falls through to the host's root below while keeping this reason.
                drive.not_usable = why_not_usable(mount);
            }
        }
    }
    // The text has served its purpose once the mounts are read, and the map may be kept for a
    // whole run.
    map.config.text.clear();
    MappedDrive &c = map.drives['C' - 'A'];
    // From here on C: has a folder, whatever the environment and the configuration say.
    if (!c.folder) {
        c.folder = fs::path("/");
        c.source = DriveSource::host_root;
    }
    // Each drive adds its folder and a NUL, mapped or not, so the position counts as well: the
    // same folder on D: and on E: gives two different keys.
    for (const MappedDrive &drive : map.drives) {
        map.key += drive.folder ? drive.folder->string() : std::string();
        map.key += '\0';
    }
    return map;
}

// Unless the mapping is being kept, a call assigns over the same object, so what a caller read
// through an earlier reference may change. Copy what must outlast another call.
const DriveMap &drive_map() {
    if (kept && keeping()) return kept_map();
    kept_map() = work_out_drive_map([](const char *name) { return std::getenv(name); });
    kept = keeping();
    return kept_map();
}

void keep_drive_map() {
    // Only sets the flag. The mapping itself is worked out at the next drive_map call, unless one
    // is already kept.
    kept_for_run = true;
}

void forget_drive_map() {
    // kept_for_run stays set, so in a program's run the next drive_map call works out a new
    // mapping and keeps that one.
    kept = false;
}

std::string shown_path(const fs::path &path) {
    const fs::path home = drive_map().home;
    return with_home_shown(path, home);
}

std::string drive_origin(char drive) {
    return origin(drive_map(), drive);
}

std::string drive_summary(std::size_t width) {
    const DriveMap &map = drive_map();
    // The short sentence is used only if no other drive is mapped; with D: mapped, C: is listed
    // beside it as the host's root.
    if (map.drives['C' - 'A'].source == DriveSource::host_root) {
        bool others = false;
        for (const MappedDrive &drive : map.drives)
            others = others || drive.source == DriveSource::variable ||
                     drive.source == DriveSource::emulator;
        if (!others) return "Drives: none mapped, so drive C: is the host's root folder /";
    }
    // The first pass writes the configuration's path, the second only its file name, to save room.
    for (const bool short_form : {false, true}) {
        // Letters of the same origin together, in the order of their first letter.
        std::vector<std::pair<std::string, std::string>> groups; // origin, letters
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const MappedDrive &drive = map.drives[static_cast<std::size_t>(letter - 'A')];
            if (!drive.folder) continue;
            std::string from;
            // The placeholder is meant literally: it puts all drives set by variables into one
            // group, whichever letters they have.
            if (drive.source == DriveSource::variable) from = "TORVA_DRIVE_<letter>";
            if (drive.source == DriveSource::emulator) from = config_place(map, short_form);
            if (drive.source == DriveSource::host_root) from = "the host's root /";
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const auto &g) { return g.first == from; });
            if (group == groups.end()) group = groups.insert(groups.end(), {from, {}});
            if (!group->second.empty()) group->second += ' ';
            group->second += letter_text(letter);
        }
        std::string line = "Drives:";
        for (std::size_t i = 0; i < groups.size(); ++i)
            line += (i == 0 ? " " : "; ") + groups[i].second +
                    (groups[i].first == "the host's root /" ? " is " : " from ") + groups[i].first;
        // The second pass returns in any case, cutting if it must: a line of 90 characters at
        // width 79 keeps 76 and gains "...". The width must be at least 3 for the subtraction.
        if (line.size() <= width || short_form) {
            if (line.size() > width) line = line.substr(0, width - 3) + "...";
            return line;
        }
    }
    return {};
}

std::vector<std::string> drive_report() {
    const DriveMap &map = drive_map();
    std::vector<std::string> report;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const MappedDrive &drive = map.drives[static_cast<std::size_t>(letter - 'A')];
        // C: has a folder at this point, so an unusable mount of C: is explained through origin;
        // the other branch serves the remaining letters. Drives with neither folder nor reason are
        // left out.
        if (drive.folder)
            report.push_back(letter_text(letter) + " " + drive.folder->string() + " (" +
                             origin(map, letter) + ")");
        else if (!drive.not_usable.empty())
            report.push_back(letter_text(letter) + " not mapped: " + config_place(map, false) +
                             " line " + std::to_string(drive.line) + " mounts " + drive.not_usable);
    }
    const ConfigChoice &config = map.config;
    // Three outcomes: no configuration chosen, one chosen that could not be read, and one read.
    // The reason tells an empty variable from a search that found nothing.
    if (!config.file) {
        report.push_back(config.reason == "TORVA_DOSBOX_CONF"
                             ? "TORVA_DOSBOX_CONF is empty: no emulator configuration is read"
                             : "no DOSBox, DOSBox Staging or DOSBox-X configuration found");
    } else if (!config.read) {
        report.push_back("TORVA_DOSBOX_CONF=" + config.file->path.string() +
                         " cannot be read: no emulator configuration is read");
    } else {
        report.push_back("emulator configuration " + config_place(map, false) + " (" +
                         std::string(emulator_name(config.file->emulator)) +
                         (config.reason.empty() ? "" : ", " + config.reason) + ")");
    }
    return report;
}

std::string host_root_warning() {
    const DriveMap &map = drive_map();
    const MappedDrive &c = map.drives['C' - 'A'];
    if (c.source != DriveSource::host_root) return {};
    // The lead has 31 characters and the longest reason 44, so the line reaches 75 of the 79 the
    // header promises. Count again when changing a text.
    const std::string lead = "Drive C: is the host's root /: ";
    if (!c.not_usable.empty()) return lead + "the emulator's mount of C: is no folder.";
    if (map.config.file && !map.config.read)
        return lead + "TORVA_DOSBOX_CONF names no file it can read.";
    return lead + "no TORVA_DRIVE_C, no DOSBox mount of C:.";
}

} // namespace torva::platform
