// TelegardModem: the one record of a Telegard 2.5 MODEM.DAT in the GFILES directory. It is a
// ModemConfig without rate_options: the fields of the same names hold the same values.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/modem_config.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_TELEGARD_MODEM(F)                                                                    \
    TORVA_MODEM_COMMANDS(F)                                                                        \
    F(238, modem_setting_4, Byte)                                                                  \
    F(239, modem_setting_5, Byte)                                                                  \
    F(240, modem_setting_6, Byte)                                                                  \
    F(241, modem_setting_7, Byte)
TORVA_RECORD(TelegardModem, 242, TORVA_TELEGARD_MODEM)

} // namespace torva::datafiles
