// TelegardEvent: a record of a Telegard 2.5 EVENTS.DAT, a job the BBS starts by itself at a
// time of day. Release 1.2's EventRecord is this record with event_char behind it.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_TELEGARD_EVENT(F)                                                                    \
    F(0, event_flag, Byte)                                                                         \
    F(1, event_title, Str<30>)                                                                     \
    F(32, event_kind, Char) /* "P" packs the message bases, "D" runs event_file */                 \
    F(33, event_file, Str<20>)                                                                     \
    F(54, word_value_1, Int16)                                                                     \
    F(56, event_time, Int16) /* minutes after midnight */                                          \
    F(58, byte_value_1, Byte)                                                                      \
    F(59, word_value_2, Int16)                                                                     \
    F(61, event_days, Set<0, 7>) /* one member per day of the week */                              \
    F(62, byte_value_2, Byte)
TORVA_RECORD(TelegardEvent, 63, TORVA_TELEGARD_EVENT)

} // namespace torva::datafiles
