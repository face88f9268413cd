/*
 * Keeps the old versions of the files a conversion run changes in a numbered folder of its own.
 * Constructing a Backup claims the folder by creating it; keep_replaced and keep_renamed then both
 * go through keep, which links or copies each base name once. A file must be kept before the run
 * touches it, since keep takes it as it stands at that moment. File errors go to
 * fail_file_operation, except a failed link, which leads to a copy, and a file time that cannot be
 * carried over.
 */
#include "convert/backup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "datafiles/record_file.h"
#include "platform/dos_names.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"

namespace torva::convert {
namespace pf = torva::platform;

namespace {

// Copies move in blocks of this size.
constexpr std::size_t block_bytes = 256 * 1024;

void copy_file(std::string_view from, std::string_view to) {
    auto source = datafiles::RecordStream::open(from, 1, pf::OpenMode::read_only);
    pf::FileHandle out;
    if (const int code = pf::create_copy_file(to, from, out); code != 0)
        pf::fail_file_operation("create", to, code);
    std::vector<std::uint8_t> buffer(block_bytes);
    for (;;) {
        const std::size_t got = source.read_bytes(buffer.data(), buffer.size());
        if (got == 0) break;
        if (const int code = pf::write_file(out, buffer.data(), got); code != 0)
            pf::fail_file_operation("write", to, code);
    }
    // The caller may change the source as soon as this function returns, so the copy is forced to
    // the disk first.
    if (const int code = pf::sync_file(out); code != 0) pf::fail_file_operation("write", to, code);
    if (const int code = pf::close_file(out); code != 0) pf::fail_file_operation("close", to, code);
    source.close();
    pf::FileTime time;
    // The time is set after the close, as writing would have stamped the copy with the current
    // one. Failing to carry it over does not fail the copy.
    if (pf::get_file_time(from, time) == 0) (void)pf::set_file_time(to, time);
}

} // namespace

std::string base_name(std::string_view dos_name) {
    return pf::ascii_upper(pf::last_component(dos_name));
}

// ---- Backup ----------------------------------------------------------------------------------

namespace {

const std::string backup_parent = "BACKUP";

std::string backup_folder_name(std::string_view program, int number) {
    char suffix[16];
    // Padding to three digits gives the form that highest_backup_number looks for: 7 becomes
    // "007".
    std::snprintf(suffix, sizeof suffix, "%03d", number);
    return backup_parent + "\\" + std::string(program) + "." + suffix;
}

// The highest number of the program's backup folders (BACKUP\CONV1213.nnn), 0 when none.
int highest_backup_number(std::string_view program) {
    int highest = 0;
    const std::string prefix = std::string(program) + ".";
    for (const pf::DirEntry &entry : pf::find_entries(backup_parent + "\\" + prefix + "*")) {
        const std::string name = base_name(entry.name);
        // The wildcard also finds names such as CONV1213.OLD or CONV1213.12. Only three digits
        // count, which also keeps std::stoi from throwing or overflowing.
        if (name.size() != prefix.size() + 3) continue;
        const std::string digits = name.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        highest = std::max(highest, std::stoi(digits));
    }
    return highest;
}

} // namespace

std::optional<std::string> latest_backup(std::string_view program) {
    const int highest = highest_backup_number(program);
    // Numbering starts at 1, so 0 can stand for no backup.
    if (highest == 0) return std::nullopt;
    return pf::full_path(backup_folder_name(program, highest));
}

Backup::Backup(std::string_view program) {
    const std::string &parent = backup_parent;
    if (!pf::entry_exists(parent)) {
        if (const int code = pf::make_directory(parent); code != 0)
            pf::fail_file_operation("make the directory", parent, code);
    }
    // Numbering goes on from the highest folder and leaves gaps unfilled: after .001 and .004
    // comes .005. So the highest number belongs to the latest run, which latest_backup relies on.
    for (int number = highest_backup_number(program) + 1;; ++number) {
        if (number > 999) {
            console::write_line("There is no free backup folder number left in " +
                                pf::escape_controls(pf::full_path(parent)) +
                                ": move old backups away first.");
            pf::end_program(pf::dos_error::access_denied);
        }
        const std::string folder = backup_folder_name(program, number);
        const int code = pf::make_directory(folder);
        if (code == 0) {
            folder_ = pf::full_path(folder);
            break;
        }
        // Access denied is also the answer for a name that exists. If the entry is there, another
        // run may have taken the number since the search, and the next one is tried; otherwise the
        // refusal is real.
        if (code != pf::dos_error::access_denied || !pf::entry_exists(folder))
            pf::fail_file_operation("make the directory", folder, code);
    }
    console::write_line("Keeping the files this run changes in " + pf::escape_controls(folder_));
}

void Backup::report_success() const {
    console::write_line("Conversion complete.");
    console::write_line("The files as they were before it are kept in " +
                        pf::escape_controls(folder_));
}

void Backup::keep_replaced(std::string_view dos_name) {
    keep(dos_name, true);
}

void Backup::keep_renamed(std::string_view dos_name) {
    keep(dos_name, false);
}

void Backup::keep(std::string_view dos_name, bool may_link) {
    const std::string base = base_name(dos_name);
    // Names are compared in upper case, so user.lst and USER.LST are one file. A second copy would
    // replace the version from before the run with a changed one.
    if (std::find(kept_.begin(), kept_.end(), base) != kept_.end()) return;
    const std::string copy = folder_ + "\\" + base;
    // A link shares its data with the file, so writing to that file in place would change the kept
    // version too; may_link is for files whose name passes to a new file.
    if (!may_link || pf::link_file(dos_name, copy) != 0) copy_file(dos_name, copy);
    // Noted only once the link or copy has succeeded.
    kept_.push_back(base);
}

} // namespace torva::convert
