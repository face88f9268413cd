// GfilesEntry: a record of GFILES.DAT; record 0 counts the entries after it. And the writer of
// the list of a new installation, which holds one entry.
#pragma once

#include <cstddef>
#include <string_view>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_GFILES_ENTRY(F)                                                                      \
    F(0, entry_name, Str<40>)                                                                      \
    F(41, entry_file, Str<12>)                                                                     \
    F(54, entry_date, DateText)                                                                    \
    F(63, entry_day, Int16) /* in record 0 the number of entries */                                \
    F(65, text_value_1, Str<20>)                                                                   \
    F(86, text_value_2, Str<20>)                                                                   \
    F(107, option_flags, Set<0, 7>)                                                                \
    F(108, long_value_1, Int32)                                                                    \
    F(112, word_value_1, Int16)                                                                    \
    F(114, byte_table, Array<Byte, 4>) /* [1..4] */
TORVA_RECORD(GfilesEntry, 118, TORVA_GFILES_ENTRY)

// Record 0: dated `today`, counting one entry.
GfilesEntry new_gfiles_header(std::string_view today);
// Record 1, "Miscellaneous", dated `today` with the day number of that date.
GfilesEntry new_gfiles_entry(std::string_view today);

// Writes "gfiles.dat" with today's date.
void write_gfiles_list();

} // namespace torva::datafiles
