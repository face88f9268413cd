#include "datafiles/gfiles_entry.h"

#include <string>

#include "datafiles/new_data_file.h"
#include "platform/date_text.h"

namespace torva::datafiles {

GfilesEntry new_gfiles_header(std::string_view today) {
    auto g = zeroed<GfilesEntry>();
    g.entry_date = today;
    g.entry_day = 1;
    return g;
}

GfilesEntry new_gfiles_entry(std::string_view today) {
    auto g = zeroed<GfilesEntry>();
    g.entry_name = "Miscellaneous";
    // The character with code 1 and five with code 0, six characters in all.
    g.entry_file = std::string_view("\1\0\0\0\0\0", 6);
    g.entry_date = today;
    // The day of the date as stored, so that the two can never disagree.
    g.entry_day = platform::day_number_1985(g.entry_date.view());
    return g;
}

void write_gfiles_list() {
    NewDataFile<GfilesEntry> file("gfiles.dat");
    // Each record takes the date when it is built.
    file.write(new_gfiles_header(platform::date_text_now()));
    file.write(new_gfiles_entry(platform::date_text_now()));
    file.commit();
}

} // namespace torva::datafiles
