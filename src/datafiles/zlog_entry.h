// ZlogEntry: a record of the log ZLOG.DAT, also the layout of the block at the end of the system
// record; and the writer of a new ZLOG.DAT.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_ZLOG_ENTRY(F)                                                                        \
    F(log_date, DateText)          /*  0 */                                                        \
    F(word_table, Array<Int16, 5>) /*  9: [0..4] */                                                \
    F(word_value_1, Int16)         /* 19 */                                                        \
    F(word_value_2, Int16)         /* 21 */                                                        \
    F(word_value_3, Int16)         /* 23 */                                                        \
    F(word_value_4, Int16)         /* 25 */                                                        \
    F(word_value_5, Int16)         /* 27 */                                                        \
    F(word_value_6, Int16)         /* 29 */                                                        \
    F(word_value_7, Int16)         /* 31 */                                                        \
    F(word_value_8, Int16)         /* 33 */                                                        \
    F(word_value_9, Int16)         /* 35 */                                                        \
    F(long_value_1, Int32)         /* 37 */                                                        \
    F(long_value_2, Int32)         /* 41 */
TORVA_RECORD(ZlogEntry, TORVA_ZLOG_ENTRY)

static_assert(sizeof(ZlogEntry) == 45);
static_assert(offsetof(ZlogEntry, word_table) == 9);
static_assert(offsetof(ZlogEntry, word_value_1) == 19);
static_assert(offsetof(ZlogEntry, word_value_9) == 35);
static_assert(offsetof(ZlogEntry, long_value_1) == 37);
static_assert(offsetof(ZlogEntry, long_value_2) == 41);

// Record 0 of a new log: dated 08/18/89, whatever the day of the installation.
ZlogEntry new_zlog_entry();

// Creates "zlog.dat": record 0, then the same record with an empty date as record 1.
void write_zlog();

} // namespace torva::datafiles
