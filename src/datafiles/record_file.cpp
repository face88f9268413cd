#include "datafiles/record_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/failure.h"

namespace torva::datafiles {
namespace pf = torva::platform;

namespace {
// Records move between the program and the host in blocks of about this many bytes.
constexpr std::size_t block_bytes = 64 * 1024;
} // namespace

RecordFile::RecordFile(std::string name, std::size_t record_size, platform::FileHandle file)
    : name_(std::move(name)), record_size_(record_size), file_(std::move(file)) {}

RecordFile RecordFile::open(std::string_view dos_name, std::size_t record_size) {
    pf::FileHandle handle;
    if (const int code = pf::open_file(dos_name, pf::OpenMode::read_write, handle); code != 0)
        pf::fail_file_operation("open", dos_name, code);
    RecordFile file(std::string(dos_name), record_size, std::move(handle));
    std::uint64_t size = 0;
    if (const int code = pf::file_size(file.file_, size); code != 0)
        file.fail("read the size of", code);
    file.known_size_ = size;
    return file;
}

RecordFile RecordFile::create(std::string_view dos_name, std::size_t record_size) {
    pf::FileHandle handle;
    if (const int code = pf::create_file(dos_name, handle); code != 0)
        pf::fail_file_operation("create", dos_name, code);
    return RecordFile(std::string(dos_name), record_size, std::move(handle));
}

RecordFile RecordFile::create_work_file(std::string_view work_name, std::string_view data_name,
                                        std::size_t record_size, pf::NewFileAccess access) {
    pf::FileHandle handle;
    if (const int code = pf::create_work_file(work_name, data_name, handle, access); code != 0)
        pf::fail_file_operation("create", data_name, code);
    RecordFile file(std::string(work_name), record_size, std::move(handle));
    file.stand_in_for(data_name);
    return file;
}

RecordFile::~RecordFile() {
    if (file_.is_open() && !write_buffer_.empty()) {
        if (pf::seek_file(file_, write_start_) == 0)
            (void)pf::write_file(file_, write_buffer_.data(), write_buffer_.size());
    }
}

void RecordFile::fail(std::string_view operation, int code) const {
    if (data_name_.empty()) pf::fail_file_operation(operation, name_, code);
    (void)pf::delete_file(name_);
    pf::fail_file_operation(operation, data_name_, code);
}

void RecordFile::check_size(std::size_t size) const {
    if (size != record_size_) {
        std::fprintf(stderr, "internal error: record of %zu bytes used with %s (records of %zu)\n",
                     size, name_.c_str(), record_size_);
        std::abort();
    }
}

void RecordFile::drop_read_buffer() {
    read_buffer_.clear();
    read_start_ = 0;
}

void RecordFile::flush_writes() {
    if (write_buffer_.empty()) return;
    if (host_position_ != write_start_) {
        if (const int code = pf::seek_file(file_, write_start_); code != 0) fail("seek in", code);
    }
    if (const int code = pf::write_file(file_, write_buffer_.data(), write_buffer_.size());
        code != 0)
        fail("write", code);
    host_position_ = write_start_ + write_buffer_.size();
    write_buffer_.clear();
}

void RecordFile::read_next(void *record) {
    if (!file_.is_open()) fail("read", pf::dos_error::access_denied);
    const std::uint64_t end_of_buffer = read_start_ + read_buffer_.size();
    if (read_buffer_.empty() || position_ < read_start_ ||
        position_ + record_size_ > end_of_buffer) {
        // Refill from the record's position with as many whole records as fit a block; what
        // is still waiting to be written goes first, so the host has the current bytes.
        flush_writes();
        const std::size_t records = std::max<std::size_t>(1, block_bytes / record_size_);
        read_buffer_.resize(records * record_size_);
        if (host_position_ != position_) {
            if (const int code = pf::seek_file(file_, position_); code != 0) fail("seek in", code);
        }
        std::size_t got = 0;
        if (const int code = pf::read_file(file_, read_buffer_.data(), read_buffer_.size(), got);
            code != 0)
            fail("read", code);
        read_start_ = position_;
        host_position_ = position_ + got;
        read_buffer_.resize(got);
        known_size_ = std::max<std::uint64_t>(known_size_, read_start_ + got);
    }
    if (position_ + record_size_ > read_start_ + read_buffer_.size())
        fail("read", pf::dos_error::read_past_end);
    std::memcpy(record, read_buffer_.data() + (position_ - read_start_), record_size_);
    position_ += record_size_;
}

void RecordFile::write_next(const void *record) {
    if (!file_.is_open()) fail("write", pf::dos_error::access_denied);
    if (!write_buffer_.empty() && write_start_ + write_buffer_.size() != position_) flush_writes();
    if (write_buffer_.empty()) write_start_ = position_;
    // Buffered reads stay true to what was written: a record read, changed and written back
    // in place costs no extra system call.
    const auto *bytes = static_cast<const std::uint8_t *>(record);
    const std::uint64_t read_end = read_start_ + read_buffer_.size();
    if (!read_buffer_.empty() && position_ < read_end && position_ + record_size_ > read_start_) {
        if (position_ >= read_start_ && position_ + record_size_ <= read_end)
            std::memcpy(read_buffer_.data() + (position_ - read_start_), bytes, record_size_);
        else
            drop_read_buffer();
    }
    write_buffer_.insert(write_buffer_.end(), bytes, bytes + record_size_);
    position_ += record_size_;
    known_size_ = std::max(known_size_, position_);
    if (write_buffer_.size() >= block_bytes) flush_writes();
}

void RecordFile::seek(std::uint64_t record_number) {
    if (!file_.is_open()) fail("seek in", pf::dos_error::access_denied);
    const std::uint64_t target = record_number * record_size_;
    // DOS refuses a seek past the end of the file.
    if (target > known_size_) {
        flush_writes();
        std::uint64_t size = 0;
        if (const int code = pf::file_size(file_, size); code != 0) fail("seek in", code);
        known_size_ = size;
        if (target > known_size_) fail("seek in", pf::dos_error::read_past_end);
    }
    position_ = target;
}

std::uint64_t RecordFile::count() {
    if (!file_.is_open()) fail("count the records of", pf::dos_error::access_denied);
    flush_writes();
    std::uint64_t size = 0;
    if (const int code = pf::file_size(file_, size); code != 0) fail("read the size of", code);
    known_size_ = size;
    return size / record_size_;
}

void RecordFile::sync() {
    flush_writes();
    if (const int code = pf::sync_file(file_); code != 0) fail("write", code);
}

void RecordFile::close() {
    if (!file_.is_open()) return;
    flush_writes();
    drop_read_buffer();
    if (const int code = pf::close_file(file_); code != 0) fail("close", code);
}

void rename_file(std::string_view old_name, std::string_view new_name) {
    if (const int code = pf::rename_file(old_name, new_name); code != 0)
        pf::fail_file_operation("rename", old_name, code);
}

void delete_file(std::string_view name) {
    if (const int code = pf::delete_file(name); code != 0)
        pf::fail_file_operation("delete", name, code);
}

bool file_exists(std::string_view name) {
    return pf::file_exists(name);
}

} // namespace torva::datafiles
