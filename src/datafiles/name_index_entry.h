// NameIndexEntry: a record of NAMES.LST, a logon name and the number of its account's record
// in USER.LST; and the writer of the index of a new installation.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_NAME_INDEX_ENTRY(F)                                                                  \
    F(0, user_name, Str<36>) /* as user_name of the user record */                                 \
    F(37, user_number, Int16)
TORVA_RECORD(NameIndexEntry, 39, TORVA_NAME_INDEX_ENTRY)

// The entry of the SysOp account: "SYSOP", user number 1.
NameIndexEntry new_name_index_entry();

// Writes "names.lst" with the SysOp entry as record 1 and a copy of it as record 0, as in
// USER.LST.
void write_name_index();

} // namespace torva::datafiles
