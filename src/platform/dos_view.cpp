/*
 * Walks a DOS path on the host and reports where DOS would see other names than the host has.
 * view_path resolves one longer prefix after another until one is missing and fills a step from
 * each host entry; dos_path_problems turns those steps into messages. DOSBox's short names are
 * found by replaying its numbering over the whole parent folder. case_twins_of and owner_access
 * resolve their names themselves. No state is held here between calls.
 */
#include "platform/dos_view.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_fs.h"
#include "platform/dos_names.h"
#include "platform/drive_map.h"

namespace torva::platform {
namespace fs = std::filesystem;

namespace {

// The short name DOSBox gives each entry of a host folder, as it reads the folder: in the
// host's order, a longer name becoming the first characters of its base, "~" and the next
// free number, and its extension cut to three.
std::vector<std::pair<std::string, std::string>> dosbox_listing(const fs::path &folder) {
    // Entries stay in the order the host returns them, because the numbers given below depend on
    // which names came earlier. Sorting here would change the short names.
    std::vector<std::pair<std::string, std::string>> listing; // host name, DOS name
    std::vector<std::pair<std::string, int>> aliases;         // base kept, number
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string host = it->path().filename().string();
        std::string name = ascii_upper(host);
        bool alias = false;
        // Blanks are dropped, and dropping one is enough to force a number: "A B" becomes "AB" and
        // is listed as "AB~1".
        if (name.find(' ') != std::string::npos) {
            name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
            alias = true;
        }
        std::size_t dot = name.find('.');
        // More than three characters after the first dot, further dots included. "INDEX.HTML" has
        // 10 characters and its dot at 5, and 10 - 5 = 5 is over 4. Leading dots go as well, so
        // the dot has to be searched for again.
        if (dot != std::string::npos && name.size() - dot > 4) {
            name.erase(0, name.find_first_not_of('.'));
            alias = true;
            dot = name.find('.');
        }
        const std::size_t length = dot == std::string::npos ? name.size() : dot;
        alias = alias || length > 8;
        // A name that is short enough still gets a number when an earlier entry already shows it:
        // after "readme", a second entry "README" becomes "README~1".
        alias = alias || std::any_of(listing.begin(), listing.end(),
                                     [&](const auto &entry) { return entry.second == name; });
        std::string shown = name;
        if (alias) {
            // Numbers are counted per base of at most six characters, so two long names that share
            // their first six draw from the same sequence.
            const std::string base = name.substr(0, std::min<std::size_t>(length, 6));
            int number = 1;
            for (const auto &[kept, n] : aliases)
                if (kept == base) number = std::max(number, n + 1);
            aliases.emplace_back(base, number);
            std::string suffix = std::to_string(number);
            suffix.insert(suffix.begin(), '~');
            // The base gives way to the suffix so that both fit in 8 characters. "MYBBS-HOME"
            // keeps 6 and becomes "MYBBS-~1"; with number 10 the suffix takes 3, which leaves
            // "MYBBS~10". "INDEX" with "~1" makes 7, so the base stays whole.
            const std::size_t keep = length + suffix.size() <= 8 ? length : 8 - suffix.size();
            shown = name.substr(0, keep) + suffix;
            // The extension comes from the last dot, not the first, and is cut to the dot and
            // three characters: "INDEX.HTML" ends as "INDEX~1.HTM".
            if (const std::size_t last = name.rfind('.'); last != std::string::npos)
                shown += name.substr(last, 4);
            shown.resize(std::min<std::size_t>(shown.size(), 12));
        }
        if (!shown.empty() && shown.back() == '.') shown.pop_back();
        listing.emplace_back(host, shown);
    }
    return listing;
}

// Leaves out host_name itself, so an empty result means no twin. A folder that cannot be opened
// gives an empty result too. Sorting makes the order independent of the host's.
std::vector<std::string> twins_in(const fs::path &folder, const std::string &host_name) {
    std::vector<std::string> twins;
    std::error_code ec;
    const std::string wanted = ascii_upper(host_name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name != host_name && ascii_upper(name) == wanted) twins.push_back(name);
    }
    std::sort(twins.begin(), twins.end());
    return twins;
}

} // namespace

bool valid_83_name(std::string_view name) {
    if (name == "." || name == "..") return true;
    // Without a dot, find gives npos, and substr then takes the whole name as the base.
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    // The split is at the first dot, so a second one lands in the extension: "A.B.C" leaves "B.C"
    // and is refused.
    if (extension.find('.') != std::string_view::npos) return false;
    return std::all_of(base.begin(), base.end(), is_dos_name_character) &&
           std::all_of(extension.begin(), extension.end(), is_dos_name_character);
}

PathView view_path(std::string_view dos_path) {
    PathView view;
    const std::string full = strip_trailing_backslashes(full_path(dos_path));
    view.drive = full.empty() ? 'C' : full[0];
    // The letter test guards the index into the 26 drives; anything else counts as not mapped.
    const DriveSource source =
        is_ascii_letter(view.drive)
            ? drive_map().drives[static_cast<std::size_t>(ascii_upper(view.drive) - 'A')].source
            : DriveSource::none;
    view.drive_mapped = source == DriveSource::variable || source == DriveSource::emulator;
    view.drive_is_host_root = source == DriveSource::host_root;
    std::string prefix = full.substr(0, 2); // "C:"
    std::size_t start = 3;                  // after "C:\"
    view.complete = true;
    // For "C:\BBS\GFILES" the first round takes 3 to 6 and resolves "C:\BBS", the second takes 7
    // to 13 and resolves the whole path; start is then 14 and the loop ends. A bare root has no
    // component, so it yields no steps and stays complete.
    while (start < full.size()) {
        const std::size_t end = std::min(full.find('\\', start), full.size());
        if (end == start) break;
        prefix += '\\';
        prefix.append(full, start, end - start);
        PathStep step;
        step.dos_path = prefix;
        const HostName where = resolve(prefix);
        // The missing component is still recorded, with its DOS path only. Its empty host_name is
        // what tells dos_path_problems to pass over it.
        if (where.error != dos_error::none || !where.exists) {
            view.complete = false;
            view.steps.push_back(step);
            break;
        }
        step.host_name = where.host.filename().string();
        std::error_code ec;
        step.is_directory = fs::is_directory(where.host, ec);
        step.valid_83 = valid_83_name(step.host_name);
        // The number in a short name depends on the entries before it, so the whole parent folder
        // is listed to learn one name. Names valid as they stand skip that work.
        if (!step.valid_83)
            for (const auto &[host, shown] : dosbox_listing(where.host.parent_path()))
                if (host == step.host_name) step.dos_shows = shown;
        step.case_twins = twins_in(where.host.parent_path(), step.host_name);
        view.steps.push_back(step);
        start = end + 1;
    }
    return view;
}

std::vector<std::string> dos_path_problems(std::string_view dos_path) {
    const PathView view = view_path(dos_path);
    std::vector<std::string> problems;
    if (view.drive_is_host_root)
        problems.push_back("drive C: is unmapped: the host's root /");
    for (const PathStep &step : view.steps)
        if (!step.host_name.empty() && !step.valid_83)
            problems.push_back("DOS shows " + step.host_name + " as " +
                               (step.dos_shows.empty() ? std::string("another name")
                                                       : step.dos_shows));
    return problems;
}

std::vector<std::string> case_twins_of(std::string_view dos_name) {
    const HostName where = resolve(dos_name);
    if (where.error != dos_error::none || !where.exists) return {};
    const std::string host_name = where.host.filename().string();
    std::vector<std::string> twins = twins_in(where.host.parent_path(), host_name);
    // twins_in leaves out the name asked for, so it is added only once another spelling is known
    // to exist.
    if (twins.empty()) return {};
    twins.push_back(host_name);
    std::sort(twins.begin(), twins.end());
    return twins;
}

// Gives no answer, rather than one of no access, when either name does not exist or its status
// cannot be read.
std::optional<OwnerAccess> owner_access(std::string_view dos_name, std::string_view directory) {
    const HostName file = resolve(dos_name), folder = resolve(directory);
    struct stat file_st {
    }, folder_st{};
    if (!file.exists || !folder.exists || ::stat(file.host.c_str(), &file_st) != 0 ||
        ::stat(folder.host.c_str(), &folder_st) != 0)
        return std::nullopt;
    const uid_t owner = folder_st.st_uid;
    const mode_t mode = file_st.st_mode;
    OwnerAccess access;
    if (owner == 0) return OwnerAccess{true, (mode & 0222) != 0}; // root: DOS's read-only aside
    // The first class that matches decides alone, as in Unix permission checks: owner, then group,
    // then others. With mode 0640 the file's owner reads and writes, a group member only reads,
    // and anyone else gets neither; an owner denied by the owner bits gains nothing from the
    // others' bits.
    if (file_st.st_uid == owner) return OwnerAccess{(mode & S_IRUSR) != 0, (mode & S_IWUSR) != 0};
    // The owner's groups: the primary one and those that list the account.
    bool in_group = false;
    // If the account has no passwd entry, its groups are unknown and the bits for others decide.
    if (const passwd *account = ::getpwuid(owner)) {
        // The first call has no room for groups and serves to set count to the number needed. The
        // second fills the vector and sets count to the number stored, which bounds the search.
        int count = 0;
        ::getgrouplist(account->pw_name, account->pw_gid, nullptr, &count);
        std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 1)));
        if (::getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count) >= 0)
            in_group = std::find(groups.begin(), groups.begin() + count, file_st.st_gid) !=
                       groups.begin() + count;
    }
    if (in_group) return OwnerAccess{(mode & S_IRGRP) != 0, (mode & S_IWGRP) != 0};
    access.readable = (mode & S_IROTH) != 0;
    access.writable = (mode & S_IWOTH) != 0;
    return access;
}

} // namespace torva::platform
