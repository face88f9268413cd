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
static_assert(sizeof(LevelTable) == 512);

// The paths are stored in this order, which is not the order in which the operator is asked.
#define TORVA_SYSTEM_CONFIG(F)                                                                     \
    F(reserved_area, Array<Byte, 920>)       /*    0 */                                            \
    F(stuff_path, Str<79>)                   /*  920: programs the BBS runs */                     \
    F(gfiles_path, Str<79>)                  /* 1000: data files */                                \
    F(afiles_path, Str<79>)                  /* 1080 */                                            \
    F(menus_path, Str<79>)                   /* 1160 */                                            \
    F(trap_path, Str<79>)                    /* 1240 */                                            \
    F(msgs_path, Str<79>)                    /* 1320 */                                            \
    F(tfiles_path, Str<79>)                  /* 1400 */                                            \
    F(temp_path, Str<79>)                    /* 1480 */                                            \
    F(swap_path, Str<79>)                    /* 1560 */                                            \
    F(bbs_name, Str<80>)                     /* 1640 */                                            \
    F(bbs_phone, Str<12>)                    /* 1721 */                                            \
    F(sysop_name, Str<30>)                   /* 1734 */                                            \
    F(setting_1, Int16)                      /* 1765 */                                            \
    F(setting_2, Int16)                      /* 1767 */                                            \
    F(setting_3, Int16)                      /* 1769 */                                            \
    F(setting_4, Int16)                      /* 1771 */                                            \
    F(setting_5, Int16)                      /* 1773 */                                            \
    F(setting_6, Byte)                       /* 1775 */                                            \
    F(setting_7, Byte)                       /* 1776 */                                            \
    F(sysop_password, Str<20>)               /* 1777 */                                            \
    F(newuser_password, Str<20>)             /* 1798 */                                            \
    F(shuttle_password, Str<20>)             /* 1819 */                                            \
    F(setting_8, Byte)                       /* 1840 */                                            \
    F(reserved_1, Array<Byte, 7>)            /* 1841 */                                            \
    F(setting_9, Byte)                       /* 1848 */                                            \
    F(setting_10, Byte)                      /* 1849 */                                            \
    F(setting_11, Int16)                     /* 1850 */                                            \
    F(date_stamp_1, DateText)                /* 1852 */                                            \
    F(setting_12, Int32)                     /* 1861 */                                            \
    F(access_conditions, Array<Str<20>, 18>) /* 1865: [1..18] */                                   \
    F(setting_13, Byte)                      /* 2243 */                                            \
    F(setting_14, Byte)                      /* 2244 */                                            \
    F(setting_15, Byte)                      /* 2245 */                                            \
    F(setting_16, Byte)                      /* 2246 */                                            \
    F(setting_17, Byte)                      /* 2247 */                                            \
    F(setting_18, Byte)                      /* 2248 */                                            \
    F(setting_19, Byte)                      /* 2249 */                                            \
    F(setting_20, Byte)                      /* 2250 */                                            \
    F(setting_21, Byte)                      /* 2251 */                                            \
    F(setting_22, Byte)                      /* 2252 */                                            \
    F(setting_23, Byte)                      /* 2253 */                                            \
    F(setting_24, Byte)                      /* 2254 */                                            \
    F(setting_25, Int16)                     /* 2255 */                                            \
    F(setting_26, Int16)                     /* 2257 */                                            \
    F(setting_27, Byte)                      /* 2259 */                                            \
    F(setting_28, Byte)                      /* 2260 */                                            \
    F(setting_29, Byte)                      /* 2261 */                                            \
    F(setting_30, Byte)                      /* 2262 */                                            \
    F(setting_31, Byte)                      /* 2263 */                                            \
    F(setting_32, Byte)                      /* 2264 */                                            \
    F(setting_33, Byte)                      /* 2265 */                                            \
    F(setting_34, Byte)                      /* 2266 */                                            \
    F(setting_35, Byte)                      /* 2267 */                                            \
    F(setting_36, Byte)                      /* 2268 */                                            \
    F(setting_37, Byte)                      /* 2269 */                                            \
    F(setting_38, Byte)                      /* 2270 */                                            \
    F(setting_39, Byte)                      /* 2271 */                                            \
    F(setting_40, Byte)                      /* 2272 */                                            \
    F(setting_41, Byte)                      /* 2273 */                                            \
    F(setting_42, Byte)                      /* 2274 */                                            \
    F(setting_43, Byte)                      /* 2275 */                                            \
    F(setting_44, Byte)                      /* 2276 */                                            \
    F(setting_45, Byte)                      /* 2277 */                                            \
    F(setting_46, Byte)                      /* 2278 */                                            \
    F(setting_47, Byte)                      /* 2279 */                                            \
    F(setting_48, Byte)                      /* 2280 */                                            \
    F(setting_49, Byte)                      /* 2281 */                                            \
    F(setting_50, Int16)                     /* 2282 */                                            \
    F(setting_51, Int16)                     /* 2284 */                                            \
    F(setting_52, Int16)                     /* 2286 */                                            \
    F(setting_53, Int16)                     /* 2288 */                                            \
    F(setting_54, Byte)                      /* 2290 */                                            \
    F(setting_55, Byte)                      /* 2291 */                                            \
    F(setting_56, Byte)                      /* 2292 */                                            \
    F(setting_57, Byte)                      /* 2293 */                                            \
    F(setting_58, Byte)                      /* 2294 */                                            \
    F(archivers, ArchiverRows)               /* 2295: [1..8] */                                    \
    F(board_id_lines, Array<Str<80>, 3>)     /* 3391: [1..3] */                                    \
    F(setting_59, Byte)                      /* 3634 */                                            \
    F(setting_60, Byte)                      /* 3635 */                                            \
    F(setting_61, Byte)                      /* 3636 */                                            \
    F(setting_62, Byte)                      /* 3637 */                                            \
    F(setting_63, Byte)                      /* 3638 */                                            \
    F(setting_64, Byte)                      /* 3639 */                                            \
    F(setting_65, Byte)                      /* 3640 */                                            \
    F(com_name, Str<10>)                     /* 3641 */                                            \
    F(setting_66, Int16)                     /* 3652 */                                            \
    F(setting_67, Int16)                     /* 3654 */                                            \
    F(setting_68, Byte)                      /* 3656 */                                            \
    F(setting_69, Byte)                      /* 3657 */                                            \
    F(setting_70, Byte)                      /* 3658 */                                            \
    F(setting_71, Byte)                      /* 3659 */                                            \
    F(flag_set_1, Set<65, 90>)               /* 3660: flag letters A-Z */                          \
    F(option_set_1, Set<0, 23>)              /* 3664 */                                            \
    F(setting_72, Int16)                     /* 3667 */                                            \
    F(setting_73, Byte)                      /* 3669 */                                            \
    F(setting_74, Byte)                      /* 3670 */                                            \
    F(flag_set_2, Set<65, 90>)               /* 3671 */                                            \
    F(option_set_2, Set<0, 23>)              /* 3675 */                                            \
    F(main_menu, Str<8>)                     /* 3678 */                                            \
    F(file_name_1, Str<12>)                  /* 3687 */                                            \
    F(file_name_2, Str<12>)                  /* 3700 */                                            \
    F(bulletin_name, Str<8>)                 /* 3713 */                                            \
    F(level_table_1, LevelTable)             /* 3722 */                                            \
    F(level_table_2, LevelTable)             /* 4234 */                                            \
    F(level_table_3, LevelTable)             /* 4746 */                                            \
    F(level_table_4, LevelTable)             /* 5258 */                                            \
    F(level_table_5, LevelTable)             /* 5770 */                                            \
    F(date_stamp_2, DateText)                /* 6282 */                                            \
    F(setting_75, Byte)                      /* 6291 */                                            \
    F(setting_76, Byte)                      /* 6292 */                                            \
    F(setting_77, Int32)                     /* 6293 */                                            \
    F(setting_78, Int16)                     /* 6297 */                                            \
    F(tail_block, ZlogEntry)                 /* 6299 */                                            \
    F(setting_79, Int16)                     /* 6344 */                                            \
    F(setting_80, Byte)                      /* 6346 */                                            \
    F(setting_81, Byte)                      /* 6347 */                                            \
    F(setting_82, Byte)                      /* 6348 */
TORVA_RECORD(SystemConfig, TORVA_SYSTEM_CONFIG)

static_assert(sizeof(SystemConfig) == 6349);
static_assert(offsetof(SystemConfig, stuff_path) == 920);
static_assert(offsetof(SystemConfig, gfiles_path) == 1000);
static_assert(offsetof(SystemConfig, afiles_path) == 1080);
static_assert(offsetof(SystemConfig, menus_path) == 1160);
static_assert(offsetof(SystemConfig, trap_path) == 1240);
static_assert(offsetof(SystemConfig, msgs_path) == 1320);
static_assert(offsetof(SystemConfig, tfiles_path) == 1400);
static_assert(offsetof(SystemConfig, temp_path) == 1480);
static_assert(offsetof(SystemConfig, swap_path) == 1560);
static_assert(offsetof(SystemConfig, bbs_name) == 1640);
static_assert(offsetof(SystemConfig, bbs_phone) == 1721);
static_assert(offsetof(SystemConfig, sysop_name) == 1734);
static_assert(offsetof(SystemConfig, setting_1) == 1765);
static_assert(offsetof(SystemConfig, setting_6) == 1775);
static_assert(offsetof(SystemConfig, setting_7) == 1776);
static_assert(offsetof(SystemConfig, sysop_password) == 1777);
static_assert(offsetof(SystemConfig, newuser_password) == 1798);
static_assert(offsetof(SystemConfig, shuttle_password) == 1819);
static_assert(offsetof(SystemConfig, setting_8) == 1840);
static_assert(offsetof(SystemConfig, reserved_1) == 1841);
static_assert(offsetof(SystemConfig, setting_9) == 1848);
static_assert(offsetof(SystemConfig, setting_11) == 1850);
static_assert(offsetof(SystemConfig, date_stamp_1) == 1852);
static_assert(offsetof(SystemConfig, setting_12) == 1861);
static_assert(offsetof(SystemConfig, access_conditions) == 1865);
static_assert(offsetof(SystemConfig, setting_13) == 2243);
static_assert(offsetof(SystemConfig, setting_25) == 2255);
static_assert(offsetof(SystemConfig, setting_27) == 2259);
static_assert(offsetof(SystemConfig, setting_31) == 2263);
static_assert(offsetof(SystemConfig, setting_37) == 2269);
static_assert(offsetof(SystemConfig, setting_38) == 2270);
static_assert(offsetof(SystemConfig, setting_50) == 2282);
static_assert(offsetof(SystemConfig, setting_54) == 2290);
static_assert(offsetof(SystemConfig, setting_58) == 2294);
static_assert(offsetof(SystemConfig, archivers) == 2295);
static_assert(offsetof(SystemConfig, board_id_lines) == 3391);
static_assert(offsetof(SystemConfig, setting_59) == 3634);
static_assert(offsetof(SystemConfig, com_name) == 3641);
static_assert(offsetof(SystemConfig, setting_66) == 3652);
static_assert(offsetof(SystemConfig, setting_68) == 3656);
static_assert(offsetof(SystemConfig, setting_70) == 3658);
static_assert(offsetof(SystemConfig, flag_set_1) == 3660);
static_assert(offsetof(SystemConfig, option_set_1) == 3664);
static_assert(offsetof(SystemConfig, setting_72) == 3667);
static_assert(offsetof(SystemConfig, setting_73) == 3669);
static_assert(offsetof(SystemConfig, flag_set_2) == 3671);
static_assert(offsetof(SystemConfig, option_set_2) == 3675);
static_assert(offsetof(SystemConfig, main_menu) == 3678);
static_assert(offsetof(SystemConfig, file_name_1) == 3687);
static_assert(offsetof(SystemConfig, file_name_2) == 3700);
static_assert(offsetof(SystemConfig, bulletin_name) == 3713);
static_assert(offsetof(SystemConfig, level_table_1) == 3722);
static_assert(offsetof(SystemConfig, level_table_2) == 4234);
static_assert(offsetof(SystemConfig, level_table_3) == 4746);
static_assert(offsetof(SystemConfig, level_table_4) == 5258);
static_assert(offsetof(SystemConfig, level_table_5) == 5770);
static_assert(offsetof(SystemConfig, date_stamp_2) == 6282);
static_assert(offsetof(SystemConfig, setting_75) == 6291);
static_assert(offsetof(SystemConfig, setting_77) == 6293);
static_assert(offsetof(SystemConfig, setting_78) == 6297);
static_assert(offsetof(SystemConfig, tail_block) == 6299);
static_assert(offsetof(SystemConfig, setting_79) == 6344);
static_assert(offsetof(SystemConfig, setting_80) == 6346);
static_assert(offsetof(SystemConfig, setting_82) == 6348);

// The nine directory paths of an installation, as the operator answered them.
struct InstallationPaths {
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
