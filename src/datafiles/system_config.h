// SystemConfig: the one record of STUFF.DAT in the BBS home directory, with the nine directory
// paths, the board's identity, passwords, access conditions, archivers and level tables; and
// the writer of a new STUFF.DAT.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "datafiles/archiver_entry.h"
#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"
#include "datafiles/zlog_entry.h"

namespace torva::datafiles {

// One value for each level 0 to 255.
using LevelTable = Array<Int16, 256>;
// 256 values of 2 bytes. The record's offsets depend on this: level_table_1 at 3722 plus 512 gives
// level_table_2 at 4234, and the five tables together end where date_stamp_2 begins, at 6282. An
// element of another size would stop the build here.
static_assert(sizeof(LevelTable) == 512);

// The paths are stored in this order, which is not the order in which the operator is asked.
#define TORVA_SYSTEM_CONFIG(F)                                                                     \
    F(0, reserved_area, Array<Byte, 920>)                                                          \
    F(920, stuff_path, Str<79>)   /* programs the BBS runs */                                      \
    F(1000, gfiles_path, Str<79>) /* data files */                                                 \
    F(1080, afiles_path, Str<79>)                                                                  \
    F(1160, menus_path, Str<79>)                                                                   \
    F(1240, trap_path, Str<79>)                                                                    \
    F(1320, msgs_path, Str<79>)                                                                    \
    F(1400, tfiles_path, Str<79>)                                                                  \
    F(1480, temp_path, Str<79>)                                                                    \
    F(1560, swap_path, Str<79>)                                                                    \
    F(1640, bbs_name, Str<80>)                                                                     \
    F(1721, bbs_phone, Str<12>)                                                                    \
    F(1734, sysop_name, Str<30>)                                                                   \
    F(1765, setting_1, Int16)                                                                      \
    F(1767, setting_2, Int16)                                                                      \
    F(1769, setting_3, Int16)                                                                      \
    F(1771, setting_4, Int16)                                                                      \
    F(1773, setting_5, Int16)                                                                      \
    F(1775, setting_6, Byte)                                                                       \
    F(1776, setting_7, Byte)                                                                       \
    F(1777, sysop_password, Str<20>)                                                               \
    F(1798, newuser_password, Str<20>)                                                             \
    F(1819, shuttle_password, Str<20>)                                                             \
    F(1840, setting_8, Byte)                                                                       \
    F(1841, reserved_1, Array<Byte, 7>)                                                            \
    F(1848, setting_9, Byte)                                                                       \
    F(1849, setting_10, Byte)                                                                      \
    F(1850, setting_11, Int16)                                                                     \
    F(1852, date_stamp_1, DateText)                                                                \
    F(1861, setting_12, Int32)                                                                     \
    F(1865, access_conditions, Array<Str<20>, 18>) /* [1..18] */                                   \
    F(2243, setting_13, Byte)                                                                      \
    F(2244, setting_14, Byte)                                                                      \
    F(2245, setting_15, Byte)                                                                      \
    F(2246, setting_16, Byte)                                                                      \
    F(2247, setting_17, Byte)                                                                      \
    F(2248, setting_18, Byte)                                                                      \
    F(2249, setting_19, Byte)                                                                      \
    F(2250, setting_20, Byte)                                                                      \
    F(2251, setting_21, Byte)                                                                      \
    F(2252, setting_22, Byte)                                                                      \
    F(2253, setting_23, Byte)                                                                      \
    F(2254, setting_24, Byte)                                                                      \
    F(2255, setting_25, Int16)                                                                     \
    F(2257, setting_26, Int16)                                                                     \
    F(2259, setting_27, Byte)                                                                      \
    F(2260, setting_28, Byte)                                                                      \
    F(2261, setting_29, Byte)                                                                      \
    F(2262, setting_30, Byte)                                                                      \
    F(2263, setting_31, Byte)                                                                      \
    F(2264, setting_32, Byte)                                                                      \
    F(2265, setting_33, Byte)                                                                      \
    F(2266, setting_34, Byte)                                                                      \
    F(2267, setting_35, Byte)                                                                      \
    F(2268, setting_36, Byte)                                                                      \
    F(2269, setting_37, Byte)                                                                      \
    F(2270, setting_38, Byte)                                                                      \
    F(2271, setting_39, Byte)                                                                      \
    F(2272, setting_40, Byte)                                                                      \
    F(2273, setting_41, Byte)                                                                      \
    F(2274, setting_42, Byte)                                                                      \
    F(2275, setting_43, Byte)                                                                      \
    F(2276, setting_44, Byte)                                                                      \
    F(2277, setting_45, Byte)                                                                      \
    F(2278, setting_46, Byte)                                                                      \
    F(2279, setting_47, Byte)                                                                      \
    F(2280, setting_48, Byte)                                                                      \
    F(2281, setting_49, Byte)                                                                      \
    F(2282, setting_50, Int16)                                                                     \
    F(2284, setting_51, Int16)                                                                     \
    F(2286, setting_52, Int16)                                                                     \
    F(2288, setting_53, Int16)                                                                     \
    F(2290, setting_54, Byte)                                                                      \
    F(2291, setting_55, Byte)                                                                      \
    F(2292, setting_56, Byte)                                                                      \
    F(2293, setting_57, Byte)                                                                      \
    F(2294, setting_58, Byte)                                                                      \
    F(2295, archivers, ArchiverRows)           /* [1..8] */                                        \
    F(3391, board_id_lines, Array<Str<80>, 3>) /* [1..3] */                                        \
    F(3634, setting_59, Byte)                                                                      \
    F(3635, setting_60, Byte)                                                                      \
    F(3636, setting_61, Byte)                                                                      \
    F(3637, setting_62, Byte)                                                                      \
    F(3638, setting_63, Byte)                                                                      \
    F(3639, setting_64, Byte)                                                                      \
    F(3640, setting_65, Byte)                                                                      \
    F(3641, com_name, Str<10>)                                                                     \
    F(3652, setting_66, Int16)                                                                     \
    F(3654, setting_67, Int16)                                                                     \
    F(3656, setting_68, Byte)                                                                      \
    F(3657, setting_69, Byte)                                                                      \
    F(3658, setting_70, Byte)                                                                      \
    F(3659, setting_71, Byte)                                                                      \
    F(3660, flag_set_1, Set<65, 90>) /* flag letters A-Z */                                        \
    F(3664, option_set_1, Set<0, 23>)                                                              \
    F(3667, setting_72, Int16)                                                                     \
    F(3669, setting_73, Byte)                                                                      \
    F(3670, setting_74, Byte)                                                                      \
    F(3671, flag_set_2, Set<65, 90>)                                                               \
    F(3675, option_set_2, Set<0, 23>)                                                              \
    F(3678, main_menu, Str<8>)                                                                     \
    F(3687, file_name_1, Str<12>)                                                                  \
    F(3700, file_name_2, Str<12>)                                                                  \
    F(3713, bulletin_name, Str<8>)                                                                 \
    F(3722, level_table_1, LevelTable)                                                             \
    F(4234, level_table_2, LevelTable)                                                             \
    F(4746, level_table_3, LevelTable)                                                             \
    F(5258, level_table_4, LevelTable)                                                             \
    F(5770, level_table_5, LevelTable)                                                             \
    F(6282, date_stamp_2, DateText)                                                                \
    F(6291, setting_75, Byte)                                                                      \
    F(6292, setting_76, Byte)                                                                      \
    F(6293, setting_77, Int32)                                                                     \
    F(6297, setting_78, Int16)                                                                     \
    F(6299, tail_block, ZlogEntry)                                                                 \
    F(6344, setting_79, Int16)                                                                     \
    F(6346, setting_80, Byte)                                                                      \
    F(6347, setting_81, Byte)                                                                      \
    F(6348, setting_82, Byte)
// Fields follow each other without padding, so an Int16 may stand at an odd offset such as 1765.
// Str<79> takes 80 bytes (920 to 1000), the 18 access conditions 18 * 21 = 378 (1865 to 2243),
// Set<65, 90> 4 bytes and Set<0, 23> 3. The last byte is at 6348, which makes 6349. The settings
// code fills runs of neighbouring Byte fields by offset, so a field inserted into such a run, or a
// changed type there, also needs the value lists in new_system_config() adapted.
TORVA_RECORD(SystemConfig, 6349, TORVA_SYSTEM_CONFIG)

// The nine directory paths of an installation, as the operator answered them.
struct InstallationPaths {
    // The members share one type, so the compiler cannot notice two swapped paths: a brace list
    // must give them in exactly this order, which is the order of the record and not that of the
    // questions. new_system_config() copies each by name into its field. The strings have no limit
    // of their own; the 79 characters apply when a path enters the record.
    std::string stuff, gfiles, afiles, menus, trap, msgs, tfiles, temp, swap;
};

// The system record of a new installation with the given paths (each cut to 79 characters)
// and `today` in both date stamps.
SystemConfig new_system_config(const InstallationPaths &paths, std::string_view today);

// Builds the system record with today's date, keeps it in memory for the writers that run
// after it, and writes it as "stuff.dat" in the current directory, replacing an older file.
void write_stuff_dat(const InstallationPaths &paths);

// The system record in memory: the one write_stuff_dat left (all zero before it ran). The
// FidoNet writer takes bbs_name and bbs_phone from it and the string table writer sysop_name,
// so a change made here before they run reaches their files.
SystemConfig &system_config();

} // namespace torva::datafiles
