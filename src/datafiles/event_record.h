// EventRecord: one scheduled event of EVENTS.DAT, a job the BBS starts by itself at a time of
// day; and the writer of the two events of a new installation.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

// The fields before event_char are those of Telegard's TelegardEvent, at the same offsets.
#define TORVA_EVENT_RECORD(F)                                                                      \
    F(0, event_flag, Byte)                                                                         \
    F(1, event_title, Str<30>)                                                                     \
    F(32, event_kind, Char) /* "P" packs the message bases, "D" runs event_file */                 \
    F(33, event_file, Str<20>)                                                                     \
    F(54, word_value_1, Int16)                                                                     \
    F(56, event_time, Int16) /* minutes after midnight */                                          \
    F(58, byte_value_1, Byte)                                                                      \
    F(59, word_value_2, Int16)                                                                     \
    F(61, event_days, Set<0, 7>) /* one member per day of the week */                              \
    F(62, byte_value_2, Byte)                                                                      \
    F(63, event_char, Char)
TORVA_RECORD(EventRecord, 64, TORVA_EVENT_RECORD)

// Record 0 of a new installation: pack the message bases at 04:00 every day.
EventRecord new_pack_event();
// Record 1: run night.bat at 04:01 every day.
EventRecord new_nightly_event();

// Writes "events.dat" with the packing event as record 0 and the nightly event as record 1.
void write_event_list();

} // namespace torva::datafiles
