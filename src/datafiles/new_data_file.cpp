/*
 * Derives the name of a work file beside the target, checks that both can be created, and gives
 * the finished work file the target's name at commit.
 */
#include "datafiles/new_data_file.h"

#include "platform/dos_fs.h"
#include "platform/dos_names.h"
#include "platform/failure.h"

namespace torva::datafiles {

std::string work_file_name(std::string_view name) {
    const std::size_t base_start = platform::last_component_start(name);
    // Only a dot in the last component starts an extension: "names.lst" gives "names.$$$", but
    // "a.b/names" gives "a.b/names.$$$".
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < base_start) dot = name.size();
    return std::string(name.substr(0, dot)) + ".$$$";
}

void check_replaceable(std::string_view target, std::string_view work) {
    if (const int code = platform::check_create_work_file(work); code != 0)
        platform::fail_file_operation("create", work, code);
    if (const int code = platform::check_create(target); code != 0)
        platform::fail_file_operation("replace", target, code);
}

void check_replaceable(std::string_view target) {
    check_replaceable(target, work_file_name(target));
}

NewDataFile::NewDataFile(std::string_view name, std::size_t record_size,
                         platform::NewFileAccess access)
    : name_(name), work_name_(work_file_name(name)),
      file_(RecordFile::create_work_file(work_name_, name_, record_size, access)) {}

void NewDataFile::commit() {
    // Synced before the rename, so that the target's name is not given to records still missing
    // from the disk.
    file_.sync();
    file_.close();
    // The work file is deleted before the report, which ends the program; the code reported is
    // that of the replacement.
    if (const int code = platform::replace_file(work_name_, name_); code != 0) {
        (void)platform::delete_file(work_name_);
        platform::fail_file_operation("replace", name_, code);
    }
}

} // namespace torva::datafiles
