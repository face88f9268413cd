// FileDirEntry: a record of an area's list file <area_file>.DIR; record 0 counts the file
// entries after it. And the writer of the empty list of a new area.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

// Only the entry count is known here; the entries themselves are the BBS's business.
#define TORVA_FILE_DIR_ENTRY(F)                                                                    \
    F(0, reserved_0, Array<Byte, 79>)                                                              \
    F(79, entry_count, Int16)                                                                      \
    F(81, reserved_81, Array<Byte, 65>)
TORVA_RECORD(FileDirEntry, 146, TORVA_FILE_DIR_ENTRY)

// Record 0 of a new area's list: no entries.
FileDirEntry new_area_dir_record();

// The name of an area's list file: the area's base name followed by ".DIR".
std::string area_dir_name(std::string_view name);

// Writes the list file of a new area, `name` followed by ".DIR", holding record 0 alone.
void write_area_dir(std::string_view name);

} // namespace torva::datafiles
