// BoardRecord: one message base of BOARDS.DAT, its title, the base name of its message files
// and its settings; and the writer of the message base list of a new installation.
#pragma once

#include <cstddef>

#include "datafiles/fidonet_config.h"
#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

// The fields from net_id_text on are the message base's own copies of the FidoNet record's.
#define TORVA_BOARD_RECORD(F)                                                                      \
    F(board_name, Str<40>)           /*   0 */                                                     \
    F(board_file, Str<8>)            /*  41: base name of the message files */                     \
    F(reserved_50, Array<Byte, 4>)   /*  50 */                                                     \
    F(text_value_1, Str<40>)         /*  54 */                                                     \
    F(text_value_2, Str<20>)         /*  95 */                                                     \
    F(text_value_3, Str<20>)         /* 116 */                                                     \
    F(text_value_4, Str<20>)         /* 137 */                                                     \
    F(word_value_1, Int16)           /* 158 */                                                     \
    F(byte_value_1, Byte)            /* 160 */                                                     \
    F(byte_value_2, Byte)            /* 161 */                                                     \
    F(reserved_162, Array<Byte, 20>) /* 162 */                                                     \
    F(option_flags, Set<0, 15>)      /* 182 */                                                     \
    F(long_value_1, Int32)           /* 184 */                                                     \
    F(word_value_2, Int16)           /* 188 */                                                     \
    F(net_id_text, Str<50>)          /* 190 */                                                     \
    F(net_setting_1, Byte)           /* 241 */                                                     \
    F(net_setting_2, Byte)           /* 242 */                                                     \
    F(net_setting_3, Byte)           /* 243 */                                                     \
    F(net_setting_4, Byte)           /* 244 */                                                     \
    F(reserved_245, Array<Byte, 8>)  /* 245 */                                                     \
    F(byte_value_3, Byte)            /* 253 */                                                     \
    F(reserved, Array<Byte, 2>)      /* 254 */
TORVA_RECORD(BoardRecord, TORVA_BOARD_RECORD)

static_assert(sizeof(BoardRecord) == 256);
static_assert(offsetof(BoardRecord, board_file) == 41);
static_assert(offsetof(BoardRecord, text_value_1) == 54);
static_assert(offsetof(BoardRecord, text_value_3) == 116);
static_assert(offsetof(BoardRecord, text_value_4) == 137);
static_assert(offsetof(BoardRecord, word_value_1) == 158);
static_assert(offsetof(BoardRecord, option_flags) == 182);
static_assert(offsetof(BoardRecord, long_value_1) == 184);
static_assert(offsetof(BoardRecord, word_value_2) == 188);
static_assert(offsetof(BoardRecord, net_id_text) == 190);
static_assert(offsetof(BoardRecord, net_setting_1) == 241);
static_assert(offsetof(BoardRecord, net_setting_4) == 244);
static_assert(offsetof(BoardRecord, byte_value_3) == 253);
static_assert(offsetof(BoardRecord, reserved) == 254);

// "General Messages", with copies of the FidoNet identification text and first four settings.
BoardRecord new_board_record(const FidoNetConfig &fidonet);

// Writes "boards.dat" from the FidoNet record in memory.
void write_board_list();

} // namespace torva::datafiles
