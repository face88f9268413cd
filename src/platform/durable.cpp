/*
 * Makes changes of directory entries last on disk, reads and sets permission bits, and clears away
 * leftover copies. Names are resolved to the host first, and failures come back as DOS error
 * codes. What changes an entry also goes through open_place, then works by name relative to the
 * folder held open, so the change stays on the mapped drives.
 */
#include "platform/durable.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/dos_fs_listings.h"
#include "platform/dos_fs_places.h"
#include "platform/fault_points.h"

namespace torva::platform {

namespace {

// A code from the fault point is returned before fsync is tried. EIO is told apart as a failed
// disk write; other errors take the general translation.
int sync_open_directory(int fd) {
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    // A file system that cannot sync a directory (EINVAL) keeps its names another way.
    if (::fsync(fd) != 0 && errno != EINVAL)
        return errno == EIO ? dos_error::disk_write_failed : dos_code_from_errno(errno);
    return dos_error::none;
}

} // namespace

int sync_directory(std::string_view dos_directory) {
    const HostName where = resolve(dos_directory);
    if (where.error != dos_error::none) return where.error;
    if (!where.exists) return dos_error::path_not_found;
    // Opened for reading, not with O_PATH, because fsync refuses an O_PATH descriptor.
    const int fd = ::open(where.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return dos_code_from_errno(errno);
    const int code = sync_open_directory(fd);
    ::close(fd);
    return code;
}

// Counts on a full path that starts with drive, colon and backslash: "C:\BBS\USER.LST" has its
// last backslash at 6 and gives "C:\BBS". The root gives itself.
std::string parent_directory(std::string_view dos_name) {
    const std::string full = full_path(dos_name);
    const auto cut = full.find_last_of('\\');
    if (cut == std::string::npos) return {};
    // "C:\STUFF.DAT" lies in the root "C:\".
    return cut <= 2 ? full.substr(0, 3) : full.substr(0, cut);
}

int sync_parent_directory(std::string_view dos_name) {
    const std::string parent = parent_directory(dos_name);
    if (parent.empty()) return dos_error::path_not_found;
    return sync_directory(parent);
}

// Leaves `mode` untouched unless it succeeds. A link gives the mode of its target.
int entry_mode(std::string_view dos_name, unsigned &mode) {
    const HostName where = resolve(dos_name);
    if (where.error != dos_error::none) return where.error;
    if (!where.exists) return dos_error::file_not_found;
    struct stat st;
    if (::stat(where.host.c_str(), &st) != 0) return dos_code_from_errno(errno);
    mode = static_cast<unsigned>(st.st_mode & 07777);
    return dos_error::none;
}

int set_entry_mode(std::string_view dos_name, unsigned mode) {
    const HostName where = resolve(dos_name);
    if (where.error != dos_error::none) return where.error;
    if (!where.exists) return dos_error::file_not_found;
    // A mode is a change too: only for what lies on the drives.
    places::clear_refusal();
    places::Place place;
    if (const int code = places::open_place(where.host, places::LastLink::followed, place);
        code != dos_error::none)
        return code;
    struct stat now;
    if (::fstatat(place.folder.fd(), place.name.c_str(), &now, 0) != 0)
        return dos_code_from_errno(errno);
    // The permission bits only, and the set-group-ID bit a directory takes from its parent.
    const mode_t bits = static_cast<mode_t>(mode & 0777u) | (now.st_mode & S_ISGID);
    if (::fchmodat(place.folder.fd(), place.name.c_str(), bits, 0) != 0)
        return dos_code_from_errno(errno);
    return dos_error::none;
}

int remove_unfinished_copies(std::string_view dos_name) {
    const HostName where = resolve(dos_name);
    // No folder, no copy in it.
    if (where.error == dos_error::path_not_found) return dos_error::none;
    if (where.error != dos_error::none) return where.error;
    places::clear_refusal();
    places::Place place;
    if (const int code = places::open_place(where.host, places::LastLink::followed, place);
        code != dos_error::none)
        return code;
    // The place's folder is open with O_PATH and can be neither listed nor synced; opening "."
    // from it gives a readable descriptor of the very same folder.
    const int fd = ::openat(place.folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return dos_code_from_errno(errno);
    // On success the stream owns `fd` and closedir closes it; only a failure leaves it to be
    // closed here.
    DIR *folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return dos_code_from_errno(errno);
    }
    const std::string prefix = "." + place.name + ".";
    // A copy is a dot, the host name, a dot and exactly six hex digits: for "USER.LST" the prefix
    // has 10 characters, so ".USER.LST.1a2b3c" with 16 matches.
    const auto is_copy = [&](const std::string &name) {
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            return false;
        for (std::size_t i = prefix.size(); i < name.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
        return true;
    };
    // Names are gathered first, so that no entry is removed while the folder is still being read.
    std::vector<std::string> copies;
    while (const dirent *entry = ::readdir(folder))
        if (is_copy(entry->d_name)) copies.emplace_back(entry->d_name);
    int code = dos_error::none;
    for (const std::string &name : copies) {
        if (::unlinkat(::dirfd(folder), name.c_str(), 0) != 0) {
            // The first failure is the one reported, but the remaining copies are still tried.
            if (code == dos_error::none) code = dos_code_from_errno(errno);
            continue;
        }
        listings::removed(::dirfd(folder), name);
    }
    // Synced even after a failed removal, since other copies may have gone; a sync error never
    // hides an earlier one.
    if (!copies.empty()) {
        const int synced = sync_open_directory(::dirfd(folder));
        if (code == dos_error::none) code = synced;
    }
    ::closedir(folder);
    return code;
}

} // namespace torva::platform
