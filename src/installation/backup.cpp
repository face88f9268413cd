#include "installation/backup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "console/progress.h"
#include "installation/crc32.h"
#include "installation/release_files.h"
#include "installation/transaction.h"
#include "platform/dos_fs.h"
#include "platform/dos_names.h"
#include "platform/dos_view.h"
#include "platform/durable.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"

namespace torva::installation {
namespace pf = torva::platform;

namespace {


// `list` tells the lists apart in the plan's index of the names it holds.
void add_once(std::unordered_set<std::string> &listed, char list, std::vector<std::string> &names,
              std::string name) {
    if (listed.insert(list + name).second) names.push_back(std::move(name));
}

// Every file of the plan as a full name, with whether only a copy keeps it.
std::vector<std::pair<std::string, bool>> planned_files(const RunPlan &plan) {
    std::vector<std::pair<std::string, bool>> files;
    std::unordered_set<std::string> seen;
    // Each under the name the host has it by, or makes it under: what a roll-back puts back
    // and removes is then that very name, also where DOS cuts a long one.
    auto add = [&](const std::string &name, bool copy) {
        std::string full = pf::name_as_found(name);
        if (seen.insert(full).second) files.emplace_back(std::move(full), copy);
    };
    for (const std::string &name : plan.renamed)
        add(name, true);
    for (const std::string &name : plan.replaced)
        add(name, false);
    return files;
}

std::uint64_t size_of(std::string_view name) {
    pf::FileHandle file;
    std::uint64_t size = 0;
    if (pf::open_file(name, pf::OpenMode::read_only, file) != 0) return 0;
    (void)pf::file_size(file, size);
    (void)pf::close_file(file);
    return size;
}

// A failed backup: the work folder goes whole, then the program ends with the report.
[[noreturn]] void fail_backup(const BackupWork &work, std::string_view operation,
                              std::string_view name, int code) {
    (void)remove_folder(work.work_folder);
    (void)pf::sync_parent_directory(work.work_folder);
    pf::fail_file_operation(operation, name, code);
}

struct Failure {
    int code = 0;
    std::string operation;
    std::string name;
};

// The progress of a pass over the `size` bytes of a file, under its DOS name.
console::Progress file_progress(std::string_view name, std::uint64_t size, std::string_view units) {
    return console::start_progress(pf::escape_controls(pf::ascii_upper(pf::last_component(name))),
                                   units, size);
}

// The copy's bytes are summed as they are written, so that it is known again when it is put
// back.
Failure copy_file(const std::string &from, const std::string &to, std::uint64_t &size,
                  std::uint32_t &crc) {
    pf::FileHandle in, out;
    if (const int code = pf::open_file(from, pf::OpenMode::read_only, in); code != 0)
        return {code, "open", from};
    if (const int code = pf::create_copy_file(to, from, out); code != 0)
        return {code, "create", to};
    if (const int code = pf::file_size(in, size); code != 0) return {code, "seek", from};
    std::vector<char> block(pf::block_bytes);
    console::Progress progress = file_progress(from, size, "bytes kept");
    std::uint64_t copied = 0;
    for (;;) {
        pf::end_if_signalled();
        std::size_t got = 0;
        if (const int code = pf::read_file(in, block.data(), block.size(), got); code != 0)
            return {code, "read", from};
        if (got == 0) break;
        if (const int code = pf::write_file(out, block.data(), got); code != 0)
            return {code, "write", to};
        crc = crc32(crc, block.data(), got);
        console::report_progress(progress, copied += got);
    }
    console::end_progress(progress);
    size = copied;
    if (const int code = pf::sync_file(out); code != 0) return {code, "write", to};
    if (const int code = pf::close_file(out); code != 0) return {code, "close", to};
    if (const int code = pf::close_file(in); code != 0) return {code, "close", from};
    pf::FileTime time;
    if (pf::get_file_time(from, time) == 0) (void)pf::set_file_time(to, time);
    return {};
}

// A copy counts once it holds, read back from the disk, what the file holds.
Failure compare_files(const std::string &original, const std::string &copy) {
    pf::FileHandle a, b;
    if (const int code = pf::open_file(original, pf::OpenMode::read_only, a); code != 0)
        return {code, "open", original};
    if (const int code = pf::open_file(copy, pf::OpenMode::read_only, b); code != 0)
        return {code, "open", copy};
    std::vector<char> block_a(pf::block_bytes), block_b(pf::block_bytes);
    std::uint64_t size = 0;
    if (const int code = pf::file_size(a, size); code != 0) return {code, "seek", original};
    console::Progress progress = file_progress(original, size, "bytes checked");
    for (std::uint64_t compared = 0;;) {
        pf::end_if_signalled();
        std::size_t got_a = 0, got_b = 0;
        if (const int code = pf::read_file(a, block_a.data(), block_a.size(), got_a); code != 0)
            return {code, "read", original};
        if (const int code = pf::read_file(b, block_b.data(), block_b.size(), got_b); code != 0)
            return {code, "read", copy};
        if (got_a != got_b || std::memcmp(block_a.data(), block_b.data(), got_a) != 0)
            return {pf::dos_error::disk_write_failed, "verify the copy", copy};
        if (got_a == 0) break;
        console::report_progress(progress, compared += got_a);
    }
    console::end_progress(progress);
    (void)pf::close_file(a);
    (void)pf::close_file(b);
    return {};
}

// A name of its own in the folder for a kept file: its base name, or a numbered one when two
// planned files share a base name or the name is no 8.3 name, which the folder would take as
// DOS cuts it (VERYLONGNAME.ANS and VERYLONGNAMEX.ANS both VERYLONG.ANS), or none a journal
// line can hold (a blank).
std::string kept_name(const std::string &path, const std::vector<KeptFile> &kept) {
    std::string name = pf::ascii_upper(pf::last_component(path));
    auto taken = [&](const std::string &candidate) {
        return !pf::valid_83_name(candidate) || !is_kept_name(candidate) ||
               std::any_of(kept.begin(), kept.end(),
                           [&](const KeptFile &k) { return k.kept == candidate; });
    };
    for (int n = 1; taken(name); ++n) {
        char numbered[24];
        std::snprintf(numbered, sizeof numbered, "KEPT%04d.DAT", n);
        name = numbered;
    }
    return name;
}

} // namespace

void RunPlan::replaces(std::string_view name) {
    replaces(name, pf::work_path(name));
}

void RunPlan::replaces(std::string_view name, std::string_view work_name) {
    add_once(listed, 'r', replaced, std::string(name));
    add_once(listed, 'r', replaced, std::string(work_name));
    add_once(listed, 'w', work_files, std::string(work_name));
}

void RunPlan::rewrites(std::string_view name) {
    add_once(listed, 'n', renamed, std::string(name));
    add_once(listed, 'r', replaced, pf::work_path(name));
    add_once(listed, 'w', work_files, pf::work_path(name));
}

void RunPlan::renames(std::string_view name) {
    add_once(listed, 'n', renamed, std::string(name));
}

std::string backup_folder_name(std::string_view folder_base, int number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%03d", number);
    return std::string(backup_parent) + "\\" + std::string(folder_base) + "." + suffix;
}

std::vector<int> backup_numbers(std::string_view folder_base) {
    std::vector<int> numbers;
    const std::string prefix = std::string(folder_base) + ".";
    for (const pf::DirEntry &entry :
         pf::find_entries(std::string(backup_parent) + "\\" + prefix + "*")) {
        if (!entry.is_directory || entry.name.size() != prefix.size() + 3) continue;
        const std::string digits = entry.name.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        numbers.push_back(std::stoi(digits));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::vector<std::string> all_backup_folders() {
    std::vector<std::string> folders;
    for (const pf::DirEntry &entry : pf::find_entries(std::string(backup_parent) + "\\*.*"))
        if (entry.is_directory && !pf::is_work_name(entry.name))
            folders.push_back(std::string(backup_parent) + "\\" + entry.name);
    std::sort(folders.begin(), folders.end());
    return folders;
}

std::vector<std::string> leftover_work_folders() {
    std::vector<std::string> folders;
    const std::string whole = pf::work_name(backup_parent);
    if (directory_exists(whole)) folders.push_back(whole);
    for (const pf::DirEntry &entry :
         pf::find_entries(pf::work_name_mask(std::string(backup_parent) + "\\")))
        if (entry.is_directory) folders.push_back(std::string(backup_parent) + "\\" + entry.name);
    return folders;
}

std::uint64_t room_needed(const RunPlan &plan) {
    // A link needs the file and the folder on one file system; the folder lies in the home.
    // The files are replaced one at a time, each through a work file about its size.
    const auto home = pf::file_identity(".");
    std::uint64_t copies = 0, largest_work = plan.work_bytes;
    for (const auto &[name, copy] : planned_files(plan)) {
        const auto file = pf::file_identity(name);
        if (!file) continue;
        const std::uint64_t size = size_of(name);
        if (copy || !home || file->device != home->device) copies += size;
        if (!copy) largest_work = std::max(largest_work, size);
    }
    return copies + largest_work;
}

BackupWork plan_backup(std::string_view folder_base) {
    BackupWork work;
    const auto numbers = backup_numbers(folder_base);
    const int next = numbers.empty() ? 1 : numbers.back() + 1;
    if (next > 999) {
        work.final_folder.clear();
        return work;
    }
    work.final_folder = backup_folder_name(folder_base, next);
    const std::string base_name = work.final_folder.substr(backup_parent.size() + 1);
    if (directory_exists(backup_parent)) {
        work.work_folder = pf::work_path(work.final_folder);
        work.inner_folder = work.work_folder;
    } else {
        work.parent_made = true;
        work.work_folder = pf::work_name(backup_parent);
        work.inner_folder = work.work_folder + "\\" + base_name;
    }
    return work;
}

Journal make_backup(const RunPlan &plan, const BackupWork &work,
                    void (*keeping)(const std::string &)) {
    // A file of the name takes the folder's way, as it would without a work name.
    if (pf::entry_exists(backup_parent) && !directory_exists(backup_parent))
        pf::fail_file_operation("make the directory", work.final_folder,
                                pf::dos_error::path_not_found);
    if (pf::entry_exists(work.work_folder)) (void)remove_folder(work.work_folder);
    if (const int code = pf::make_directory(work.work_folder); code != 0)
        pf::fail_file_operation("make the directory", work.work_folder, code);
    if (work.inner_folder != work.work_folder) {
        if (const int code = pf::make_directory(work.inner_folder); code != 0)
            fail_backup(work, "make the directory", work.inner_folder, code);
    }
    if (keeping != nullptr) keeping(pf::full_path(work.final_folder));

    Journal journal;
    journal.program = plan.program;
    journal.started = time_text();
    journal.made_parent = work.parent_made;
    std::vector<std::string> seen; // a step may name one directory in two ways
    for (const std::string &name : plan.directories) {
        const std::string full = pf::full_path(pf::strip_trailing_backslashes(name));
        if (std::find(seen.begin(), seen.end(), full) != seen.end()) continue;
        seen.push_back(full);
        unsigned mode = 0;
        if (directory_exists(full) && pf::entry_mode(full, mode) == 0)
            journal.directories.push_back({mode, full});
        else
            journal.absent_directories.push_back(full);
    }
    for (const auto &[path, copy] : planned_files(plan)) {
        if (!pf::file_exists(path)) {
            journal.absent_files.push_back(path);
            continue;
        }
        KeptFile file{kept_name(path, journal.files), path, 0, std::nullopt, std::nullopt};
        const std::string target = work.inner_folder + "\\" + file.kept;
        const bool linked = !copy && pf::link_file(path, target) == 0;
        if (linked) {
            // The link must name the very file: a link that went astray keeps nothing.
            file.identity = pf::file_identity(target);
            if (pf::file_identity(path) != file.identity || !file.identity)
                fail_backup(work, "verify the link", target, pf::dos_error::access_denied);
            pf::FileHandle kept;
            int code = pf::open_file(target, pf::OpenMode::read_only, kept);
            if (code == 0) code = pf::file_size(kept, file.size);
            if (code != 0) fail_backup(work, "read", target, code);
            (void)pf::close_file(kept);
        } else {
            if (pf::entry_exists(target)) (void)pf::delete_file(target);
            std::uint32_t crc = 0;
            if (const Failure f = copy_file(path, target, file.size, crc); f.code != 0)
                fail_backup(work, f.operation, f.name, f.code);
            if (const Failure f = compare_files(path, target); f.code != 0)
                fail_backup(work, f.operation, f.name, f.code);
            file.crc = crc;
        }
        journal.files.push_back(std::move(file));
    }
    // One sync of the folder, after the journal is written, puts the names of the kept files
    // and of the journal on the disk together, before the folder takes its own name.
    if (const int code = write_journal(work.inner_folder, journal); code != 0)
        fail_backup(work, "write", work.inner_folder + "\\" + std::string(journal_name), code);
    if (const int code = pf::sync_directory(work.inner_folder); code != 0)
        fail_backup(work, "write", work.inner_folder, code);
    // A BACKUP folder made by this run holds the backup's name in an entry of its own, which must
    // be on the disk before the folder takes its name: else a crash could leave BACKUP empty.
    if (work.inner_folder != work.work_folder) {
        if (const int code = pf::sync_directory(work.work_folder); code != 0)
            fail_backup(work, "write", work.work_folder, code);
    }
    journal.state = RunState::ready;
    return journal;
}

void put_backup_in_place(const BackupWork &work) {
    const std::string to = work.parent_made ? std::string(backup_parent) : work.final_folder;
    if (const int code = pf::rename_file(work.work_folder, to); code != 0)
        fail_backup(work, "rename", work.work_folder, code);
    if (const int code = pf::sync_parent_directory(to); code != 0) {
        // The folder has its name, but perhaps not on the disk: the run has not begun, so it
        // ends here as it would have ended without the backup.
        (void)remove_folder(work.final_folder);
        if (work.parent_made) (void)pf::remove_directory(std::string(backup_parent));
        pf::fail_file_operation("write", to, code);
    }
}

int remove_folder(std::string_view folder) {
    const std::string base(folder);
    int result = 0;
    std::vector<pf::DirEntry> entries = pf::find_entries(base + "\\*.*");
    // The journal last: a folder that still holds one is still known for what it is.
    std::stable_partition(entries.begin(), entries.end(),
                          [](const pf::DirEntry &e) { return e.name != journal_name; });
    for (const pf::DirEntry &entry : entries) {
        const std::string name = base + "\\" + entry.name;
        const int code = entry.is_directory ? remove_folder(name) : pf::delete_file(name);
        if (code != 0 && result == 0) result = code;
    }
    if (const int code = pf::remove_directory(base); code != 0 && result == 0) result = code;
    return result;
}

} // namespace torva::installation
