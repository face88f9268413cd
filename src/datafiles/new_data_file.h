// Writing a data file of a new installation. The records go into a work file beside the data
// file, which takes the data file's name only once every record is on the disk: a failed write
// ends the program as every failed file operation does, but leaves an older file of that name
// as it was instead of empty or short.
#pragma once

#include <string>
#include <string_view>

#include "datafiles/file_replacement.h"
#include "platform/dos_names.h"

namespace torva::datafiles {

template <typename Record> class NewDataFile {
public:
    // Creates the work file (in the place of a leftover one). A new file holding passwords is
    // made for `owner_and_group` only.
    explicit NewDataFile(std::string_view name,
                         platform::NewFileAccess access = platform::NewFileAccess::everyone)
        : file_(std::string(name), platform::work_path(name), FileReplacement::Report::data_file,
                access) {}

    // Writes the next record: record 0 first, the others in order.
    void write(const Record &r) { file_.write_record(r); }

    // Puts the records on the disk, closes the work file and gives it the data file's name,
    // replacing an existing file of that name.
    void commit() { file_.commit(); }

private:
    FileReplacement file_;
};

} // namespace torva::datafiles
