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

// Checked before a run changes its first file: the step that writes `work` and puts it in the
// place of `target` must be able to (no directory or read-only file of either name, a folder
// that takes them). Otherwise the program ends with the failure report and the code the step
// would end with (3, 5), and nothing has changed.
void check_replaceable(std::string_view target, std::string_view work);
void check_replaceable(std::string_view target); // through its work file

class NewDataFile {
public:
    // Creates the work file (in the place of a leftover one) with the given record size.
    // A new file holding passwords is made for `owner_and_group` only.
    NewDataFile(std::string_view name, std::size_t record_size,
                platform::NewFileAccess access = platform::NewFileAccess::everyone);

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
