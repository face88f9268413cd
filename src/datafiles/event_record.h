// EventRecord: one scheduled event of EVENTS.DAT, a job the BBS starts by itself at a time of
// day; and the writer of the two events of a new installation.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

// The first 63 bytes are the layout of a Telegard event record; event_char is the byte that
// release 1.2 adds.
#define TORVA_EVENT_RECORD(F)                                                                      \
    F(event_flag, Byte)      /*  0 */                                                              \
    F(event_title, Str<30>)  /*  1 */                                                              \
    F(event_kind, Char)      /* 32: "P" packs the message bases, "D" runs event_file */            \
    F(event_file, Str<20>)   /* 33 */                                                              \
    F(word_value_1, Int16)   /* 54 */                                                              \
    F(event_time, Int16)     /* 56: minutes after midnight */                                      \
    F(byte_value_1, Byte)    /* 58 */                                                              \
    F(word_value_2, Int16)   /* 59 */                                                              \
    F(event_days, Set<0, 7>) /* 61: one member per day of the week */                              \
    F(byte_value_2, Byte)    /* 62 */                                                              \
    F(event_char, Char)      /* 63 */
TORVA_RECORD(EventRecord, TORVA_EVENT_RECORD)

static_assert(sizeof(EventRecord) == 64);
static_assert(offsetof(EventRecord, event_title) == 1);
static_assert(offsetof(EventRecord, event_kind) == 32);
static_assert(offsetof(EventRecord, event_file) == 33);
static_assert(offsetof(EventRecord, word_value_1) == 54);
static_assert(offsetof(EventRecord, event_time) == 56);
static_assert(offsetof(EventRecord, byte_value_1) == 58);
static_assert(offsetof(EventRecord, word_value_2) == 59);
static_assert(offsetof(EventRecord, event_days) == 61);
static_assert(offsetof(EventRecord, byte_value_2) == 62);
static_assert(offsetof(EventRecord, event_char) == 63);

// Record 0 of a new installation: pack the message bases at 04:00 every day.
EventRecord new_pack_event();
// Record 1: run night.bat at 04:01 every day.
EventRecord new_nightly_event();

// Writes "events.dat" with the packing event as record 0 and the nightly event as record 1.
void write_event_list();

} // namespace torva::datafiles
