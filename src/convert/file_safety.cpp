/*
 * Converts data files by way of work files, so that a data file keeps its old content until the
 * new one is complete. convert_records reads records from a SourceFile, passes them through a
 * change and writes them to a WorkFile, whose commit then takes the target's place. A work file
 * that is not committed is deleted by its destructor or, when the program ends without running it,
 * by an exit procedure that goes through a shared list of names. Backup keeps the old versions in
 * a numbered folder and has to do so before the files change.
 */
#include "convert/file_safety.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "console/console.h"
#include "platform/dos_names.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"

namespace torva::convert {
namespace pf = torva::platform;

namespace {

// Records and copies move in blocks of this size: few system calls, bounded memory.
constexpr std::size_t block_bytes = 256 * 1024;

// The work files of this run that have not yet taken their data file's place. Never
// destroyed: the exit procedure that removes them runs after the static destructors.
std::vector<std::string> &pending_work_files() {
    static auto *names = new std::vector<std::string>;
    return *names;
}

pf::ExitProc previous_exit = nullptr;
bool cleanup_installed = false;

// Runs as a link of the exit chain. Deletion errors are ignored, as a listed file may not have
// been created yet, and the saved head is put back so that the chain goes on with it.
void remove_pending_work_files() {
    for (const std::string &name : pending_work_files())
        (void)pf::delete_file(name);
    pending_work_files().clear();
    pf::exit_proc() = previous_exit;
}

void install_cleanup() {
    // Each WorkFile asks for the cleanup, but it may enter the chain only once: a second time,
    // previous_exit would be the cleanup itself and the chain would not get past it.
    if (cleanup_installed) return;
    cleanup_installed = true;
    previous_exit = pf::exit_proc();
    pf::exit_proc() = remove_pending_work_files;
}

void forget_work_file(const std::string &name) {
    auto &names = pending_work_files();
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

void copy_file(std::string_view from, std::string_view to) {
    SourceFile source{std::string(from)};
    pf::FileHandle out;
    if (const int code = pf::create_copy_file(to, from, out); code != 0)
        pf::fail_file_operation("create", to, code);
    std::vector<std::uint8_t> buffer(block_bytes);
    for (;;) {
        const std::size_t got = source.read(buffer.data(), buffer.size());
        if (got == 0) break;
        if (const int code = pf::write_file(out, buffer.data(), got); code != 0)
            pf::fail_file_operation("write", to, code);
    }
    // Data reaches the disk before the copy counts as made, because the caller is then free to
    // change the source.
    if (const int code = pf::sync_file(out); code != 0) pf::fail_file_operation("write", to, code);
    if (const int code = pf::close_file(out); code != 0) pf::fail_file_operation("close", to, code);
    source.close();
    pf::FileTime time;
    // Set after the close, so that no later write replaces it with the current time. A copy
    // without the old time is still accepted.
    if (pf::get_file_time(from, time) == 0) (void)pf::set_file_time(to, time);
}

} // namespace

std::string base_name(std::string_view dos_name) {
    return pf::ascii_upper(pf::last_component(dos_name));
}

// ---- SourceFile ------------------------------------------------------------------------------

SourceFile::SourceFile(std::string dos_name) : name_(std::move(dos_name)) {
    if (const int code = pf::open_file(name_, pf::OpenMode::read_only, file_); code != 0)
        pf::fail_file_operation("open", name_, code);
    // The size is taken once, at opening; convert_records works out its number of records from it.
    if (const int code = pf::file_size(file_, size_); code != 0)
        pf::fail_file_operation("read the size of", name_, code);
}

// Repeats the system read until the request is filled, since one call may deliver less. A result
// below count therefore means the end of the file: with 100 bytes left, a request for 256 returns
// 100, and the next returns 0.
std::size_t SourceFile::read(void *buffer, std::size_t count) {
    std::size_t total = 0;
    auto *bytes = static_cast<std::uint8_t *>(buffer);
    while (total < count) {
        std::size_t got = 0;
        if (const int code = pf::read_file(file_, bytes + total, count - total, got); code != 0)
            pf::fail_file_operation("read", name_, code);
        if (got == 0) break;
        total += got;
    }
    return total;
}

void SourceFile::seek(std::uint64_t byte_position) {
    if (const int code = pf::seek_file(file_, byte_position); code != 0)
        pf::fail_file_operation("seek in", name_, code);
}

void SourceFile::close() {
    if (!file_.is_open()) return;
    if (const int code = pf::close_file(file_); code != 0)
        pf::fail_file_operation("close", name_, code);
}

// ---- WorkFile --------------------------------------------------------------------------------

WorkFile::WorkFile(std::string target, std::string work)
    : target_(std::move(target)), work_(std::move(work)) {
    install_cleanup();
    // The name is listed before the file is created, so that there is no moment when the file
    // exists and the exit procedure does not know of it.
    pending_work_files().push_back(work_);
    if (const int code = pf::create_work_file(work_, target_, file_); code != 0) {
        // The name leaves the list before the failure is reported. Otherwise the exit procedure
        // would delete whatever file bears it, though this object did not create one.
        forget_work_file(work_);
        pf::fail_file_operation("create", work_, code);
    }
    buffer_.reserve(block_bytes);
}

WorkFile::~WorkFile() {
    // After a commit the work name no longer belongs to this object. Without one, the file is
    // closed and deleted, and errors are ignored because a destructor has no way to report them.
    if (committed_) return;
    if (file_.is_open()) (void)pf::close_file(file_);
    (void)pf::delete_file(work_);
    forget_work_file(work_);
}

void WorkFile::flush() {
    if (buffer_.empty()) return;
    if (const int code = pf::write_file(file_, buffer_.data(), buffer_.size()); code != 0)
        pf::fail_file_operation("write", work_, code);
    buffer_.clear();
}

void WorkFile::write(const void *bytes, std::size_t count) {
    const auto *data = static_cast<const std::uint8_t *>(bytes);
    // The direct way is open only while the buffer is empty; otherwise these bytes would reach the
    // file ahead of those still waiting in it.
    if (buffer_.empty() && count >= block_bytes) {
        // A whole block of converted records goes out as it stands.
        if (const int code = pf::write_file(file_, data, count); code != 0)
            pf::fail_file_operation("write", work_, code);
        return;
    }
    while (count > 0) {
        // With 200000 bytes in the buffer of 262144, a write of 100000 fills the remaining 62144,
        // flushes, and leaves 37856 buffered. The buffer never grows beyond one block.
        const std::size_t room = block_bytes - buffer_.size();
        const std::size_t part = std::min(room, count);
        buffer_.insert(buffer_.end(), data, data + part);
        data += part;
        count -= part;
        if (buffer_.size() >= block_bytes) flush();
    }
}

void WorkFile::copy_rest(SourceFile &source) {
    // The blocks below go straight to the file, so what is buffered has to be written first.
    // Copying starts at the source's current position, for instance at the bytes convert_records
    // left behind.
    flush();
    std::vector<std::uint8_t> block(block_bytes);
    for (;;) {
        const std::size_t got = source.read(block.data(), block.size());
        if (got == 0) break;
        if (const int code = pf::write_file(file_, block.data(), got); code != 0)
            pf::fail_file_operation("write", work_, code);
    }
}

void WorkFile::commit() {
    // The order matters: buffered bytes are written, forced to the disk and closed before the
    // rename, so the target's name never passes to an incomplete file. A failure before the rename
    // leaves the target as it was.
    flush();
    if (const int code = pf::sync_file(file_); code != 0)
        pf::fail_file_operation("write", work_, code);
    if (const int code = pf::close_file(file_); code != 0)
        pf::fail_file_operation("close", work_, code);
    if (const int code = pf::replace_file(work_, target_); code != 0)
        pf::fail_file_operation("rename", work_, code);
    // Set only after the rename: until then the destructor and the exit procedure must still
    // remove the work file.
    committed_ = true;
    forget_work_file(work_);
}

void convert_records(SourceFile &source, WorkFile &work, std::size_t in_size, std::size_t out_size,
                     const RecordChange &change) {
    // Only whole records are converted: 1030 bytes of 100-byte records make 10, and the last 30
    // bytes stay unread for copy_rest. The count comes from the whole file, so the source must
    // stand at its start. in_size must not be 0.
    const std::uint64_t count = source.size() / in_size;
    const std::size_t per_block =
        std::max<std::size_t>(1, block_bytes / std::max(in_size, out_size));
    std::vector<std::uint8_t> in(per_block * in_size);
    // A change that keeps the size works on the records where they were read.
    std::vector<std::uint8_t> out(in_size == out_size ? 0 : per_block * out_size);
    // When the sizes are equal, the change gets the same address for input and output, so it must
    // not read a field it has already overwritten.
    std::uint8_t *const out_records = in_size == out_size ? in.data() : out.data();
    for (std::uint64_t done = 0; done < count;) {
        const auto records =
            static_cast<std::size_t>(std::min<std::uint64_t>(per_block, count - done));
        // The size promised these records, so a short read means the file no longer holds them and
        // is an error, not the end of the loop.
        if (source.read(in.data(), records * in_size) != records * in_size)
            pf::fail_file_operation("read", source.name(), pf::dos_error::read_past_end);
        // The buffer is reused for each block. Zeroing it makes bytes that the change does not set
        // come out as 0 rather than as remains of earlier records.
        if (in_size != out_size) std::memset(out.data(), 0, records * out_size);
        for (std::size_t i = 0; i < records; ++i)
            change(in.data() + i * in_size, out_records + i * out_size);
        work.write(out_records, records * out_size);
        done += records;
    }
}

// ---- Backup ----------------------------------------------------------------------------------

namespace {

const std::string backup_parent = "BACKUP";

std::string backup_folder_name(std::string_view program, int number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%03d", number);
    return backup_parent + "\\" + std::string(program) + "." + suffix;
}

// The highest number of the program's backup folders (BACKUP\CONV1213.nnn), 0 when none.
int highest_backup_number(std::string_view program) {
    int highest = 0;
    const std::string prefix = std::string(program) + ".";
    for (const pf::DirEntry &entry : pf::find_entries(backup_parent + "\\" + prefix + "*")) {
        const std::string name = base_name(entry.name);
        // Anything but three characters after the dot is passed over, and the digit test below
        // drops names like CONV1213.OLD. What is left is at most 999, well within an int.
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
    if (highest == 0) return std::nullopt;
    return pf::full_path(backup_folder_name(program, highest));
}

Backup::Backup(std::string_view program) {
    const std::string &parent = backup_parent;
    if (!pf::entry_exists(parent)) {
        if (const int code = pf::make_directory(parent); code != 0)
            pf::fail_file_operation("make the directory", parent, code);
    }
    // Creating the folder is itself the test of whether a number is free. With .002 as the
    // highest, .003 is tried first, and lower gaps are not reused, so that a higher number means a
    // later run.
    for (int number = highest_backup_number(program) + 1;; ++number) {
        if (number > 999) {
            console::write_line("There is no free backup folder number left in " +
                                pf::full_path(parent) + ": move old backups away first.");
            pf::end_program(pf::dos_error::access_denied);
        }
        const std::string folder = backup_folder_name(program, number);
        const int code = pf::make_directory(folder);
        if (code == 0) {
            // The full path goes on naming the folder even if the current directory changes during
            // the run.
            folder_ = pf::full_path(folder);
            break;
        }
        // An existing name is reported as access denied, so entry_exists tells a number already
        // taken, where the loop goes on, from a real refusal.
        if (code != pf::dos_error::access_denied || !pf::entry_exists(folder))
            pf::fail_file_operation("make the directory", folder, code);
    }
    console::write_line("Keeping the files this run changes in " + folder_);
}

void Backup::report_success() const {
    console::write_line("Conversion complete.");
    console::write_line("The files as they were before it are kept in " + folder_);
}

void Backup::keep_replaced(std::string_view dos_name) {
    keep(dos_name, true);
}

void Backup::keep_renamed(std::string_view dos_name) {
    keep(dos_name, false);
}

void Backup::keep(std::string_view dos_name, bool may_link) {
    const std::string base = base_name(dos_name);
    // The first version kept is the one from before the run; keeping the file again could replace
    // it with one already converted.
    if (std::find(kept_.begin(), kept_.end(), base) != kept_.end()) return;
    const std::string copy = folder_ + "\\" + base;
    // A link costs no copying but shares the file's data, so it is tried only when may_link says
    // that the file will be replaced whole. If linking fails, the copy takes over.
    if (!may_link || pf::link_file(dos_name, copy) != 0) copy_file(dos_name, copy);
    kept_.push_back(base);
}

} // namespace torva::convert
