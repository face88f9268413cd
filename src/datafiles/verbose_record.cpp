/*
 * Builds one record in memory, zeroed and then given empty texts, and passes it through
 * NewDataFile's write and commit.
 */
#include "datafiles/verbose_record.h"

#include "datafiles/new_data_file.h"

namespace torva::datafiles {

VerboseRecord new_verbose_record() {
    auto v = zeroed<VerboseRecord>();
    for (auto &line : v.verbose_lines)
        line = "";
    return v;
}

void write_verbose() {
    NewDataFile<VerboseRecord> file("verbose.dat");
    file.write(new_verbose_record());
    file.commit();
}

} // namespace torva::datafiles
