// A record file: a headerless sequence of fixed-size records, RecordFile<UserRecord> holding
// records of sizeof(UserRecord) bytes. Every operation's outcome is tested at once; a failure
// ends the program with the failure report. Reads and writes go through a buffer, so that many
// records cost few system calls; counts and positions are 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datafiles/field_types.h"
#include "platform/dos_fs.h"

namespace torva::datafiles {

// The bytes under a RecordFile: records of a size known at run time. Use RecordFile<Record>.
class RecordStream {
public:
    // Opens an existing file, for reading and writing unless `mode` says otherwise.
    static RecordStream open(std::string_view dos_name, std::size_t record_size,
                             platform::OpenMode mode = platform::OpenMode::read_write);
    // Creates the file, truncating an existing one.
    static RecordStream create(std::string_view dos_name, std::size_t record_size);

    RecordStream(RecordStream &&) noexcept = default;
    RecordStream &operator=(RecordStream &&) noexcept = default;
    RecordStream(const RecordStream &) = delete;
    RecordStream &operator=(const RecordStream &) = delete;
    ~RecordStream(); // closes a file still open; pending records are written, errors ignored

    std::size_t record_size() const { return record_size_; }
    const std::string &name() const { return name_; }

    // Reads the next record; a read at or past the end (also of a trailing partial record)
    // fails with code 100.
    void read_next(void *record);
    void write_next(const void *record);
    // Reads up to `count` bytes from the current position straight from the file, for
    // whole blocks of records and for the bytes behind the last whole record; fewer only at
    // the end of the file.
    std::size_t read_bytes(void *buffer, std::size_t count);
    // Moves to record k.
    void seek(std::uint64_t record_number) { seek_byte(record_number * record_size_); }
    // Moves to a byte position, as DOS seeks: not past the end of the file.
    void seek_byte(std::uint64_t byte_position);
    // The length of the file in bytes.
    std::uint64_t byte_size() { return file_size("read the size of"); }
    // Number of whole records: the length divided by the record size, rounded down.
    std::uint64_t count();
    // The bytes behind the last whole record: a trailing partial record.
    std::uint64_t trailing_bytes();
    std::uint64_t position() const { return position_ / record_size_; }
    bool at_end() { return position() >= count(); }
    // Writes pending records and asks the host to put the file on the disk.
    void sync();
    void close();

private:
    RecordStream(std::string name, std::size_t record_size, platform::FileHandle file);
    [[noreturn]] void fail(std::string_view operation, int code) const;
    void flush_writes();
    void drop_read_buffer();
    std::uint64_t file_size(std::string_view operation);

    std::string name_;
    std::size_t record_size_ = 1;
    platform::FileHandle file_;
    std::uint64_t position_ = 0;            // byte position of the next record
    std::uint64_t host_position_ = 0;       // where the host's file offset stands
    std::vector<std::uint8_t> read_buffer_; // bytes from read_start_
    std::uint64_t read_start_ = 0;
    std::vector<std::uint8_t> write_buffer_; // bytes from write_start_
    std::uint64_t write_start_ = 0;
    std::uint64_t known_size_ = 0; // file length as far as this object knows it
};

// A file of Record records; the record size is the record's.
template <typename Record> class RecordFile {
    static_assert(is_field_type_v<Record>);

public:
    static constexpr std::size_t record_size = sizeof(Record);

    static RecordFile open(std::string_view dos_name,
                           platform::OpenMode mode = platform::OpenMode::read_write) {
        return RecordFile(RecordStream::open(dos_name, record_size, mode));
    }
    static RecordFile create(std::string_view dos_name) {
        return RecordFile(RecordStream::create(dos_name, record_size));
    }

    const std::string &name() const { return stream_.name(); }
    Record read_next() {
        Record r;
        stream_.read_next(&r);
        return r;
    }
    void write_next(const Record &r) { stream_.write_next(&r); }
    void seek(std::uint64_t record_number) { stream_.seek(record_number); }
    std::uint64_t count() { return stream_.count(); }
    std::uint64_t trailing_bytes() { return stream_.trailing_bytes(); }
    std::uint64_t position() const { return stream_.position(); }
    bool at_end() { return stream_.at_end(); }
    void sync() { stream_.sync(); }
    void close() { stream_.close(); }
    RecordStream &stream() { return stream_; }

private:
    explicit RecordFile(RecordStream stream) : stream_(std::move(stream)) {}
    RecordStream stream_;
};

// A record of N bytes with no fields, for files whose bytes matter and not their layout.
template <std::size_t N> using RawRecord = std::array<std::uint8_t, N>;

// Whole-file operations; a failure ends the program with the failure report.
void rename_file(std::string_view old_name, std::string_view new_name);
void delete_file(std::string_view name);
bool file_exists(std::string_view name);

} // namespace torva::datafiles
