/*
 * Answers lookups of DOS names without regard to case from directory listings held in memory.
 * find() compares the stat it is given with the times stamped on the listing and reads the
 * directory again when either differs. added() and removed() edit a kept listing and stamp it with
 * the folder's new times, so that our own change does not force a new reading. A second, shorter
 * memory holds stats by path: folder_stat() fills it during an Operation, and a noted change or
 * the end of the outermost Operation empties it.
 */
#include "platform/dos_fs_listings.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dos_names.h"
#include "platform/drive_map.h"

namespace torva::platform::listings {
namespace {

// Inode numbers are unique only within one file system, so the device is part of the key.
struct DirectoryKey {
    dev_t device;
    ino_t inode;
    bool operator<(const DirectoryKey &other) const {
        return std::pair(device, inode) < std::pair(other.device, other.inode);
    }
};

bool same_time(const struct timespec &a, const struct timespec &b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The names of one directory, grouped by their upper-case form; each group is kept sorted
// byte-wise, so that its first name is the one a lookup without regard to case finds.
struct Listing {
    // Both times start at zero, so a listing find() has just created does not match a folder with
    // real times and gets read.
    struct timespec modified {};
    struct timespec changed {};
    std::unordered_map<std::string, std::vector<std::string>> by_upper;

    bool current_for(const struct stat &folder) const {
        return same_time(modified, folder.st_mtim) && same_time(changed, folder.st_ctim);
    }
    void stamp(const struct stat &folder) {
        modified = folder.st_mtim;
        changed = folder.st_ctim;
    }
    void add(const std::string &name) {
        auto &group = by_upper[ascii_upper(name)];
        // Adding readme, README and Readme in turn gives README, Readme, readme, as capitals sort
        // first; a name already there is not added twice.
        const auto at = std::lower_bound(group.begin(), group.end(), name);
        if (at == group.end() || *at != name) group.insert(at, name);
    }
    void remove(const std::string &name) {
        const auto found = by_upper.find(ascii_upper(name));
        if (found == by_upper.end()) return;
        auto &group = found->second;
        group.erase(std::remove(group.begin(), group.end(), name), group.end());
        if (group.empty()) by_upper.erase(found);
    }
};

bool keeping = false;

int operation_depth = 0;
unsigned long operation_number = 0;

// The folders the operation under way has looked in, by host path.
std::unordered_map<std::string, struct stat> &folders_seen() {
    static auto *seen = new std::unordered_map<std::string, struct stat>;
    return *seen;
}

std::map<DirectoryKey, Listing> &kept() {
    static auto *listings = new std::map<DirectoryKey, Listing>;
    return *listings;
}

// Reads the directory whole. The stat is taken before the first entry, so that a change made
// while it is read shows as a newer time at the next use.
bool read_listing(const std::string &folder_path, const struct stat &folder, Listing &out) {
    DIR *dir = ::opendir(folder_path.c_str());
    if (dir == nullptr) return false;
    out = Listing{};
    out.stamp(folder);
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        out.add(name);
    }
    ::closedir(dir);
    return true;
}

std::optional<std::string> first_match(const Listing &listing, const std::string &component) {
    const auto found = listing.by_upper.find(component);
    if (found == listing.by_upper.end() || found->second.empty()) return std::nullopt;
    return found->second.front();
}

// The kept listing of the directory open as `folder_fd`, when there is one.
Listing *listing_of(int folder_fd, struct stat &folder) {
    if (!keeping || ::fstat(folder_fd, &folder) != 0) return nullptr;
    const auto found = kept().find({folder.st_dev, folder.st_ino});
    return found == kept().end() ? nullptr : &found->second;
}

} // namespace

bool enabled() {
    return keeping;
}

void enable() {
    keeping = true;
}

void disable() {
    keeping = false;
    kept().clear();
    forget_drive_map(); // the next run works its drives out anew
}

std::optional<std::string> find(const std::string &folder_path, const struct stat &folder,
                                const std::string &component) {
    if (!keeping) {
        Listing once;
        // An exact upper-case name also sorts first in its group, so this shortcut agrees with the
        // full reading. access() follows links, so a dangling link fails here and is found by the
        // reading.
        if (::access((folder_path + "/" + component).c_str(), F_OK) == 0) return component;
        if (!read_listing(folder_path, folder, once)) return std::nullopt;
        return first_match(once, component);
    }
    Listing &listing = kept()[{folder.st_dev, folder.st_ino}];
    if (!listing.current_for(folder) && !read_listing(folder_path, folder, listing)) {
        // A failed read must leave no empty or outdated listing behind; `listing` dangles from
        // here on.
        kept().erase({folder.st_dev, folder.st_ino});
        return std::nullopt;
    }
    return first_match(listing, component);
}

Operation::Operation() {
    // The first outermost operation gets number 1, which leaves zero to mean none; a nested one
    // raises the depth to 2 and keeps the number.
    if (operation_depth++ == 0) ++operation_number;
}

Operation::~Operation() {
    if (--operation_depth == 0) folders_seen().clear();
}

unsigned long current_operation() {
    return operation_depth > 0 ? operation_number : 0;
}

bool folder_stat(const std::string &folder_path, struct stat &out) {
    if (operation_depth == 0) return ::stat(folder_path.c_str(), &out) == 0;
    auto &seen = folders_seen();
    if (const auto found = seen.find(folder_path); found != seen.end()) {
        out = found->second;
        return true;
    }
    // A failure is not remembered, so a folder made later in the same operation is found.
    if (::stat(folder_path.c_str(), &out) != 0) return false;
    seen.emplace(folder_path, out);
    return true;
}

void added(int folder_fd, const std::string &name) {
    // Needed even when a listing is updated below: a remembered stat has the folder's old times,
    // which would not match the new stamp, and find() would read the directory again.
    folders_seen().clear();
    struct stat folder;
    if (Listing *listing = listing_of(folder_fd, folder)) {
        listing->add(name);
        listing->stamp(folder);
    }
}

void removed(int folder_fd, const std::string &name) {
    folders_seen().clear();
    struct stat folder;
    if (Listing *listing = listing_of(folder_fd, folder)) {
        listing->remove(name);
        listing->stamp(folder);
    }
}

// The inode number may be given to a new directory, which must not meet the old listing. The entry
// in the parent's listing is left to removed().
void directory_removed(const struct stat &directory) {
    folders_seen().clear();
    kept().erase({directory.st_dev, directory.st_ino});
}

} // namespace torva::platform::listings
