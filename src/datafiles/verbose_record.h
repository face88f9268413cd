// VerboseRecord: the one record of VERBOSE.DAT, four texts; and the writer of the empty record
// of a new installation.
#pragma once

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_VERBOSE_RECORD(F) F(0, verbose_lines, Array<Str<50>, 4>) /* [1..4] */
TORVA_RECORD(VerboseRecord, 204, TORVA_VERBOSE_RECORD)

VerboseRecord new_verbose_record();

// Writes "verbose.dat" with four empty texts.
void write_verbose();

} // namespace torva::datafiles
