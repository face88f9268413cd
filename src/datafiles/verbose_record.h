// VerboseRecord: the one record of VERBOSE.DAT, four texts; and the writer of the empty record
// of a new installation.
#pragma once

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_VERBOSE_RECORD(F) F(verbose_lines, Array<Str<50>, 4>) /* 0: [1..4] */
TORVA_RECORD(VerboseRecord, TORVA_VERBOSE_RECORD)

static_assert(sizeof(VerboseRecord) == 204);

VerboseRecord new_verbose_record();

// Writes "verbose.dat" with four empty texts.
void write_verbose();

} // namespace torva::datafiles
