#include "installation/rollback.h"

#include <algorithm>
#include <utility>

#include "installation/crc32.h"
#include "installation/release_files.h"
#include "platform/dos_fs.h"
#include "platform/durable.h"

namespace torva::installation {
namespace pf = torva::platform;

namespace {

// A step is put back once its directory is on the disk; one the disk could not write is left
// for the next put-back, which finds the step done and syncs again.
void sync_parent(std::string_view name, std::vector<std::string> &left) {
    if (pf::sync_parent_directory(name) != 0)
        left.push_back(std::string(name) + ": its directory could not be written to the disk");
}

bool changed_before(const std::string &name, const pf::FileTime &time) {
    pf::FileTime changed;
    return pf::get_change_time(name, changed) == 0 &&
           std::pair(changed.seconds, changed.nanoseconds) < std::pair(time.seconds, time.nanoseconds);
}

// Why the kept file cannot be put back, or nothing: gone from the folder (put back already
// when the file in its place is the kept one), changed, or unreadable.
std::string kept_problem(const std::string &base, const KeptFile &f) {
    const std::string kept = base + "\\" + f.kept;
    const std::string shown = f.path + " from " + pf::full_path(kept);
    if (!pf::entry_exists(kept))
        return holds_kept(f.path, f) == KeptMatch::same
                   ? std::string()
                   : shown + ": the kept file is missing from the folder";
    switch (holds_kept(kept, f)) {
    case KeptMatch::same:
        return {};
    case KeptMatch::different:
        return shown + ": the kept file is not as the run kept it";
    case KeptMatch::unreadable:
        break;
    }
    return shown + ": the kept file cannot be read";
}

void put_back_file(const std::string &base, const KeptFile &f,
                   const std::optional<pf::FileTime> &untouched_before, PutBack &result) {
    const std::string kept = base + "\\" + f.kept;
    if (std::string problem = kept_problem(base, f); !problem.empty()) {
        result.left.push_back(std::move(problem));
        return;
    }
    if (!pf::entry_exists(kept)) return;
    // The very file in its place was never replaced; nor was one unchanged since before the
    // run's journal was written.
    if (pf::file_identity(f.path) == pf::file_identity(kept)) return;
    if (untouched_before && pf::file_exists(f.path) && changed_before(f.path, *untouched_before))
        return;
    if (pf::replace_file(kept, f.path, pf::Attributes::of_replaced_file, pf::NewName::as_named) !=
        0) {
        result.left.push_back(f.path + " from " + pf::full_path(kept));
        return;
    }
    sync_parent(f.path, result.left);
}

// A directory the run made, once the run's own files are gone from it: removed when it is
// empty; what was put in it since stays, named, and so does the directory (true).
bool remove_made_directory(const std::string &directory,
                           const std::vector<std::string> &stayed_directories, PutBack &result) {
    const auto entries = pf::find_entries(directory + "\\*.*");
    if (!entries.empty()) {
        for (const pf::DirEntry &entry : entries) {
            const std::string name = pf::full_path(directory + "\\" + entry.name);
            // A directory of the run's that stayed has named its own files already.
            if (entry.is_directory &&
                std::find(stayed_directories.begin(), stayed_directories.end(), name) !=
                    stayed_directories.end())
                continue;
            result.stayed.push_back(name + (entry.is_directory ? "\\" : ""));
        }
        return true;
    }
    if (pf::remove_directory(directory) != 0)
        result.left.push_back("the removal of the directory " + directory);
    else
        sync_parent(directory, result.left);
    return false;
}

} // namespace

KeptMatch holds_kept(const std::string &name, const KeptFile &kept) {
    if (!pf::file_exists(name)) return KeptMatch::different;
    pf::FileHandle file;
    if (pf::open_file(name, pf::OpenMode::read_only, file) != 0) return KeptMatch::unreadable;
    std::uint64_t size = 0;
    if (pf::file_size(file, size) != 0) return KeptMatch::unreadable;
    if (!kept.identity && !kept.crc) return KeptMatch::same;
    if (size != kept.size) return KeptMatch::different;
    if (kept.identity)
        return pf::file_identity(file) == kept.identity ? KeptMatch::same : KeptMatch::different;
    std::vector<char> block(pf::block_bytes);
    std::uint32_t crc = 0;
    for (;;) {
        std::size_t got = 0;
        if (pf::read_file(file, block.data(), block.size(), got) != 0) return KeptMatch::unreadable;
        if (got == 0) break;
        crc = crc32(crc, block.data(), got);
    }
    return crc == *kept.crc ? KeptMatch::same : KeptMatch::different;
}

std::vector<std::string> kept_files_not_as_kept(std::string_view folder, const Journal &journal) {
    std::vector<std::string> problems;
    for (const KeptFile &f : journal.files)
        if (std::string problem = kept_problem(std::string(folder), f); !problem.empty())
            problems.push_back(std::move(problem));
    return problems;
}

PutBack put_back(std::string_view folder, const Journal &journal,
                 std::optional<pf::FileTime> untouched_before) {
    PutBack result;
    const std::string base(folder);

    // Directories that were there, parents first, with their permissions.
    std::vector<KeptDirectory> directories = journal.directories;
    std::sort(directories.begin(), directories.end(),
              [](const KeptDirectory &a, const KeptDirectory &b) {
                  return a.path.size() < b.path.size();
              });
    for (const KeptDirectory &d : directories) {
        if (directory_exists(d.path)) continue;
        if (pf::make_directory(d.path) != 0) {
            result.left.push_back("the directory " + d.path);
            continue;
        }
        (void)pf::set_entry_mode(d.path, d.mode);
        sync_parent(d.path, result.left);
    }

    // A copy that was on its way to a file's place on another file system when the program
    // stopped: it holds nothing the installation needs.
    for (const KeptFile &f : journal.files)
        (void)pf::remove_unfinished_copies(f.path);
    for (const std::string &name : journal.absent_files)
        (void)pf::remove_unfinished_copies(name);

    for (const KeptFile &f : journal.files)
        put_back_file(base, f, untouched_before, result);
    if (pf::sync_directory(base) != 0)
        result.left.push_back(pf::full_path(base) + ": the folder could not be written to the disk");

    for (const std::string &name : journal.absent_files) {
        if (!pf::file_exists(name)) continue;
        if (pf::delete_file(name) != 0) {
            result.left.push_back("the removal of " + name);
            continue;
        }
        sync_parent(name, result.left);
    }

    // Directories that were not there, deepest first.
    std::vector<std::string> absent = journal.absent_directories;
    std::sort(absent.begin(), absent.end(),
              [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
    std::vector<std::string> stayed_directories;
    for (const std::string &d : absent) {
        if (!directory_exists(d)) continue;
        if (remove_made_directory(d, stayed_directories, result)) stayed_directories.push_back(d);
    }
    return result;
}

} // namespace torva::installation
