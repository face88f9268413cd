#include "datafiles/zlog_entry.h"

#include "datafiles/new_data_file.h"

namespace torva::datafiles {

ZlogEntry new_zlog_entry() {
    auto z = zeroed<ZlogEntry>();
    z.log_date = "08/18/89";
    return z;
}

void write_zlog() {
    ZlogEntry z = new_zlog_entry();
    NewDataFile<ZlogEntry> file("zlog.dat");
    file.write(z);
    // Record 1 has an empty date; the characters of the old one do not stay behind it.
    z.log_date = "";
    file.write(z);
    file.commit();
}

} // namespace torva::datafiles
