#include "platform/dos_fs_places.h"

#include "platform/dos_fs_listings.h"
#include "platform/drive_map.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/openat2.h>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace torva::platform {
namespace fs = std::filesystem;

namespace {

std::string &refusal_note() {
    static auto *note = new std::string;
    return *note;
}

std::optional<fs::path> real_path(const fs::path &path) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr) return std::nullopt;
    return fs::path(buffer);
}

// Whether the real path `inner` is `outer` or lies below it, comparing whole components.
bool lies_in(const fs::path &inner, const fs::path &outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o) {
        if (o->empty()) continue;
        if (i == inner.end() || *i != *o) return false;
        ++i;
    }
    return true;
}

// A mapped drive as a run sees it: the folder its variable names, that folder's real path, and
// the folder itself held open as a path, below which the kernel proves where a change happens.
struct Drive {
    fs::path folder;
    std::optional<fs::path> real;
    FileHandle root;
};

std::vector<Drive> find_drives() {
    std::vector<Drive> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const auto folder = drive_folder(letter);
        if (!folder) continue;
        Drive drive{*folder, real_path(*folder), {}};
        if (drive.real)
            drive.root = FileHandle(::open(drive.real->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        drives.push_back(std::move(drive));
    }
    return drives;
}

// A run that keeps its listings also keeps its drives: the mappings do not change during a
// run, and a change of them is seen. Otherwise (the tests) they are found anew every time.
const std::vector<Drive> &drives() {
    static auto *kept = new std::vector<Drive>;
    static auto *kept_for = new std::optional<std::string>;
    if (!listings::enabled()) {
        kept_for->reset();
        *kept = find_drives();
        return *kept;
    }
    std::string mappings = places::drive_mappings();
    if (*kept_for != mappings) {
        *kept = find_drives();
        *kept_for = std::move(mappings);
    }
    return *kept;
}

// The real folder of the mapped drive that holds a real path (drive C: is the host root when no
// variable maps it, and then holds everything). A drive whose folder was not there when the
// drives were found is looked for again.
std::optional<fs::path> drive_holding(const fs::path &real) {
    for (const Drive &drive : drives()) {
        const auto folder = drive.real ? drive.real : real_path(drive.folder);
        if (folder && lies_in(real, *folder)) return folder;
    }
    return std::nullopt;
}

// Where a link leads: its real path, or for a link to a name still to be made, that name in
// the real folder it points into.
fs::path where_link_leads(const fs::path &link) {
    if (const auto real = real_path(link)) return *real;
    std::error_code ec;
    const fs::path target = fs::read_symlink(link, ec);
    if (ec) return link;
    const fs::path lexical =
        (target.is_absolute() ? target : link.parent_path() / target).lexically_normal();
    if (const auto folder = real_path(lexical.parent_path())) return *folder / lexical.filename();
    return lexical;
}

// The report of a refusal names the link inside the drives that leads off them: the first
// link on the way to the name whose own folder lies on a drive and whose target does not.
std::string describe_refusal(const fs::path &host, const fs::path &real) {
    fs::path prefix;
    for (const auto &part : host) {
        prefix /= part;
        struct stat st;
        if (::lstat(prefix.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
        const auto folder = real_path(prefix.parent_path());
        if (!folder || !drive_holding(*folder)) continue; // on the way to a drive's own folder
        const fs::path leads = where_link_leads(prefix);
        const auto leads_folder = real_path(leads.parent_path());
        if (leads_folder && drive_holding(*leads_folder) && real_path(leads)) continue;
        return "the link " + prefix.string() + " leads to " + leads.string() +
               ", outside the folders mapped as drives";
    }
    return "host path " + host.string() + " leads to " + real.string() +
           ", outside the folders mapped as drives";
}

// The real folder of a name and the entry in it, a link at the name followed when asked (the
// last name need not exist: a link may point at a file still to be made).
struct Location {
    fs::path folder;
    std::string name;
};

int locate(const fs::path &host, places::LastLink last, Location &out) {
    fs::path current = host;
    for (int hops = 0; hops < 40; ++hops) {
        const fs::path name = current.filename();
        if (name.empty() || name == "." || name == "..") return dos_error::path_not_found;
        const fs::path parent = current.has_parent_path() ? current.parent_path() : fs::path(".");
        const auto folder = real_path(parent);
        if (!folder) {
            return errno == ENOENT || errno == ENOTDIR ? dos_error::path_not_found
                                                       : dos_code_from_errno(errno);
        }
        const fs::path entry = *folder / name;
        struct stat st;
        if (last == places::LastLink::kept || ::lstat(entry.c_str(), &st) != 0 ||
            !S_ISLNK(st.st_mode)) {
            out = {*folder, name.string()};
            return dos_error::none;
        }
        std::error_code ec;
        const fs::path target = fs::read_symlink(entry, ec);
        if (ec) return dos_code_from_errno(ec.value());
        current = target.is_absolute() ? target : *folder / target;
    }
    return dos_error::path_not_found; // links that lead round in a circle
}

// Opens a folder below a drive's folder without following any link, so that a link put on the
// way since the folder's real path was taken is found out: with openat2 where the kernel has
// it, otherwise one component at a time.
bool openat2_allowed = true;

int open_beneath(int drive, const fs::path &relative) {
    static bool kernel_has_openat2 = true;
    if (kernel_has_openat2 && openat2_allowed) {
        struct open_how how = {};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, drive, relative.c_str(), &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        // Older kernels do not know the call or its flags; a sandbox may forbid it.
        if (errno != ENOSYS && errno != EPERM && errno != EINVAL && errno != E2BIG) return -1;
        if (errno == ENOSYS) kernel_has_openat2 = false;
    }
    FileHandle current(::fcntl(drive, F_DUPFD_CLOEXEC, 0));
    if (!current.is_open()) return -1;
    for (const auto &part : relative) {
        const int next =
            ::openat(current.fd(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return -1;
        current = FileHandle(next);
    }
    return current.release();
}

// The common case in one call: a name whose folder lies below a drive's folder with no link on
// the way. The kernel opens the folder from the drive's folder held open for the run, following
// no link, so nothing put on the way since can lead it elsewhere; the real place is then the
// drive's real folder with the same names below it. Anything else (a link on the way, a name in
// a drive's own folder, a folder not there) takes the walk that finds where links lead.
bool open_below_drive(const fs::path &host, places::LastLink last, places::Place &out) {
    const fs::path name = host.filename();
    if (name.empty() || name == "." || name == "..") return false;
    const fs::path parent = host.parent_path();
    for (const Drive &drive : drives()) {
        if (!drive.root.is_open()) continue;
        auto part = parent.begin();
        bool below = true;
        for (const auto &component : drive.folder) {
            if (component.empty()) continue;
            if (part == parent.end() || *part != component) {
                below = false;
                break;
            }
            ++part;
        }
        if (!below) continue;
        fs::path relative;
        for (; part != parent.end(); ++part) {
            if (part->empty()) continue;
            if (*part == "." || *part == "..") return false;
            relative /= *part;
        }
        // A drive's own folder is used only through the walk, which proves it is still there.
        if (relative.empty()) continue;
        FileHandle folder(open_beneath(drive.root.fd(), relative));
        if (!folder.is_open()) continue;
        struct stat st;
        if (last == places::LastLink::followed &&
            ::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode))
            return false;
        out = {std::move(folder), name.string(), *drive.real / relative / name};
        return true;
    }
    return false;
}

} // namespace

namespace places {

// What the drives depend on: the folders of the mapping, which is kept for a run.
std::string drive_mappings() {
    return drive_map().key;
}

int refuse(const fs::path &host, const fs::path &real) {
    refusal_note() = describe_refusal(host, real);
    return dos_error::access_denied;
}

void use_openat2(bool allowed) {
    openat2_allowed = allowed;
}

void clear_refusal() {
    refusal_note().clear();
}

void note_refusal(std::string reason) {
    refusal_note() = std::move(reason);
}

int open_place(const fs::path &host, LastLink last, Place &out) {
    if (open_below_drive(host, last, out)) return dos_error::none;
    Location where;
    if (const int code = locate(host, last, where); code != dos_error::none) return code;
    const fs::path real = where.folder / where.name;
    const auto drive = drive_holding(where.folder);
    if (!drive) return refuse(host, real);
    FileHandle root(::open(drive->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root.is_open()) return dos_code_from_errno(errno);
    const fs::path relative = where.folder.lexically_relative(*drive);
    FileHandle folder;
    if (relative.empty() || relative == ".") {
        folder = std::move(root);
    } else {
        folder = FileHandle(open_beneath(root.fd(), relative));
        if (!folder.is_open()) {
            // A link put on the way after the real path was taken.
            if (errno == ELOOP || errno == EXDEV || errno == ENOTDIR) return refuse(host, real);
            return errno == ENOENT ? dos_error::path_not_found : dos_code_from_errno(errno);
        }
    }
    out = {std::move(folder), where.name, real};
    return dos_error::none;
}

} // namespace places

std::string refusal_reason() {
    return refusal_note();
}

int check_on_drives(std::string_view name) {
    places::clear_refusal();
    const HostName where = resolve(name);
    if (where.host.empty()) return dos_error::none; // no drive: the change fails on its own
    if (places::Place place; open_below_drive(where.host, places::LastLink::followed, place))
        return dos_error::none;
    // An existing name may be a drive's own folder, which lies on the drive though its parent
    // need not.
    if (const auto real = real_path(where.host))
        return drive_holding(*real) ? dos_error::none : places::refuse(where.host, *real);
    places::Place place;
    const int code = places::open_place(where.host, places::LastLink::followed, place);
    // Only a link is refused here; a name that is off the drives for want of its drive's
    // folder fails on its own when it is made, as it always has.
    if (code == dos_error::access_denied && refusal_note().starts_with("the link ")) return code;
    places::clear_refusal();
    return dos_error::none;
}

} // namespace torva::platform
