/*
 * Fills the recent-callers list of a new installation with ten entries that differ only in their
 * caller number; the fields not set here stay zero, and commit() comes after the last write.
 */
#include "datafiles/last_caller_entry.h"

#include "datafiles/new_data_file.h"

namespace torva::datafiles {

LastCallerEntry new_last_caller_entry(std::int16_t caller_number) {
    auto e = zeroed<LastCallerEntry>();
    e.caller_number = caller_number;
    e.caller_name = "The Torva Team";
    e.caller_place = "Torva Development Site";
    return e;
}

void write_last_callers() {
    NewDataFile<LastCallerEntry> file("laston.dat");
    file.write(new_last_caller_entry(0));
    const LastCallerEntry later = new_last_caller_entry(-1);
    for (int record = 1; record <= 9; ++record)
        file.write(later);
    file.commit();
}

} // namespace torva::datafiles
