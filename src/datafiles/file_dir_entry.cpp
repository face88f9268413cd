/*
 * Builds the empty list file of a new area: one zeroed record with an entry count of 0, written
 * through NewDataFile and then committed.
 */
#include "datafiles/file_dir_entry.h"

#include "datafiles/new_data_file.h"

namespace torva::datafiles {

FileDirEntry new_area_dir_record() {
    auto entry = zeroed<FileDirEntry>();
    entry.entry_count = 0;
    return entry;
}

std::string area_dir_name(std::string_view name) {
    return std::string(name) + ".DIR";
}

void write_area_dir(std::string_view name) {
    NewDataFile<FileDirEntry> file(area_dir_name(name));
    file.write(new_area_dir_record());
    file.commit();
}

} // namespace torva::datafiles
