// A record file: a headerless sequence of fixed-size records. Every operation's outcome is
// tested at once; a failure ends the program with the failure report. Reads and writes go
// through a buffer, so that many records cost few system calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/field_types.h"
#include "platform/dos_fs.h"

namespace torva::datafiles {

class RecordFile {
public:
    // Opens an existing file for reading and writing.
    static RecordFile open(std::string_view dos_name, std::size_t record_size);
    // Creates the file, truncating an existing one.
    static RecordFile create(std::string_view dos_name, std::size_t record_size);
    // Creates `work_name` as the work file of the data file `data_name` (see stand_in_for),
    // with the data file's mode, or `access` when there is none yet.
    static RecordFile
    create_work_file(std::string_view work_name, std::string_view data_name,
                     std::size_t record_size,
                     platform::NewFileAccess access = platform::NewFileAccess::everyone);

    RecordFile(RecordFile &&) noexcept = default;
    RecordFile &operator=(RecordFile &&) noexcept = default;
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;
    ~RecordFile(); // closes a file still open; pending records are written, errors ignored

    std::size_t record_size() const { return record_size_; }
    const std::string &name() const { return name_; }

    // Reads the next record; a read at or past the end (also of a trailing partial record)
    // fails with code 100.
    void read_next(void *record);
    void write_next(const void *record);
    // Moves to record k.
    void seek(std::uint64_t record_number);
    // Number of whole records: the length divided by the record size, rounded down.
    std::uint64_t count();
    std::uint64_t position() const { return position_ / record_size_; }
    bool at_end() { return position() >= count(); }
    // Writes pending records and asks the host to put the file on the disk.
    void sync();
    // Makes this file the work file of the data file `data_name`: a failure then reports the
    // data file, which is what the operator knows, and removes the work file.
    void stand_in_for(std::string_view data_name) { data_name_ = data_name; }
    void close();

    template <typename Record> Record read() {
        check_size(sizeof(Record));
        Record r;
        read_next(&r);
        return r;
    }
    template <typename Record> void write(const Record &r) {
        check_size(sizeof(Record));
        write_next(&r);
    }

private:
    RecordFile(std::string name, std::size_t record_size, platform::FileHandle file);
    [[noreturn]] void fail(std::string_view operation, int code) const;
    void check_size(std::size_t size) const;
    void flush_writes();
    void drop_read_buffer();

    std::string name_;
    std::string data_name_; // the data file a work file stands in for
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

// Whole-file operations; a failure ends the program with the failure report.
void rename_file(std::string_view old_name, std::string_view new_name);
void delete_file(std::string_view name);
bool file_exists(std::string_view name);

} // namespace torva::datafiles
