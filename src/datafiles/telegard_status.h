// TelegardStatus: the one record of a Telegard 2.5 STATUS.DAT in the BBS home directory, as far
// as tgconv reads it. Each field carries the name of the SystemConfig field that receives it;
// the stretches named unread_<offset> are not looked at.
#pragma once

#include <cstddef>

#include "datafiles/archiver_entry.h"
#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"
#include "datafiles/system_config.h"
#include "datafiles/zlog_entry.h"

namespace torva::datafiles {

// The paths come first, in SystemConfig's order; the swap path is Telegard's last field.
#define TORVA_TELEGARD_STATUS(F)                                                                   \
    F(0, gfiles_path, Str<79>)                                                                     \
    F(80, afiles_path, Str<79>)                                                                    \
    F(160, menus_path, Str<79>)                                                                    \
    F(240, trap_path, Str<79>)                                                                     \
    F(320, msgs_path, Str<79>)                                                                     \
    F(400, tfiles_path, Str<79>)                                                                   \
    F(480, temp_path, Str<79>)                                                                     \
    F(560, bbs_name, Str<80>)                                                                      \
    F(641, bbs_phone, Str<12>)                                                                     \
    F(654, sysop_name, Str<30>)                                                                    \
    F(685, setting_1, Int16)                                                                       \
    F(687, setting_2, Int16)                                                                       \
    F(689, setting_3, Int16)                                                                       \
    F(691, setting_4, Int16)                                                                       \
    F(693, setting_5, Int16)                                                                       \
    F(695, setting_6, Byte)                                                                        \
    F(696, unread_696, Array<Byte, 1>)                                                             \
    F(697, sysop_password, Str<20>)                                                                \
    F(718, newuser_password, Str<20>)                                                              \
    F(739, shuttle_password, Str<20>)                                                              \
    F(760, unread_760, Array<Byte, 8>)                                                             \
    F(768, setting_9, Byte)                                                                        \
    F(769, setting_10, Byte)                                                                       \
    F(770, setting_11, Int16)                                                                      \
    F(772, date_stamp_1, DateText)                                                                 \
    F(781, setting_12, Int32)                                                                      \
    F(785, unread_785, Array<Byte, 20>)                                                            \
    F(805, access_conditions, Array<Str<20>, 18>) /* [1..18] */                                    \
    F(1183, unread_1183, Array<Byte, 100>)                                                         \
    F(1283, setting_13, Byte)                                                                      \
    F(1284, setting_14, Byte)                                                                      \
    F(1285, setting_15, Byte)                                                                      \
    F(1286, setting_16, Byte)                                                                      \
    F(1287, setting_17, Byte)                                                                      \
    F(1288, setting_18, Byte)                                                                      \
    F(1289, setting_19, Byte)                                                                      \
    F(1290, setting_20, Byte)                                                                      \
    F(1291, setting_21, Byte)                                                                      \
    F(1292, setting_22, Byte)                                                                      \
    F(1293, setting_23, Byte)                                                                      \
    F(1294, setting_24, Byte)                                                                      \
    F(1295, setting_25, Int16)                                                                     \
    F(1297, setting_26, Int16)                                                                     \
    F(1299, setting_27, Byte)                                                                      \
    F(1300, setting_28, Byte)                                                                      \
    F(1301, setting_29, Byte)                                                                      \
    F(1302, setting_30, Byte)                                                                      \
    F(1303, unread_1303, Array<Byte, 18>)                                                          \
    F(1321, setting_31, Byte)                                                                      \
    F(1322, setting_32, Byte)                                                                      \
    F(1323, setting_33, Byte)                                                                      \
    F(1324, setting_34, Byte)                                                                      \
    F(1325, setting_35, Byte)                                                                      \
    F(1326, setting_36, Byte)                                                                      \
    F(1327, unread_1327, Array<Byte, 1>) /* setting_37 has no counterpart */                       \
    F(1328, setting_38, Byte)                                                                      \
    F(1329, setting_39, Byte)                                                                      \
    F(1330, setting_40, Byte)                                                                      \
    F(1331, setting_41, Byte)                                                                      \
    F(1332, setting_42, Byte)                                                                      \
    F(1333, setting_43, Byte)                                                                      \
    F(1334, setting_44, Byte)                                                                      \
    F(1335, setting_45, Byte)                                                                      \
    F(1336, setting_46, Byte)                                                                      \
    F(1337, setting_47, Byte)                                                                      \
    F(1338, setting_48, Byte)                                                                      \
    F(1339, setting_49, Byte)                                                                      \
    F(1340, setting_50, Int16)                                                                     \
    F(1342, setting_51, Int16)                                                                     \
    F(1344, setting_52, Int16)                                                                     \
    F(1346, setting_53, Int16)                                                                     \
    F(1348, setting_54, Byte)                                                                      \
    F(1349, setting_55, Byte)                                                                      \
    F(1350, setting_56, Byte)                                                                      \
    F(1351, setting_57, Byte)                                                                      \
    F(1352, unread_1352, Array<Byte, 16>)                                                          \
    F(1368, archivers, ArchiverRows)           /* [1..8] */                                        \
    F(2464, board_id_lines, Array<Str<80>, 3>) /* [1..3] */                                        \
    F(2707, setting_59, Byte)                                                                      \
    F(2708, setting_60, Byte)                                                                      \
    F(2709, setting_61, Byte)                                                                      \
    F(2710, setting_62, Byte)                                                                      \
    F(2711, setting_63, Byte)                                                                      \
    F(2712, setting_64, Byte)                                                                      \
    F(2713, setting_65, Byte)                                                                      \
    F(2714, com_name, Str<10>)                                                                     \
    F(2725, setting_66, Int16)                                                                     \
    F(2727, setting_67, Int16)                                                                     \
    F(2729, setting_68, Byte)                                                                      \
    F(2730, setting_69, Byte)                                                                      \
    F(2731, unread_2731, Array<Byte, 30>)                                                          \
    F(2761, setting_70, Byte)                                                                      \
    F(2762, setting_71, Byte)                                                                      \
    F(2763, flag_set_1, Set<65, 90>)                                                               \
    F(2767, option_set_1, Set<0, 23>)                                                              \
    F(2770, setting_72, Int16)                                                                     \
    F(2772, setting_73, Byte)                                                                      \
    F(2773, setting_74, Byte)                                                                      \
    F(2774, flag_set_2, Set<65, 90>)                                                               \
    F(2778, option_set_2, Set<0, 23>)                                                              \
    F(2781, main_menu, Str<8>)                                                                     \
    F(2790, file_name_1, Str<12>)                                                                  \
    F(2803, file_name_2, Str<12>)                                                                  \
    F(2816, bulletin_name, Str<8>)                                                                 \
    F(2825, unread_2825, Array<Byte, 15>)                                                          \
    F(2840, level_table_1, LevelTable)                                                             \
    F(3352, level_table_2, LevelTable)                                                             \
    F(3864, level_table_3, LevelTable)                                                             \
    F(4376, level_table_4, LevelTable)                                                             \
    F(4888, level_table_5, LevelTable)                                                             \
    F(5400, date_stamp_2, DateText)                                                                \
    F(5409, setting_75, Byte)                                                                      \
    F(5410, setting_76, Byte)                                                                      \
    F(5411, setting_77, Int32)                                                                     \
    F(5415, setting_78, Int16)                                                                     \
    F(5417, tail_block, ZlogEntry)                                                                 \
    F(5462, setting_79, Int16)                                                                     \
    F(5464, setting_80, Byte)                                                                      \
    F(5465, setting_81, Byte)                                                                      \
    F(5466, setting_82, Byte)                                                                      \
    F(5467, swap_path, Str<79>) /* SystemConfig keeps it right after temp_path */                  \
    F(5547, unread_5547, Array<Byte, 119>)
// The size closes the offset chain: each field starts where the one before it ends, and the last
// stretch, 5547 + 119, gives 5666. A Str<N> takes N + 1 bytes, so bbs_name, Str<80> at 560, puts
// bbs_phone at 641; a DateText takes 9, a Set<65, 90> 4, a Set<0, 23> 3 and a LevelTable 512 (2840
// to 3352). The unread stretches must keep their lengths, because they hold the later fields in
// place: unread_696 is a single byte, yet without it sysop_password would no longer start at 697.
// Splitting one to read a new field has to leave the sum unchanged.
TORVA_RECORD(TelegardStatus, 5666, TORVA_TELEGARD_STATUS)

} // namespace torva::datafiles
