// TelegardModem: the one record of a Telegard 2.5 MODEM.DAT in the GFILES directory. It is a
// ModemConfig without rate_options: the fields of the same names hold the same values.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_TELEGARD_MODEM(F)                                                                    \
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
    F(218, connect_codes, Array<Array<Int16, 5>, 2>) /* [1..2, 0..4] */                            \
    F(238, modem_setting_4, Byte)                                                                  \
    F(239, modem_setting_5, Byte)                                                                  \
    F(240, modem_setting_6, Byte)                                                                  \
    F(241, modem_setting_7, Byte)
TORVA_RECORD(TelegardModem, 242, TORVA_TELEGARD_MODEM)

} // namespace torva::datafiles
