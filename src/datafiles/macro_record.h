// MacroRecord: the one record of MACRO.LST, four macro texts; and the writer of the empty record
// of a new installation.
#pragma once

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_MACRO_RECORD(F) F(macro_texts, Array<Str<240>, 4>) /* 0: [1..4] */
TORVA_RECORD(MacroRecord, TORVA_MACRO_RECORD)

static_assert(sizeof(MacroRecord) == 964);

MacroRecord new_macro_record();

// Writes "macro.lst" with four empty texts.
void write_macro_list();

} // namespace torva::datafiles
