// GfilesEntry: a record of GFILES.DAT; record 0 counts the entries after it. And the writer of
// the list of a new installation, which holds one entry.
#pragma once

#include <cstddef>
#include <string_view>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_GFILES_ENTRY(F)                                                                      \
    F(entry_name, Str<40>)        /*   0 */                                                        \
    F(entry_file, Str<12>)        /*  41 */                                                        \
    F(entry_date, DateText)       /*  54 */                                                        \
    F(entry_day, Int16)           /*  63: in record 0 the number of entries */                     \
    F(text_value_1, Str<20>)      /*  65 */                                                        \
    F(text_value_2, Str<20>)      /*  86 */                                                        \
    F(option_flags, Set<0, 7>)    /* 107 */                                                        \
    F(long_value_1, Int32)        /* 108 */                                                        \
    F(word_value_1, Int16)        /* 112 */                                                        \
    F(byte_table, Array<Byte, 4>) /* 114: [1..4] */
TORVA_RECORD(GfilesEntry, TORVA_GFILES_ENTRY)

static_assert(sizeof(GfilesEntry) == 118);
static_assert(offsetof(GfilesEntry, entry_file) == 41);
static_assert(offsetof(GfilesEntry, entry_date) == 54);
static_assert(offsetof(GfilesEntry, entry_day) == 63);
static_assert(offsetof(GfilesEntry, text_value_1) == 65);
static_assert(offsetof(GfilesEntry, text_value_2) == 86);
static_assert(offsetof(GfilesEntry, option_flags) == 107);
static_assert(offsetof(GfilesEntry, long_value_1) == 108);
static_assert(offsetof(GfilesEntry, word_value_1) == 112);
static_assert(offsetof(GfilesEntry, byte_table) == 114);

// Record 0: dated `today`, counting one entry.
GfilesEntry new_gfiles_header(std::string_view today);
// Record 1, "Miscellaneous", dated `today` with the day number of that date.
GfilesEntry new_gfiles_entry(std::string_view today);

// Writes "gfiles.dat" with today's date.
void write_gfiles_list();

} // namespace torva::datafiles
