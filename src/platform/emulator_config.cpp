/*
 * Finds the user's DOSBox-family configuration and works out which drives its autoexec section
 * leaves mounted. choose_config takes the named file alone, or gathers the candidates from
 * user_config_files, reads them and ranks them by whether read_mounts finds a mount and then by
 * modification time. read_mounts walks the text line by line, splits a mount command with the
 * quoting rules of the given emulator, sorts options from positional arguments in parse_command
 * and has mount_of turn the result into a host path and kind. Nothing is kept between calls; the
 * answers depend on the arguments, the file system and the account database.
 */
#include "platform/emulator_config.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>

#include "platform/dos_names.h"

namespace torva::platform {
namespace fs = std::filesystem;

namespace {

// Folds ASCII letters only, so the bytes of a UTF-8 name pass through unchanged and the locale
// plays no part.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The result is a view into the caller's text and lives no longer than it. The carriage return
// counts as blank, so files with DOS line ends parse alike.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// DOSBox and DOSBox-X split at blanks, and a quote opens an argument only at its start, which
// runs to the next quote; a quote inside a word is a character of it.
std::vector<std::string> split_arguments_dosbox(std::string_view line) {
    std::vector<std::string> arguments;
    // An example that tells the two splitters apart: /srv/my" "dos gives two arguments here,
    // /srv/my" and dos, but the single argument /srv/my dos in split_arguments_staging.
    std::string word;
    bool in_word = false, in_quote = false;
    for (const char c : line) {
        if (in_quote) {
            if (c != '"') {
                word += c;
                continue;
            }
            // The closing quote ends the argument at once, even without a blank after it: "a"b
            // gives a and b. An empty pair of quotes gives an empty argument.
            in_quote = false;
            arguments.push_back(std::move(word));
            word.clear();
        } else if (in_word) {
            if (c != ' ') {
                word += c;
                continue;
            }
            in_word = false;
            arguments.push_back(std::move(word));
            word.clear();
        } else if (c == '"') {
            in_quote = true;
        } else if (c != ' ') {
            word += c;
            in_word = true;
        }
    }
    // A quote still open at the end of the line keeps what it has gathered.
    if (in_word || in_quote) arguments.push_back(std::move(word));
    return arguments;
}

// DOSBox Staging: every quote, wherever it stands, turns quoting on or off and is dropped.
std::vector<std::string> split_arguments_staging(std::string_view line) {
    std::vector<std::string> arguments;
    std::string word;
    // `any` records that an argument has begun even if it has no characters yet, so "" yields an
    // empty argument while a run of blanks yields none.
    bool quoted = false, any = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) arguments.push_back(std::move(word));
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) arguments.push_back(std::move(word));
    return arguments;
}

// "mount", "MOUNT.COM", "Z:\MOUNT" all run the emulator's mount program.
std::string command_name(std::string_view word) {
    // The prefixes come off in order, drive and then backslash, so Z:\MOUNT.COM becomes mount.
    // Another drive's prefix stays and keeps the name from matching.
    std::string name = lower(word);
    if (name.size() >= 2 && name[0] == 'z' && name[1] == ':') name.erase(0, 2);
    if (!name.empty() && name[0] == '\\') name.erase(0, 1);
    if (name.ends_with(".com")) name.resize(name.size() - 4);
    return name;
}

// `~`, `~/...` and `~user/...` as the emulators resolve them.
fs::path expand_home(const std::string &written, const fs::path &home) {
    // For ~anna/dos the slash is at 5, so the user is the 4 characters from 1 and the rest starts
    // at 6. An account the system does not know leaves the text as written, which then counts as a
    // relative path.
    if (written.empty() || written[0] != '~') return written;
    const std::size_t slash = written.find('/');
    const std::string user = written.substr(1, slash == std::string::npos ? slash : slash - 1);
    fs::path base;
    if (user.empty()) {
        base = home;
    } else if (const passwd *account = ::getpwnam(user.c_str())) {
        base = account->pw_dir;
    } else {
        return written;
    }
    return slash == std::string::npos ? base : base / written.substr(slash + 1);
}

// Options that take the next argument as their value.
bool takes_value(const std::string &option) {
    // An option missing from this list would leave its value among the positional arguments, where
    // it could be taken for the drive or the path.
    static constexpr std::array<std::string_view, 9> with_value = {
        "-t", "-label", "-freesize", "-size", "-usecd", "-fs", "-ide", "-chs", "-z"};
    return std::find(with_value.begin(), with_value.end(), option) != with_value.end();
}

// One mount or imgmount line after splitting. positional[0] is the drive and positional[1] the
// path; `elsewhere` marks a command that gives the programs no drive, which read_mounts skips.
struct MountCommand {
    bool image_command = false;
    std::vector<std::string> positional;
    std::string type, filesystem;
    bool read_only = false, from_config_folder = false, unmount = false, elsewhere = false;
};

MountCommand parse_command(bool image_command, const std::vector<std::string> &arguments) {
    MountCommand command;
    command.image_command = image_command;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // A lone "-" counts as positional. Positional arguments keep their case, since host paths
        // depend on it; only options and their values are lowered.
        if (argument.size() < 2 || argument[0] != '-') {
            command.positional.push_back(argument);
            continue;
        }
        const std::string option = lower(argument);
        if (takes_value(option)) {
            // Advancing i here consumes the value, so the loop does not see it again. An option at
            // the end of the line gets an empty value.
            const std::string value = i + 1 < arguments.size() ? lower(arguments[++i]) : "";
            if (option == "-t") command.type = value;
            if (option == "-fs") command.filesystem = value;
            if (option == "-z") command.elsewhere = true; // moves the emulator's own drive
        } else if (option == "-u") {
            command.unmount = true;
        } else if (option == "-ro") {
            command.read_only = true;
        } else if (option == "-pr") {
            command.from_config_folder = true;
        } else if (option == "-cd") {
            command.elsewhere = true; // lists CD drives, mounts nothing
        }
    }
    return command;
}

// Accepts "c" and "c:" alike and returns 'C'; longer words, other second characters and
// non-letters give none.
std::optional<char> drive_letter(const std::string &argument) {
    if (argument.empty() || argument.size() > 2 || !is_ascii_letter(argument[0])) return {};
    if (argument.size() == 2 && argument[1] != ':') return {};
    return ascii_upper(argument[0]);
}

// Needs at least two positional arguments, which read_mounts checks before the call. The kind
// stays `folder` unless one of the tests below applies, and their order decides when several do.
EmulatorMount mount_of(const MountCommand &command, char drive, int line,
                       const MountContext &context) {
    EmulatorMount mount;
    mount.drive = drive;
    mount.line = line;
    mount.written = command.positional[1];
    fs::path path = expand_home(mount.written, context.home);
    // With -pr, dos beside a configuration in /srv/conf becomes /srv/conf/dos. Without it the path
    // stays relative and ends as MountKind::relative.
    if (path.is_relative() && command.from_config_folder) path = context.config_folder / path;
    // "/srv/dos/" is the folder /srv/dos.
    mount.folder = path.lexically_normal();
    // A trailing slash leaves the normalized path without a filename, and its parent is the same
    // folder without the slash. The root has no relative part and is kept as it is.
    if (!mount.folder.has_filename() && mount.folder.has_relative_path())
        mount.folder = mount.folder.parent_path();
    // These options settle the kind without looking at the disk, so an image is reported as one
    // even if its file is absent.
    if (command.image_command || command.type == "iso" || command.type == "hdd" ||
        command.type == "fat" || !command.filesystem.empty()) {
        mount.kind = MountKind::image;
    } else if (command.type == "overlay") {
        mount.kind = MountKind::overlay;
    } else if (path.is_relative()) {
        // Must come before the file test below, which would look a relative path up from this
        // process's own working directory.
        mount.kind = MountKind::relative;
    } else if (std::error_code ec; fs::is_regular_file(path, ec)) {
        mount.kind = MountKind::image; // DOSBox Staging mounts an image with `mount` as well
    } else if (command.read_only || command.type == "cdrom") {
        mount.kind = MountKind::read_only;
    }
    return mount;
}

// Reads the file whole; none when it cannot be read or is no file (a folder, say).
std::optional<std::string> read_text(const fs::path &path) {
    if (std::error_code ec; !fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // Only a read error on the input counts as failure. An empty file sets the fail bit of `text`,
    // not of `in`, and comes back as an empty string.
    if (in.bad()) return std::nullopt;
    return text.str();
}

// Judges by the file name alone and tests "staging" first, so dosbox-x-staging.conf counts as
// DOSBox Staging. A name that fits neither test is taken as plain DOSBox.
Emulator emulator_of(const fs::path &file) {
    const std::string name = lower(file.filename().string());
    if (name.find("staging") != std::string::npos) return Emulator::dosbox_staging;
    if (name.starts_with("dosbox-x")) return Emulator::dosbox_x;
    return Emulator::dosbox;
}

// The newest of the files named `prefix<version>.conf` in a folder, leaving out the names that
// start with `other` (another emulator's file beside them).
std::optional<fs::path> newest_versioned(const fs::path &folder, const std::string &prefix,
                                         const std::string &other) {
    std::optional<fs::path> newest;
    std::string newest_version;
    std::error_code ec;
    // A folder that is missing or cannot be opened sets ec and ends the loop without an exception,
    // so the result is none.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(".conf")) continue;
        if (!other.empty() && name.starts_with(other)) continue;
        if (std::error_code file_ec; !fs::is_regular_file(it->path(), file_ec)) continue;
        // The 5 is the length of ".conf": dosbox-0.74-3.conf with the prefix dosbox- leaves
        // 0.74-3.
        const std::string version = name.substr(prefix.size(), name.size() - prefix.size() - 5);
        // Directory order is not fixed, so equal versions are settled by the smaller name:
        // dosbox-0.074.conf wins over dosbox-0.74.conf, as both read as 0 and 74.
        if (!newest || newer_version(version, newest_version) ||
            (!newer_version(newest_version, version) && name < newest->filename().string())) {
            newest = it->path();
            newest_version = version;
        }
    }
    return newest;
}

// The order of the arguments is the order of preference; a folder of that name does not count.
std::optional<fs::path> first_existing(std::initializer_list<fs::path> paths) {
    for (const fs::path &path : paths)
        if (std::error_code ec; fs::is_regular_file(path, ec)) return path;
    return std::nullopt;
}

} // namespace

std::string_view emulator_name(Emulator emulator) {
    switch (emulator) {
    case Emulator::dosbox_staging:
        return "DOSBox Staging";
    case Emulator::dosbox_x:
        return "DOSBox-X";
    default:
        return "DOSBox";
    }
}

// Replays the mount commands in file order, since an unmount affects only what was mounted before
// it. No condition or jump of the batch language is followed.
std::vector<EmulatorMount> read_mounts(std::string_view config_text, Emulator emulator,
                                       const MountContext &context) {
    std::vector<EmulatorMount> mounts;
    bool in_autoexec = false;
    int number = 0;
    std::size_t start = 0;
    while (start < config_text.size()) {
        std::size_t end = config_text.find('\n', start);
        if (end == std::string_view::npos) end = config_text.size();
        const std::string_view line = trimmed(config_text.substr(start, end - start));
        start = end + 1;
        // Counted before any line is skipped, so comments and blank lines are included and the
        // first line is 1.
        ++number;
        if (line.empty() || line[0] == '#' || line[0] == '%') continue;
        if (line[0] == '[') {
            const std::size_t close = line.find(']');
            // A header without a closing bracket leaves the current section in force. Several
            // autoexec sections add to the same list.
            if (close != std::string_view::npos)
                in_autoexec = lower(line.substr(1, close - 1)) == "autoexec";
            continue;
        }
        if (!in_autoexec) continue;
        std::string_view commandline = line;
        if (commandline[0] == '@') commandline = trimmed(commandline.substr(1));
        // Without a blank, find gives npos and min turns it into the length, so the whole line is
        // the name and `rest` is empty.
        const std::size_t blank = std::min(commandline.find(' '), commandline.size());
        const std::string name = command_name(commandline.substr(0, blank));
        if (name != "mount" && name != "imgmount") continue;
        const std::string_view rest = commandline.substr(blank);
        const MountCommand command =
            parse_command(name == "imgmount", emulator == Emulator::dosbox_staging
                                                  ? split_arguments_staging(rest)
                                                  : split_arguments_dosbox(rest));
        if (command.elsewhere || command.positional.empty()) continue;
        const auto drive = drive_letter(command.positional[0]);
        if (!drive) continue;
        const auto mounted = std::find_if(mounts.begin(), mounts.end(),
                                          [&](const auto &m) { return m.drive == *drive; });
        // Handled before the checks below, because an unmount needs no path and its drive is
        // normally in the list. Releasing a drive that is not mounted changes nothing.
        if (command.unmount) {
            if (mounted != mounts.end()) mounts.erase(mounted);
            continue;
        }
        // Z: is the emulator's own drive; a letter already mounted stays as it is.
        if (*drive == 'Z' || mounted != mounts.end() || command.positional.size() < 2) continue;
        mounts.push_back(mount_of(command, *drive, number, context));
    }
    // A letter stands in the list at most once, so the order is fully determined.
    std::sort(mounts.begin(), mounts.end(),
              [](const auto &a, const auto &b) { return a.drive < b.drive; });
    return mounts;
}

// Compares the runs of digits as numbers, left to right, and ignores what stands between them:
// 0.74-3 is 0, 74, 3 and beats 0, 74 because a longer list wins when its start is equal. Two texts
// with the same numbers are not newer either way.
bool newer_version(std::string_view a, std::string_view b) {
    const auto numbers = [](std::string_view text) {
        std::vector<unsigned long> parts;
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] < '0' || text[i] > '9') {
                ++i;
                continue;
            }
            unsigned long value = 0;
            // The cap keeps a long run of digits from wrapping round where unsigned long has 64
            // bits; the remaining digits are still consumed. Numbers beyond the cap compare equal.
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
                value = std::min(value * 10 + static_cast<unsigned long>(text[i] - '0'), 1ul << 40);
            parts.push_back(value);
        }
        return parts;
    };
    return numbers(b) < numbers(a);
}

// Gives at most one file per emulator. The order of the additions matters: choose_config keeps the
// earlier one on a tie.
std::vector<ConfigFile> user_config_files(const ConfigPlaces &places) {
    std::vector<ConfigFile> files;
    const fs::path dosbox_folder = places.home / ".dosbox";
    // The prefix dosbox- also fits the Staging file that may lie in the same folder, hence the
    // excluded name.
    if (auto file = newest_versioned(dosbox_folder, "dosbox-", "dosbox-staging"))
        files.push_back({*file, Emulator::dosbox});
    const fs::path config_home =
        places.xdg_config_home.empty() ? places.home / ".config" : fs::path(places.xdg_config_home);
    if (auto file = first_existing({config_home / "dosbox" / "dosbox-staging.conf",
                                    config_home / "dosbox" / "dosbox-staging-git.conf",
                                    dosbox_folder / "dosbox-staging.conf"}))
        files.push_back({*file, Emulator::dosbox_staging});
    // DOSBox-X takes XDG_CONFIG_HOME only when it is an absolute path.
    const fs::path x_folder =
        (places.xdg_config_home.starts_with('/') ? fs::path(places.xdg_config_home)
                                                 : places.home / ".config") /
        "dosbox-x";
    // The two fixed names come first; the folder is searched for versioned names only when neither
    // exists.
    auto x_file = first_existing({x_folder / "dosbox-x.conf", x_folder / "dosbox.conf"});
    if (!x_file) x_file = newest_versioned(x_folder, "dosbox-x-", "");
    if (x_file) files.push_back({*x_file, Emulator::dosbox_x});
    return files;
}

ConfigChoice choose_config(const ConfigPlaces &places) {
    ConfigChoice choice;
    // A named file is final: if it cannot be read, `file` is still set with `read` false, and the
    // user files are not tried in its place.
    if (places.named) {
        choice.reason = "TORVA_DOSBOX_CONF";
        if (places.named->empty()) return choice;
        std::error_code ec;
        const fs::path path = fs::absolute(*places.named, ec);
        choice.file = ConfigFile{ec ? fs::path(*places.named) : path, emulator_of(path)};
        const auto text = read_text(choice.file->path);
        choice.read = text.has_value();
        choice.text = text.value_or("");
        return choice;
    }
    // A readable user file with what the ranking needs. `changed` stays zero when stat fails,
    // which ranks the file behind one changed after 1970.
    struct Candidate {
        ConfigFile file;
        std::string text;
        bool mounts = false;
        struct timespec changed {};
    };
    std::vector<Candidate> candidates;
    for (const ConfigFile &file : user_config_files(places)) {
        const auto text = read_text(file.path);
        if (!text) continue;
        Candidate candidate{file, *text, false, {}};
        // The -pr paths are resolved from the folder of this candidate, so the context is built
        // anew for each file.
        const MountContext context{places.home, file.path.parent_path()};
        candidate.mounts = !read_mounts(*text, file.emulator, context).empty();
        struct stat st;
        if (::stat(file.path.c_str(), &st) == 0) candidate.changed = st.st_mtim;
        candidates.push_back(std::move(candidate));
    }
    if (candidates.empty()) return choice;
    const auto later = [](const timespec &a, const timespec &b) {
        return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
    };
    // Points into `candidates`, which must not grow from here on.
    const Candidate *best = &candidates.front();
    // A file that mounts a drive beats a newer one that mounts none; time decides only between
    // equals. The strict comparison leaves the earlier candidate in place when the times are the
    // same.
    for (const Candidate &candidate : candidates)
        if ((candidate.mounts && !best->mounts) ||
            (candidate.mounts == best->mounts && later(candidate.changed, best->changed)))
            best = &candidate;
    choice.file = best->file;
    choice.text = best->text;
    choice.read = true;
    // With a single candidate there was no choice to explain, so the reason stays empty.
    if (candidates.size() > 1)
        choice.reason = best->mounts ? "of " + std::to_string(candidates.size()) +
                                           " user files, the newest that mounts a drive"
                                     : "of " + std::to_string(candidates.size()) +
                                           " user files, the newest; none mounts a drive";
    return choice;
}

} // namespace torva::platform
