#include "datafiles/file_area_record.h"

#include "datafiles/new_data_file.h"

namespace torva::datafiles {

namespace {

// The fields both areas of a new installation share.
FileAreaRecord new_area(std::string_view name, std::string_view file, std::string_view path) {
    auto a = zeroed<FileAreaRecord>();
    a.area_name = name;
    a.area_file = file;
    a.area_path = path;
    // The second directory starts as the area's own, as stored.
    a.second_path = a.area_path.view();
    a.word_value_1 = 2000;
    a.byte_value_1 = 1;
    a.byte_value_2 = 1;
    return a;
}

} // namespace

FileAreaRecord new_sysop_area() {
    FileAreaRecord a = new_area("SysOp directory", "SYSOP", "\\FILES\\SYSOP\\");
    a.access_1 = "s255d255";
    a.access_3 = "s255";
    a.long_value_1 = 0;
    return a;
}

FileAreaRecord new_misc_area() {
    FileAreaRecord a = new_area("Miscellaneous", "MISC", "\\FILES\\MISC\\");
    a.access_1 = "d30";
    a.long_value_1 = 1;
    return a;
}

void write_file_areas() {
    NewDataFile<FileAreaRecord> file("uploads.dat");
    file.write(new_sysop_area());
    file.write(new_misc_area());
    file.commit();
}

} // namespace torva::datafiles
