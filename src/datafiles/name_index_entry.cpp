/*
 * Builds the SysOp's index entry and writes it twice, giving names.lst two equal records.
 */
#include "datafiles/name_index_entry.h"

#include "datafiles/new_data_file.h"

namespace torva::datafiles {

NameIndexEntry new_name_index_entry() {
    auto entry = zeroed<NameIndexEntry>();
    entry.user_name = "SYSOP";
    entry.user_number = 1;
    return entry;
}

void write_name_index() {
    const NameIndexEntry entry = new_name_index_entry();
    NewDataFile<NameIndexEntry> file("names.lst");
    file.write(entry);
    // This copy starts at byte 39 and is record 1, matching user_number.
    file.write(entry);
    file.commit();
}

} // namespace torva::datafiles
