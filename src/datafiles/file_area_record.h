// FileAreaRecord: one file area of UPLOADS.DAT, its title, list file and directories; and the
// writer of the two file areas of a new installation.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

// The access conditions are condition texts of the BBS ("s255d255"); empty sets none.
#define TORVA_FILE_AREA_RECORD(F)                                                                  \
    F(area_name, Str<40>)       /*   0 */                                                          \
    F(area_file, Str<12>)       /*  41: base name of the list file <area_file>.DIR */              \
    F(area_path, Str<40>)       /*  54: ends with a backslash */                                   \
    F(second_path, Str<40>)     /*  95 */                                                          \
    F(word_value_1, Int16)      /* 136 */                                                          \
    F(text_value_1, Str<20>)    /* 138 */                                                          \
    F(byte_value_1, Byte)       /* 159 */                                                          \
    F(byte_value_2, Byte)       /* 160 */                                                          \
    F(word_value_2, Int16)      /* 161 */                                                          \
    F(option_flags, Set<0, 7>)  /* 163 */                                                          \
    F(access_1, Str<20>)        /* 164 */                                                          \
    F(access_2, Str<20>)        /* 185 */                                                          \
    F(access_3, Str<20>)        /* 206 */                                                          \
    F(long_value_1, Int32)      /* 227 */                                                          \
    F(byte_value_3, Byte)       /* 231 */                                                          \
    F(reserved, Array<Byte, 5>) /* 232 */
TORVA_RECORD(FileAreaRecord, TORVA_FILE_AREA_RECORD)

static_assert(sizeof(FileAreaRecord) == 237);
static_assert(offsetof(FileAreaRecord, area_file) == 41);
static_assert(offsetof(FileAreaRecord, area_path) == 54);
static_assert(offsetof(FileAreaRecord, second_path) == 95);
static_assert(offsetof(FileAreaRecord, word_value_1) == 136);
static_assert(offsetof(FileAreaRecord, text_value_1) == 138);
static_assert(offsetof(FileAreaRecord, byte_value_1) == 159);
static_assert(offsetof(FileAreaRecord, word_value_2) == 161);
static_assert(offsetof(FileAreaRecord, option_flags) == 163);
static_assert(offsetof(FileAreaRecord, access_1) == 164);
static_assert(offsetof(FileAreaRecord, access_2) == 185);
static_assert(offsetof(FileAreaRecord, access_3) == 206);
static_assert(offsetof(FileAreaRecord, long_value_1) == 227);
static_assert(offsetof(FileAreaRecord, byte_value_3) == 231);
static_assert(offsetof(FileAreaRecord, reserved) == 232);

// Record 0 of a new installation: the SysOp's area in \FILES\SYSOP\.
FileAreaRecord new_sysop_area();
// Record 1: the miscellaneous area in \FILES\MISC\.
FileAreaRecord new_misc_area();

// Writes "uploads.dat" with the SysOp area as record 0 and the miscellaneous area as record 1.
void write_file_areas();

} // namespace torva::datafiles
