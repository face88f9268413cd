// EventRecord: one scheduled event of EVENTS.DAT, a job the BBS starts by itself at a time of
// day; and the writer of the two events of a new installation.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"
#include "datafiles/telegard_event.h"

namespace torva::datafiles {

// Telegard's event record (TelegardEvent, offsets 0 to 62) and the byte release 1.2 adds.
#define TORVA_EVENT_RECORD(F)                                                                      \
    TORVA_TELEGARD_EVENT(F)                                                                        \
    F(63, event_char, Char)
TORVA_RECORD(EventRecord, 64, TORVA_EVENT_RECORD)

// Record 0 of a new installation: pack the message bases at 04:00 every day.
EventRecord new_pack_event();
// Record 1: run night.bat at 04:01 every day.
EventRecord new_nightly_event();

// Writes "events.dat" with the packing event as record 0 and the nightly event as record 1.
void write_event_list();

} // namespace torva::datafiles
