#include "datafiles/file_replacement.h"

#include <algorithm>

#include "platform/dos_names.h"
#include "platform/durable.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"

namespace torva::datafiles {
namespace pf = torva::platform;

namespace {

// Work files are written in blocks of this size: few system calls, bounded memory.
// A large work file goes to the disk as it grows, so that its last sync before the rename, which
// no signal interrupts, takes a moment and not seconds; the disk writes one part while the
// program makes the next.
constexpr std::uint64_t write_behind_bytes = 8 * 1024 * 1024;

// The work files of this run that have not yet taken their data file's place. Never
// destroyed: the exit procedure that removes them runs after the static destructors.
std::vector<std::string> &pending_work_files() {
    static auto *names = new std::vector<std::string>;
    return *names;
}

pf::ExitProc previous_exit = nullptr;
bool cleanup_installed = false;

void remove_pending_work_files() {
    for (const std::string &name : pending_work_files())
        (void)pf::delete_file(name);
    pending_work_files().clear();
    pf::exit_proc() = previous_exit;
}

void install_cleanup() {
    if (cleanup_installed) return;
    cleanup_installed = true;
    previous_exit = pf::exit_proc();
    pf::exit_proc() = remove_pending_work_files;
}

void forget_work_file(const std::string &name) {
    auto &names = pending_work_files();
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

} // namespace

void check_replaceable(std::string_view target, std::string_view work) {
    if (const int code = pf::check_create_work_file(work); code != 0)
        pf::fail_file_operation("create", work, code);
    if (const int code = pf::check_create(target); code != 0)
        pf::fail_file_operation("replace", target, code);
    // A leftover of a run that was killed may hold a copy of every password: it goes now.
    (void)pf::delete_file(work);
}

void check_replaceable(std::string_view target) {
    check_replaceable(target, pf::work_path(target));
}

FileReplacement::FileReplacement(std::string target, std::string work, Report report,
                                 pf::NewFileAccess access)
    : target_(std::move(target)), work_(std::move(work)), report_(report) {
    // Two data files of one folder may have one work name (USER.LST and USER.DAT): a second
    // replacement under a work name that one still pending has would write the first one's
    // work file, so it is refused before it touches anything.
    const std::string full_work = pf::full_path(work_);
    for (const std::string &pending : pending_work_files())
        if (pf::full_path(pending) == full_work) fail("create", pf::dos_error::access_denied);
    install_cleanup();
    pending_work_files().push_back(work_);
    if (const int code = pf::create_work_file(work_, target_, file_, access); code != 0) {
        forget_work_file(work_);
        fail("create", code);
    }
    buffer_.reserve(pf::block_bytes);
}

FileReplacement::~FileReplacement() {
    if (committed_) return;
    if (file_.is_open()) (void)pf::close_file(file_);
    (void)pf::delete_file(work_);
    forget_work_file(work_);
}

void FileReplacement::fail(std::string_view operation, int code) const {
    pf::fail_file_operation(operation, report_ == Report::data_file ? target_ : work_, code);
}

void FileReplacement::flush() {
    pf::end_if_signalled();
    if (buffer_.empty()) return;
    if (const int code = pf::write_file(file_, buffer_.data(), buffer_.size()); code != 0)
        fail("write", code);
    written(buffer_.size());
    buffer_.clear();
}

void FileReplacement::write(const void *bytes, std::size_t count) {
    const auto *data = static_cast<const std::uint8_t *>(bytes);
    // A block of converted records is a whole number of records, a little short of
    // pf::block_bytes for most record sizes: it too goes out without a copy.
    if (buffer_.empty() && count >= pf::block_bytes / 2) {
        if (const int code = pf::write_file(file_, data, count); code != 0) fail("write", code);
        written(count);
        return;
    }
    while (count > 0) {
        const std::size_t part = std::min(pf::block_bytes - buffer_.size(), count);
        buffer_.insert(buffer_.end(), data, data + part);
        data += part;
        count -= part;
        if (buffer_.size() >= pf::block_bytes) flush();
    }
}

void FileReplacement::copy_rest(RecordStream &source) {
    flush();
    std::vector<std::uint8_t> block(pf::block_bytes);
    for (;;) {
        pf::end_if_signalled();
        const std::size_t got = source.read_bytes(block.data(), block.size());
        if (got == 0) break;
        if (const int code = pf::write_file(file_, block.data(), got); code != 0)
            fail("write", code);
        written(got);
    }
}

void FileReplacement::written(std::size_t count) {
    written_ += count;
    if (written_ - sent_ < write_behind_bytes) return;
    pf::write_behind(file_, sent_before_, sent_, written_);
    sent_before_ = sent_;
    sent_ = written_;
}

void FileReplacement::commit() {
    flush();
    if (const int code = pf::sync_file(file_); code != 0) fail("write", code);
    if (const int code = pf::close_file(file_); code != 0) fail("close", code);
    if (const int code = pf::replace_file(work_, target_); code != 0)
        fail(report_ == Report::data_file ? "replace" : "rename", code);
    // The new name is on the disk only once its directory is; the work file's name is gone.
    if (const int code = pf::sync_parent_directory(target_); code != 0)
        pf::fail_file_operation("write", pf::parent_directory(target_), code);
    committed_ = true;
    forget_work_file(work_);
}

} // namespace torva::datafiles
