// ZlogEntry: a record of the log ZLOG.DAT, also the layout of the block at the end of the system
// record; and the writer of a new ZLOG.DAT.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_ZLOG_ENTRY(F)                                                                        \
    F(0, log_date, DateText)                                                                       \
    F(9, word_table, Array<Int16, 5>) /* [0..4] */                                                 \
    F(19, word_value_1, Int16)                                                                     \
    F(21, word_value_2, Int16)                                                                     \
    F(23, word_value_3, Int16)                                                                     \
    F(25, word_value_4, Int16)                                                                     \
    F(27, word_value_5, Int16)                                                                     \
    F(29, word_value_6, Int16)                                                                     \
    F(31, word_value_7, Int16)                                                                     \
    F(33, word_value_8, Int16)                                                                     \
    F(35, word_value_9, Int16)                                                                     \
    F(37, long_value_1, Int32)                                                                     \
    F(41, long_value_2, Int32)
TORVA_RECORD(ZlogEntry, 45, TORVA_ZLOG_ENTRY)

// Record 0 of a new log: dated 08/18/89, whatever the day of the installation.
ZlogEntry new_zlog_entry();

// Creates "zlog.dat": record 0, then the same record with an empty date as record 1.
void write_zlog();

} // namespace torva::datafiles
