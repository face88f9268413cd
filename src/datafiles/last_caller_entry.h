// LastCallerEntry: a record of LASTON.DAT, the list of recent callers; and the writer of the
// list of a new installation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_LAST_CALLER_ENTRY(F)                                                                 \
    F(0, caller_number, Int16)                                                                     \
    F(2, caller_name, Str<36>) /* a user name */                                                   \
    F(39, word_value_1, Int16)                                                                     \
    F(41, caller_place, Str<30>)
TORVA_RECORD(LastCallerEntry, 72, TORVA_LAST_CALLER_ENTRY)

LastCallerEntry new_last_caller_entry(std::int16_t caller_number);

// Writes "laston.dat": ten entries, caller number 0 in record 0 and -1 in records 1 to 9.
void write_last_callers();

} // namespace torva::datafiles
