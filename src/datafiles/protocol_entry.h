// ProtocolEntry and LegacyProtocolEntry: an entry of the protocol list POLIST.DAT, in the layout
// of release 1.2 and in the earlier one that the conversions find.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_PROTOCOL_ENTRY(F)                                                                    \
    F(0, first_text, Str<80>)                                                                      \
    F(81, short_text, Str<3>)                                                                      \
    F(85, second_text, Str<80>)
TORVA_RECORD(ProtocolEntry, 166, TORVA_PROTOCOL_ENTRY)

// The fields of the same names hold the same texts, cut to 80, 3 and 80 characters in 1.2.
#define TORVA_LEGACY_PROTOCOL_ENTRY(F)                                                             \
    F(0, first_text, Str<255>)                                                                     \
    F(256, short_text, Str<255>)                                                                   \
    F(512, second_text, Str<255>)
TORVA_RECORD(LegacyProtocolEntry, 768, TORVA_LEGACY_PROTOCOL_ENTRY)

} // namespace torva::datafiles
