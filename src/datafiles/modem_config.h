// ModemConfig: the record of a node's MODEMn.DAT, the modem commands, the numeric result codes
// and the line settings; and the writer of MODEM1.DAT for a new installation.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

// connect_codes is stored row by row, columns 0 to 4 running from the slowest connection to
// the fastest; column k of both rows goes with rate_options[k].
#define TORVA_MODEM_CONFIG(F)                                                                      \
    F(rate_setting_1, Word16)                   /*   0 */                                          \
    F(modem_setting_1, Byte)                    /*   2 */                                          \
    F(init_command, Str<80>)                    /*   3 */                                          \
    F(answer_command, Str<40>)                  /*  84 */                                          \
    F(hangup_command, Str<40>)                  /* 125 */                                          \
    F(offhook_command, Str<40>)                 /* 166 */                                          \
    F(modem_setting_2, Int16)                   /* 207 */                                          \
    F(rate_setting_2, Word16)                   /* 209 */                                          \
    F(modem_setting_3, Byte)                    /* 211 */                                          \
    F(no_carrier_code, Int16)                   /* 212 */                                          \
    F(no_dialtone_code, Int16)                  /* 214 */                                          \
    F(busy_code, Int16)                         /* 216 */                                          \
    F(connect_codes, Array<Array<Int16, 5>, 2>) /* 218: [1..2, 0..4] */                            \
    F(rate_options, Array<Int16, 5>)            /* 238: [0..4] */                                  \
    F(modem_setting_4, Byte)                    /* 248 */                                          \
    F(modem_setting_5, Byte)                    /* 249 */                                          \
    F(modem_setting_6, Byte)                    /* 250 */                                          \
    F(modem_setting_7, Byte)                    /* 251 */
TORVA_RECORD(ModemConfig, TORVA_MODEM_CONFIG)

static_assert(sizeof(ModemConfig) == 252);
static_assert(offsetof(ModemConfig, modem_setting_1) == 2);
static_assert(offsetof(ModemConfig, init_command) == 3);
static_assert(offsetof(ModemConfig, answer_command) == 84);
static_assert(offsetof(ModemConfig, hangup_command) == 125);
static_assert(offsetof(ModemConfig, offhook_command) == 166);
static_assert(offsetof(ModemConfig, modem_setting_2) == 207);
static_assert(offsetof(ModemConfig, rate_setting_2) == 209);
static_assert(offsetof(ModemConfig, modem_setting_3) == 211);
static_assert(offsetof(ModemConfig, no_carrier_code) == 212);
static_assert(offsetof(ModemConfig, busy_code) == 216);
static_assert(offsetof(ModemConfig, connect_codes) == 218);
static_assert(offsetof(ModemConfig, rate_options) == 238);
static_assert(offsetof(ModemConfig, modem_setting_4) == 248);
static_assert(offsetof(ModemConfig, modem_setting_7) == 251);

ModemConfig new_modem_config();

// Writes "modem1.dat", the modem configuration of node 1.
void write_modem_dat();

} // namespace torva::datafiles
