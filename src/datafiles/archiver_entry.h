// ArchiverEntry: one archiver definition of the system record, the archive format's extension
// and the command lines that list, create, extract, test and comment its archives.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

// In the command lines "@F" stands for the archive and "@I" for the member names.
#define TORVA_ARCHIVER_ENTRY(F)                                                                    \
    F(0, enabled, Byte)         /* 1 = switched on */                                              \
    F(1, extension, Str<3>)     /* without the dot; empty = no format */                           \
    F(5, list_command, Str<25>) /* "/" and a digit name a built-in lister */                       \
    F(31, add_command, Str<25>)                                                                    \
    F(57, extract_command, Str<25>)                                                                \
    F(83, test_command, Str<25>)                                                                   \
    F(109, comment_command, Str<25>) /* empty = the format takes no comment */                     \
    F(135, error_level, Int16)
TORVA_RECORD(ArchiverEntry, 137, TORVA_ARCHIVER_ENTRY)

using ArchiverRows = Array<ArchiverEntry, 8>;
static_assert(sizeof(ArchiverRows) == 1096);

// The eight rows of a new installation: ZIP (the only one switched on), ARC, PAK, LZH and ZOO,
// then three empty rows.
ArchiverRows new_archiver_rows();

} // namespace torva::datafiles
