// MacroRecord: the one record of MACRO.LST, four macro texts; and the writer of the empty record
// of a new installation.
#pragma once

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_MACRO_RECORD(F) F(0, macro_texts, Array<Str<240>, 4>) /* [1..4] */
TORVA_RECORD(MacroRecord, 964, TORVA_MACRO_RECORD)

MacroRecord new_macro_record();

// Writes "macro.lst" with four empty texts.
void write_macro_list();

} // namespace torva::datafiles
