// FidoNetConfig: the one record of FIDONET.DAT, the board's network address, identification
// text and settings; and the writer of a new FIDONET.DAT.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"
#include "datafiles/system_config.h"

namespace torva::datafiles {

#define TORVA_FIDONET_CONFIG(F)                                                                    \
    F(0, fido_address, Array<Int16, 4>) /* [1..4] */                                               \
    F(8, net_id_text, Str<50>)                                                                     \
    F(59, net_setting_1, Byte)                                                                     \
    F(60, net_setting_2, Byte)                                                                     \
    F(61, net_setting_3, Byte)                                                                     \
    F(62, net_setting_4, Byte)                                                                     \
    F(63, net_setting_5, Byte)                                                                     \
    F(64, net_setting_6, Byte)                                                                     \
    F(65, net_setting_7, Byte)                                                                     \
    F(66, net_setting_8, Byte)                                                                     \
    F(67, net_setting_9, Byte)                                                                     \
    F(68, net_setting_10, Byte)                                                                    \
    F(69, net_setting_11, Byte)                                                                    \
    F(70, net_reserved, Array<Byte, 582>)
TORVA_RECORD(FidoNetConfig, 652, TORVA_FIDONET_CONFIG)

// The FidoNet record of a new installation; the identification text is made of the system
// record's bbs_name and bbs_phone, cut to 50 characters.
FidoNetConfig new_fidonet_config(const SystemConfig &system);

// Builds the record from the system record in memory, keeps it in memory for the message base
// writer and writes "fidonet.dat".
void write_fidonet_dat();

// The FidoNet record in memory: the one write_fidonet_dat left (all zero before it ran).
FidoNetConfig &fidonet_config();

} // namespace torva::datafiles
