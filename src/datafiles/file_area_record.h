// FileAreaRecord: one file area of UPLOADS.DAT, its title, list file and directories; and the
// writer of the two file areas of a new installation.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

// The access conditions are condition texts of the BBS ("s255d255"); empty sets none.
#define TORVA_FILE_AREA_RECORD(F)                                                                  \
    F(0, area_name, Str<40>)                                                                       \
    F(41, area_file, Str<12>) /* base name of the list file <area_file>.DIR */                     \
    F(54, area_path, Str<40>) /* ends with a backslash */                                          \
    F(95, second_path, Str<40>)                                                                    \
    F(136, word_value_1, Int16)                                                                    \
    F(138, text_value_1, Str<20>)                                                                  \
    F(159, byte_value_1, Byte)                                                                     \
    F(160, byte_value_2, Byte)                                                                     \
    F(161, word_value_2, Int16)                                                                    \
    F(163, option_flags, Set<0, 7>)                                                                \
    F(164, access_1, Str<20>)                                                                      \
    F(185, access_2, Str<20>)                                                                      \
    F(206, access_3, Str<20>)                                                                      \
    F(227, long_value_1, Int32)                                                                    \
    F(231, byte_value_3, Byte)                                                                     \
    F(232, reserved, Array<Byte, 5>)
TORVA_RECORD(FileAreaRecord, 237, TORVA_FILE_AREA_RECORD)

// Record 0 of a new installation: the SysOp's area in \FILES\SYSOP\.
FileAreaRecord new_sysop_area();
// Record 1: the miscellaneous area in \FILES\MISC\.
FileAreaRecord new_misc_area();

// Writes "uploads.dat" with the SysOp area as record 0 and the miscellaneous area as record 1.
void write_file_areas();

} // namespace torva::datafiles
