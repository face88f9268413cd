// LastCallerEntry: a record of LASTON.DAT, the list of recent callers; and the writer of the
// list of a new installation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_LAST_CALLER_ENTRY(F)                                                                 \
    F(caller_number, Int16)  /*  0 */                                                              \
    F(caller_name, Str<36>)  /*  2: a user name */                                                 \
    F(word_value_1, Int16)   /* 39 */                                                              \
    F(caller_place, Str<30>) /* 41 */
TORVA_RECORD(LastCallerEntry, TORVA_LAST_CALLER_ENTRY)

static_assert(sizeof(LastCallerEntry) == 72);
static_assert(offsetof(LastCallerEntry, caller_name) == 2);
static_assert(offsetof(LastCallerEntry, word_value_1) == 39);
static_assert(offsetof(LastCallerEntry, caller_place) == 41);

LastCallerEntry new_last_caller_entry(std::int16_t caller_number);

// Writes "laston.dat": ten entries, caller number 0 in record 0 and -1 in records 1 to 9.
void write_last_callers();

} // namespace torva::datafiles
