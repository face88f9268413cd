// FidoNetConfig: the one record of FIDONET.DAT, the board's network address, identification
// text and settings; and the writer of a new FIDONET.DAT.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"
#include "datafiles/system_config.h"

namespace torva::datafiles {

#define TORVA_FIDONET_CONFIG(F)                                                                    \
    F(fido_address, Array<Int16, 4>)  /*  0: [1..4] */                                             \
    F(net_id_text, Str<50>)           /*  8 */                                                     \
    F(net_setting_1, Byte)            /* 59 */                                                     \
    F(net_setting_2, Byte)            /* 60 */                                                     \
    F(net_setting_3, Byte)            /* 61 */                                                     \
    F(net_setting_4, Byte)            /* 62 */                                                     \
    F(net_setting_5, Byte)            /* 63 */                                                     \
    F(net_setting_6, Byte)            /* 64 */                                                     \
    F(net_setting_7, Byte)            /* 65 */                                                     \
    F(net_setting_8, Byte)            /* 66 */                                                     \
    F(net_setting_9, Byte)            /* 67 */                                                     \
    F(net_setting_10, Byte)           /* 68 */                                                     \
    F(net_setting_11, Byte)           /* 69 */                                                     \
    F(net_reserved, Array<Byte, 582>) /* 70 */
TORVA_RECORD(FidoNetConfig, TORVA_FIDONET_CONFIG)

static_assert(sizeof(FidoNetConfig) == 652);
static_assert(offsetof(FidoNetConfig, net_id_text) == 8);
static_assert(offsetof(FidoNetConfig, net_setting_1) == 59);
static_assert(offsetof(FidoNetConfig, net_setting_4) == 62);
static_assert(offsetof(FidoNetConfig, net_setting_11) == 69);
static_assert(offsetof(FidoNetConfig, net_reserved) == 70);

// The FidoNet record of a new installation; the identification text is made of the system
// record's bbs_name and bbs_phone, cut to 50 characters.
FidoNetConfig new_fidonet_config(const SystemConfig &system);

// Builds the record from the system record in memory, keeps it in memory for the message base
// writer and writes "fidonet.dat".
void write_fidonet_dat();

// The FidoNet record in memory: the one write_fidonet_dat left (all zero before it ran).
FidoNetConfig &fidonet_config();

} // namespace torva::datafiles
