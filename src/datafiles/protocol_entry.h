// ProtocolEntry and LegacyProtocolEntry: an entry of the protocol list POLIST.DAT, in the layout
// of release 1.2 and in the earlier one that the conversions find.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_PROTOCOL_ENTRY(F)                                                                    \
    F(first_text, Str<80>)  /*  0 */                                                               \
    F(short_text, Str<3>)   /* 81 */                                                               \
    F(second_text, Str<80>) /* 85 */
TORVA_RECORD(ProtocolEntry, TORVA_PROTOCOL_ENTRY)

static_assert(sizeof(ProtocolEntry) == 166);
static_assert(offsetof(ProtocolEntry, short_text) == 81);
static_assert(offsetof(ProtocolEntry, second_text) == 85);

// The fields of the same names hold the same texts, cut to 80, 3 and 80 characters in 1.2.
#define TORVA_LEGACY_PROTOCOL_ENTRY(F)                                                             \
    F(first_text, Str<255>)  /*   0 */                                                             \
    F(short_text, Str<255>)  /* 256 */                                                             \
    F(second_text, Str<255>) /* 512 */
TORVA_RECORD(LegacyProtocolEntry, TORVA_LEGACY_PROTOCOL_ENTRY)

static_assert(sizeof(LegacyProtocolEntry) == 768);
static_assert(offsetof(LegacyProtocolEntry, short_text) == 256);
static_assert(offsetof(LegacyProtocolEntry, second_text) == 512);

} // namespace torva::datafiles
