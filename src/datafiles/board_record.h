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
    F(0, board_name, Str<40>)                                                                      \
    F(41, board_file, Str<8>) /* base name of the message files */                                 \
    F(50, reserved_50, Array<Byte, 4>)                                                             \
    F(54, text_value_1, Str<40>)                                                                   \
    F(95, text_value_2, Str<20>)                                                                   \
    F(116, text_value_3, Str<20>)                                                                  \
    F(137, text_value_4, Str<20>)                                                                  \
    F(158, word_value_1, Int16)                                                                    \
    F(160, byte_value_1, Byte)                                                                     \
    F(161, byte_value_2, Byte)                                                                     \
    F(162, reserved_162, Array<Byte, 20>)                                                          \
    F(182, option_flags, Set<0, 15>)                                                               \
    F(184, long_value_1, Int32)                                                                    \
    F(188, word_value_2, Int16)                                                                    \
    F(190, net_id_text, Str<50>)                                                                   \
    F(241, net_setting_1, Byte)                                                                    \
    F(242, net_setting_2, Byte)                                                                    \
    F(243, net_setting_3, Byte)                                                                    \
    F(244, net_setting_4, Byte)                                                                    \
    F(245, reserved_245, Array<Byte, 8>)                                                           \
    F(253, byte_value_3, Byte)                                                                     \
    F(254, reserved, Array<Byte, 2>)
TORVA_RECORD(BoardRecord, 256, TORVA_BOARD_RECORD)

// "General Messages", with copies of the FidoNet identification text and first four settings.
BoardRecord new_board_record(const FidoNetConfig &fidonet);

// Writes "boards.dat" from the FidoNet record in memory.
void write_board_list();

} // namespace torva::datafiles
