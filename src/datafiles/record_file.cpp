/*
 * Gives record-by-record access to a host file through two buffers, one holding bytes read ahead
 * and one holding a run of writes not yet handed over. Callers move position_ alone; the host's
 * own offset is tracked in host_position_ and corrected just before a transfer, so sequential work
 * needs no seeks. Pending writes go to the host before it is asked for data or a file length, and
 * a write also updates or drops the read-ahead bytes it touches. Host calls return a code, and a
 * nonzero one goes to the failure report, except in the destructor.
 */
#include "datafiles/record_file.h"

#include <algorithm>
#include <cstring>

#include "platform/failure.h"

namespace torva::datafiles {
namespace pf = torva::platform;

namespace {
// Records move between the program and the host in blocks of about this many bytes.
constexpr std::size_t block_bytes = 64 * 1024;
} // namespace

// The positions and known_size_ start at 0, which is right for a newly created file; open() sets
// the size afterwards. record_size must not be 0, because position(), count() and the refill in
// read_next() divide by it.
RecordStream::RecordStream(std::string name, std::size_t record_size, platform::FileHandle file)
    : name_(std::move(name)), record_size_(record_size), file_(std::move(file)) {}

RecordStream RecordStream::open(std::string_view dos_name, std::size_t record_size,
                                pf::OpenMode mode) {
    pf::FileHandle handle;
    // No stream exists yet, so the failure is reported with the caller's name for the file; after
    // construction the stream's own fail() does it.
    if (const int code = pf::open_file(dos_name, mode, handle); code != 0)
        pf::fail_file_operation("open", dos_name, code);
    RecordStream file(std::string(dos_name), record_size, std::move(handle));
    std::uint64_t size = 0;
    if (const int code = pf::file_size(file.file_, size); code != 0)
        file.fail("read the size of", code);
    // With the length known, seek_byte() can accept a target inside the file without asking the
    // host.
    file.known_size_ = size;
    return file;
}

// Creating truncates the file, so the initial known_size_ of 0 is already correct and no size
// query follows as in open().
RecordStream RecordStream::create(std::string_view dos_name, std::size_t record_size) {
    pf::FileHandle handle;
    if (const int code = pf::create_file(dos_name, handle); code != 0)
        pf::fail_file_operation("create", dos_name, code);
    return RecordStream(std::string(dos_name), record_size, std::move(handle));
}

// Declared [[noreturn]]: the code after each "if (code != 0) fail(...)" relies on running only
// when the host call succeeded.
void RecordStream::fail(std::string_view operation, int code) const {
    pf::fail_file_operation(operation, name_, code);
}

// Calls the host directly and not through flush_writes(), whose failure path would end the program
// from inside a destructor. After close() the handle is no longer open, and a stream that was
// moved from has an empty write buffer, so neither writes anything here.
RecordStream::~RecordStream() {
    if (file_.is_open() && !write_buffer_.empty()) {
        if (pf::seek_file(file_, write_start_) == 0)
            (void)pf::write_file(file_, write_buffer_.data(), write_buffer_.size());
    }
}

// An empty buffer is what makes the next read_next() refill; read_start_ means nothing until then.
void RecordStream::drop_read_buffer() {
    read_buffer_.clear();
    read_start_ = 0;
}

// Hands the pending run to the host in one write. The run has no gaps, so its start and length
// describe it completely.
void RecordStream::flush_writes() {
    if (write_buffer_.empty()) return;
    // When runs follow each other the host already stands at the right place: after a run of bytes
    // 0 to 65688, the next one starts at 65689 and needs no seek.
    if (host_position_ != write_start_) {
        if (const int code = pf::seek_file(file_, write_start_); code != 0) fail("seek in", code);
    }
    if (const int code = pf::write_file(file_, write_buffer_.data(), write_buffer_.size());
        code != 0)
        fail("write", code);
    // Reached only after a successful write, so the tracked offset moves and the buffer empties
    // together.
    host_position_ = write_start_ + write_buffer_.size();
    write_buffer_.clear();
}

void RecordStream::read_next(void *record) {
    if (!file_.is_open()) fail("read", pf::dos_error::access_denied);
    const std::uint64_t end_of_buffer = read_start_ + read_buffer_.size();
    // Refills unless the whole record lies in the buffer. With 163-byte records a full buffer
    // holds 402 of them, 65526 bytes; at position 65526 the next record would end at 65689, so a
    // new block is read. Near the end of the file this also asks the host again, which lets
    // records added since the last refill be found.
    if (read_buffer_.empty() || position_ < read_start_ ||
        position_ + record_size_ > end_of_buffer) {
        // Refill from the record's position with as many whole records as fit a block; what
        // is still waiting to be written goes first, so the host has the current bytes.
        flush_writes();
        // Whole records only, so that sequential reads do not split one between two blocks: 65536
        // / 6349 gives 10 records, 63490 bytes. The minimum of 1 serves records larger than a
        // block, where the division gives 0.
        const std::size_t records = std::max<std::size_t>(1, block_bytes / record_size_);
        read_buffer_.resize(records * record_size_);
        if (host_position_ != position_) {
            if (const int code = pf::seek_file(file_, position_); code != 0) fail("seek in", code);
        }
        std::size_t got = 0;
        if (const int code = pf::read_file(file_, read_buffer_.data(), read_buffer_.size(), got);
            code != 0)
            fail("read", code);
        // The buffer is cut to the bytes that arrived, since the rest of it holds no file data and
        // must not pass for records.
        read_start_ = position_;
        host_position_ = position_ + got;
        read_buffer_.resize(got);
        known_size_ = std::max<std::uint64_t>(known_size_, read_start_ + got);
    }
    // Still too short after a refill means the end of the file or a partial record. In a 200-byte
    // file of 163-byte records, the second read gets 37 bytes, and 163 + 163 is past 163 + 37, so
    // it fails and position_ stays where it was.
    if (position_ + record_size_ > read_start_ + read_buffer_.size())
        fail("read", pf::dos_error::read_past_end);
    std::memcpy(record, read_buffer_.data() + (position_ - read_start_), record_size_);
    position_ += record_size_;
}

void RecordStream::write_next(const void *record) {
    if (!file_.is_open()) fail("write", pf::dos_error::access_denied);
    // The write buffer can hold one unbroken run only. After a seek elsewhere the old run goes out
    // first, which also keeps the order when a record still waiting is written a second time: the
    // later bytes reach the host last.
    if (!write_buffer_.empty() && write_start_ + write_buffer_.size() != position_) flush_writes();
    if (write_buffer_.empty()) write_start_ = position_;
    // Buffered reads stay true to what was written: a record read, changed and written back
    // in place costs no extra system call.
    const auto *bytes = static_cast<const std::uint8_t *>(record);
    const std::uint64_t read_end = read_start_ + read_buffer_.size();
    // Tests whether the record and the read buffer share any bytes, taking both ranges without
    // their end byte.
    if (!read_buffer_.empty() && position_ < read_end && position_ + record_size_ > read_start_) {
        // A record wholly inside the buffer is copied over its old bytes. One that only crosses an
        // edge, possible after seek_byte() to a position between records, drops the buffer: with
        // bytes 0 to 325 buffered, a 163-byte write at 300 does so.
        if (position_ >= read_start_ && position_ + record_size_ <= read_end)
            std::memcpy(read_buffer_.data() + (position_ - read_start_), bytes, record_size_);
        else
            drop_read_buffer();
    }
    write_buffer_.insert(write_buffer_.end(), bytes, bytes + record_size_);
    position_ += record_size_;
    // Counts bytes that are still waiting, so a seek back to or just behind a record written a
    // moment ago needs no flush.
    known_size_ = std::max(known_size_, position_);
    // Tested after the record is added, so the buffer can exceed a block by part of a record:
    // 163-byte records go out after the 403rd, at 65689 bytes.
    if (write_buffer_.size() >= block_bytes) flush_writes();
}

// Changes position_ only; the host is moved by the next transfer that needs it. A target equal to
// the length is accepted, which is how a caller gets in place to append.
void RecordStream::seek_byte(std::uint64_t target) {
    if (!file_.is_open()) fail("seek in", pf::dos_error::access_denied);
    // DOS refuses a seek past the end of the file.
    if (target > known_size_) {
        // The remembered length may be out of date, so the host is asked before the seek is
        // refused. Pending writes go first, or the answer would leave them out.
        flush_writes();
        std::uint64_t size = 0;
        if (const int code = pf::file_size(file_, size); code != 0) fail("seek in", code);
        known_size_ = size;
        if (target > known_size_) fail("seek in", pf::dos_error::read_past_end);
    }
    position_ = target;
}

// Flushes first so that records still waiting are counted. `operation` appears in the report only
// when the file is not open; a failed size query has its own wording.
std::uint64_t RecordStream::file_size(std::string_view operation) {
    if (!file_.is_open()) fail(operation, pf::dos_error::access_denied);
    flush_writes();
    std::uint64_t size = 0;
    if (const int code = pf::file_size(file_, size); code != 0) fail("read the size of", code);
    known_size_ = size;
    return size;
}

// A 500-byte file of 163-byte records has 3 whole records, and trailing_bytes() gives the other
// 11. Each call flushes and asks the host, and so does each at_end(), which ends the gathering of
// writes into blocks in a loop that tests it.
std::uint64_t RecordStream::count() {
    return file_size("count the records of") / record_size_;
}

std::uint64_t RecordStream::trailing_bytes() {
    return file_size("count the records of") % record_size_;
}

// Bypasses the read buffer and drops it, so a following read_next() refills from wherever this
// call stopped.
std::size_t RecordStream::read_bytes(void *buffer, std::size_t count) {
    if (!file_.is_open()) fail("read", pf::dos_error::access_denied);
    flush_writes();
    drop_read_buffer();
    if (host_position_ != position_) {
        if (const int code = pf::seek_file(file_, position_); code != 0) fail("seek in", code);
        host_position_ = position_;
    }
    auto *bytes = static_cast<std::uint8_t *>(buffer);
    std::size_t total = 0;
    // The host may deliver less than was asked for, so reading goes on until the count is reached
    // or a read brings nothing, which marks the end of the file.
    while (total < count) {
        std::size_t got = 0;
        if (const int code = pf::read_file(file_, bytes + total, count - total, got); code != 0)
            fail("read", code);
        if (got == 0) break;
        total += got;
    }
    // The new position need not lie on a record boundary; position() then rounds down to the
    // record it falls in.
    position_ += total;
    host_position_ = position_;
    known_size_ = std::max(known_size_, position_);
    return total;
}

// The flush must come first: the host can put on the disk only what it has been given.
void RecordStream::sync() {
    flush_writes();
    if (const int code = pf::sync_file(file_); code != 0) fail("write", code);
}

// A second call returns at once. Unlike the destructor this reports a failed last write, so call
// it wherever the outcome matters.
void RecordStream::close() {
    if (!file_.is_open()) return;
    flush_writes();
    drop_read_buffer();
    if (const int code = pf::close_file(file_); code != 0) fail("close", code);
}

// A failure is reported under the old name, even when the new one is the cause.
void rename_file(std::string_view old_name, std::string_view new_name) {
    if (const int code = pf::rename_file(old_name, new_name); code != 0)
        pf::fail_file_operation("rename", old_name, code);
}

void delete_file(std::string_view name) {
    if (const int code = pf::delete_file(name); code != 0)
        pf::fail_file_operation("delete", name, code);
}

// Returns the host's answer as it is; unlike the two functions above it makes no failure report.
bool file_exists(std::string_view name) {
    return pf::file_exists(name);
}

} // namespace torva::datafiles
