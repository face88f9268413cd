// NameIndexEntry: a record of NAMES.LST, a logon name and the number of its account's record
// in USER.LST; and the writer of the index of a new installation.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_NAME_INDEX_ENTRY(F)                                                                  \
    F(user_name, Str<36>) /*  0: as user_name of the user record */                                \
    F(user_number, Int16) /* 37 */
TORVA_RECORD(NameIndexEntry, TORVA_NAME_INDEX_ENTRY)

static_assert(sizeof(NameIndexEntry) == 39);
static_assert(offsetof(NameIndexEntry, user_number) == 37);

// The entry of the SysOp account: "SYSOP", user number 1.
NameIndexEntry new_name_index_entry();

// Writes "names.lst" with the SysOp entry as record 1 and a copy of it as record 0, as in
// USER.LST.
void write_name_index();

} // namespace torva::datafiles
