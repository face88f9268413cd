// ModemConfig: the record of a node's MODEMn.DAT, the modem commands, the numeric result codes
// and the line settings; and the writer of MODEM1.DAT for a new installation.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

// The modem commands and result codes, bytes 0 to 237 of ModemConfig and of Telegard's
// TelegardModem. connect_codes is stored row by row, columns 0 to 4 running from the slowest
// connection to the fastest; column k of both rows goes with rate_options[k].
#define TORVA_MODEM_COMMANDS(F)                                                                    \
    F(0, rate_setting_1, Word16)                                                                   \
    F(2, modem_setting_1, Byte)                                                                    \
    F(3, init_command, Str<80>)                                                                    \
    F(84, answer_command, Str<40>)                                                                 \
    F(125, hangup_command, Str<40>)                                                                \
    F(166, offhook_command, Str<40>)                                                               \
    F(207, modem_setting_2, Int16)                                                                 \
    F(209, rate_setting_2, Word16)                                                                 \
    F(211, modem_setting_3, Byte)                                                                  \
    F(212, no_carrier_code, Int16)                                                                 \
    F(214, no_dialtone_code, Int16)                                                                \
    F(216, busy_code, Int16)                                                                       \
    F(218, connect_codes, Array<Array<Int16, 5>, 2>) /* [1..2, 0..4] */

#define TORVA_MODEM_CONFIG(F)                                                                      \
    TORVA_MODEM_COMMANDS(F)                                                                        \
    F(238, rate_options, Array<Int16, 5>) /* [0..4] */                                             \
    F(248, modem_setting_4, Byte)                                                                  \
    F(249, modem_setting_5, Byte)                                                                  \
    F(250, modem_setting_6, Byte)                                                                  \
    F(251, modem_setting_7, Byte)
TORVA_RECORD(ModemConfig, 252, TORVA_MODEM_CONFIG)

ModemConfig new_modem_config();

// Writes "modem1.dat", the modem configuration of node 1.
void write_modem_dat();

} // namespace torva::datafiles
