#include "installation/rollback.h"

#include <algorithm>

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

} // namespace

std::vector<std::string> put_back(std::string_view folder, const Journal &journal) {
    std::vector<std::string> left;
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
            left.push_back("the directory " + d.path);
            continue;
        }
        (void)pf::set_entry_mode(d.path, d.mode);
        sync_parent(d.path, left);
    }

    // A copy that was on its way to a file's place on another file system when the program
    // stopped: it holds nothing the installation needs.
    for (const KeptFile &f : journal.files)
        (void)pf::remove_unfinished_copies(f.path);
    for (const std::string &name : journal.absent_files)
        (void)pf::remove_unfinished_copies(name);

    // A kept file that is gone from the folder has been renamed back already; one that is
    // the very file in its place was never replaced.
    for (const KeptFile &f : journal.files) {
        const std::string kept = base + "\\" + f.kept;
        const auto kept_identity = pf::file_identity(kept);
        if (!kept_identity) continue;
        if (pf::file_identity(f.path) == kept_identity) continue;
        if (pf::replace_file(kept, f.path) != 0) {
            left.push_back(f.path + " from " + pf::full_path(kept));
            continue;
        }
        sync_parent(f.path, left);
    }
    if (pf::sync_directory(base) != 0)
        left.push_back(pf::full_path(base) + ": the folder could not be written to the disk");

    for (const std::string &name : journal.absent_files) {
        if (!pf::file_exists(name)) continue;
        if (pf::delete_file(name) != 0) {
            left.push_back("the removal of " + name);
            continue;
        }
        sync_parent(name, left);
    }

    // Directories that were not there, deepest first; one the SysOp has filled since stays.
    std::vector<std::string> absent = journal.absent_directories;
    std::sort(absent.begin(), absent.end(),
              [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
    for (const std::string &d : absent) {
        if (!directory_exists(d)) continue;
        if (pf::remove_directory(d) != 0) {
            left.push_back("the removal of the directory " + d);
            continue;
        }
        sync_parent(d, left);
    }
    return left;
}

} // namespace torva::installation
