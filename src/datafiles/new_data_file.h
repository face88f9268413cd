// Writing a data file of a new installation. The records go into a work file beside the data
// file, which takes the data file's name only once every record is on the disk: a failed write
// ends the program as every failed file operation does, but leaves an older file of that name
// as it was instead of empty or short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "datafiles/record_file.h"

namespace torva::datafiles {

// The work file of a data file: its name with the extension "$$$" ("stuff.dat" -> "stuff.$$$").
std::string work_file_name(std::string_view name);

class NewDataFile {
public:
    // Creates the work file (truncating a leftover one) with the given record size.
    NewDataFile(std::string_view name, std::size_t record_size);

    template <typename Record> void write(const Record &r) { file_.write(r); }
    void seek(std::uint64_t record_number) { file_.seek(record_number); }

    // Puts the records on the disk, closes the work file and gives it the data file's name,
    // replacing an existing file of that name.
    void commit();

private:
    std::string name_;
    std::string work_name_;
    RecordFile file_;
};

} // namespace torva::datafiles
