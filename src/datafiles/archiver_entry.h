// ArchiverEntry: one archiver definition of the system record, the archive format's extension
// and the command lines that list, create, extract, test and comment its archives.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

// In the command lines "@F" stands for the archive and "@I" for the member names.
#define TORVA_ARCHIVER_ENTRY(F)                                                                    \
    F(enabled, Byte)            /*   0: 1 = switched on */                                         \
    F(extension, Str<3>)        /*   1: without the dot; empty = no format */                      \
    F(list_command, Str<25>)    /*   5: "/" and a digit name a built-in lister */                  \
    F(add_command, Str<25>)     /*  31 */                                                          \
    F(extract_command, Str<25>) /*  57 */                                                          \
    F(test_command, Str<25>)    /*  83 */                                                          \
    F(comment_command, Str<25>) /* 109: empty = the format takes no comment */                     \
    F(error_level, Int16)       /* 135 */
TORVA_RECORD(ArchiverEntry, TORVA_ARCHIVER_ENTRY)

static_assert(sizeof(ArchiverEntry) == 137);
static_assert(offsetof(ArchiverEntry, extension) == 1);
static_assert(offsetof(ArchiverEntry, list_command) == 5);
static_assert(offsetof(ArchiverEntry, add_command) == 31);
static_assert(offsetof(ArchiverEntry, extract_command) == 57);
static_assert(offsetof(ArchiverEntry, test_command) == 83);
static_assert(offsetof(ArchiverEntry, comment_command) == 109);
static_assert(offsetof(ArchiverEntry, error_level) == 135);

using ArchiverRows = Array<ArchiverEntry, 8>;
static_assert(sizeof(ArchiverRows) == 1096);

// The eight rows of a new installation: ZIP (the only one switched on), ARC, PAK, LZH and ZOO,
// then three empty rows.
ArchiverRows new_archiver_rows();

} // namespace torva::datafiles
