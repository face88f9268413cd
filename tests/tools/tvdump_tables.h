// Field tables of today's layouts, offset by offset, as the data files are documented.
#pragma once

#include "tools/tvdump_test_support.h"

namespace torva::testing {

// One row a line, as the documentation has them.
// clang-format off
inline const Table system_config = {
    {0, "reserved_area", "bytes 920"},
    {920, "stuff_path", "Str[79]"},
    {1000, "gfiles_path", "Str[79]"},
    {1080, "afiles_path", "Str[79]"},
    {1160, "menus_path", "Str[79]"},
    {1240, "trap_path", "Str[79]"},
    {1320, "msgs_path", "Str[79]"},
    {1400, "tfiles_path", "Str[79]"},
    {1480, "temp_path", "Str[79]"},
    {1560, "swap_path", "Str[79]"},
    {1640, "bbs_name", "Str[80]"},
    {1721, "bbs_phone", "Str[12]"},
    {1734, "sysop_name", "Str[30]"},
    {1765, "setting_1", "Int16", 5},
    {1775, "setting_6", "Byte", 2},
    {1777, "sysop_password", "Str[20]"},
    {1798, "newuser_password", "Str[20]"},
    {1819, "shuttle_password", "Str[20]"},
    {1840, "setting_8", "Byte"},
    {1841, "reserved_1", "bytes 7"},
    {1848, "setting_9", "Byte", 2},
    {1850, "setting_11", "Int16"},
    {1852, "date_stamp_1", "Str[8]"},
    {1861, "setting_12", "Int32"},
    {1865, "access_conditions", "Str[20]*18"},
    {2243, "setting_13", "Byte", 12},
    {2255, "setting_25", "Int16", 2},
    {2259, "setting_27", "Byte", 4},
    {2263, "setting_31", "Byte", 19},
    {2282, "setting_50", "Int16", 4},
    {2290, "setting_54", "Byte", 5},
    {2295, "archivers", "ArchiverEntry*8"},
    {3391, "board_id_lines", "Str[80]*3"},
    {3634, "setting_59", "Byte", 7},
    {3641, "com_name", "Str[10]"},
    {3652, "setting_66", "Int16", 2},
    {3656, "setting_68", "Byte", 4},
    {3660, "flag_set_1", "Set(65..90)"},
    {3664, "option_set_1", "Set(0..23)"},
    {3667, "setting_72", "Int16"},
    {3669, "setting_73", "Byte", 2},
    {3671, "flag_set_2", "Set(65..90)"},
    {3675, "option_set_2", "Set(0..23)"},
    {3678, "main_menu", "Str[8]"},
    {3687, "file_name_1", "Str[12]"},
    {3700, "file_name_2", "Str[12]"},
    {3713, "bulletin_name", "Str[8]"},
    {3722, "level_table_1", "Int16*256"},
    {4234, "level_table_2", "Int16*256"},
    {4746, "level_table_3", "Int16*256"},
    {5258, "level_table_4", "Int16*256"},
    {5770, "level_table_5", "Int16*256"},
    {6282, "date_stamp_2", "Str[8]"},
    {6291, "setting_75", "Byte", 2},
    {6293, "setting_77", "Int32"},
    {6297, "setting_78", "Int16"},
    {6299, "tail_block", "ZlogEntry"},
    {6344, "setting_79", "Int16"},
    {6346, "setting_80", "Byte", 3},
};

// The rows leave no gaps, so each offset is the end of the row before it. A Str[n] takes n + 1
// bytes, its length byte first: init_command at 3 has 80 characters and answer_command follows at
// 84. connect_codes is two groups of five 16-bit numbers, 20 bytes from 218 to 238. A fourth value
// in a row is a count of equal neighbours, so modem_setting_4 stands for four bytes, 248 to 251,
// and a record is 252 bytes long.
inline const Table modem_config = {
    {0, "rate_setting_1", "Word16"},
    {2, "modem_setting_1", "Byte"},
    {3, "init_command", "Str[80]"},
    {84, "answer_command", "Str[40]"},
    {125, "hangup_command", "Str[40]"},
    {166, "offhook_command", "Str[40]"},
    {207, "modem_setting_2", "Int16"},
    {209, "rate_setting_2", "Word16"},
    {211, "modem_setting_3", "Byte"},
    {212, "no_carrier_code", "Int16"},
    {214, "no_dialtone_code", "Int16"},
    {216, "busy_code", "Int16"},
    {218, "connect_codes", "Int16*5*2"},
    {238, "rate_options", "Int16*5"},
    {248, "modem_setting_4", "Byte", 4},
};

// The count of 11 at offset 59 covers bytes 59 to 69. The reserved stretch then fills the record
// to 70 + 582 = 652 bytes, the size the JSON test passes for FIDONET.DAT.
inline const Table fidonet_config = {
    {0, "fido_address", "Int16*4"},
    {8, "net_id_text", "Str[50]"},
    {59, "net_setting_1", "Byte", 11},
    {70, "net_reserved", "bytes 582"},
};

// A set takes one bit a value, in whole bytes: Set(65..90) has 26 values and fills the four bytes
// from 379 to 383, Set(0..103) the thirteen from 703 to 716. In Attr*10*2 the last factor is the
// outer index, so colors[1][8] is the byte at 780 + 10 + 8 = 798. The last row ends at 841 + 52 =
// 893. The tests use that size, and the offsets 37, 737, 743, 749, 755 and 757, as plain numbers,
// so a change here has to be made there too.
inline const Table user_record = {
    {0, "real_name", "Str[36]"},
    {37, "user_name", "Str[36]"},
    {74, "password", "Str[20]"},
    {95, "phone", "Str[12]"},
    {108, "personal_date", "Str[8]"},
    {117, "first_date", "Str[8]"},
    {126, "reserved_126", "bytes 2"},
    {128, "second_date", "Str[8]"},
    {137, "reserved_137", "bytes 2"},
    {139, "text_value_1", "Str[30]"},
    {170, "text_value_2", "Str[30]"},
    {201, "text_value_3", "Str[10]"},
    {212, "computer_type", "Str[30]"},
    {243, "text_value_4", "Str[40]"},
    {284, "text_value_5", "Str[40]"},
    {325, "note", "Str[39]"},
    {365, "byte_value_1", "Byte"},
    {366, "byte_value_2", "Byte"},
    {367, "byte_value_3", "Byte"},
    {368, "reserved_368", "bytes 8"},
    {376, "option_flags", "Set(0..23)"},
    {379, "letter_flags", "Set(65..90)"},
    {383, "reserved_383", "bytes 256"},
    {639, "byte_flags", "bytes 64"},
    {703, "number_flags", "Set(0..103)"},
    {716, "byte_table", "bytes 20"},
    {736, "letter_code", "Char"},
    {737, "long_value_1", "Int32"},
    {741, "reserved_741", "bytes 2"},
    {743, "long_value_2", "Int32"},
    {747, "reserved_747", "bytes 2"},
    {749, "long_value_3", "Int32"},
    {753, "reserved_753", "bytes 2"},
    {755, "word_value_1", "Int16"},
    {757, "word_value_2", "Int16"},
    {759, "word_value_3", "Int16"},
    {761, "word_value_4", "Int16"},
    {763, "word_value_5", "Int16"},
    {765, "word_value_6", "Int16"},
    {767, "word_value_7", "Int16"},
    {769, "word_value_8", "Int16"},
    {771, "word_value_9", "Int16"},
    {773, "byte_value_4", "Byte"},
    {774, "screen_width", "Byte"},
    {775, "screen_length", "Byte"},
    {776, "byte_value_5", "Byte"},
    {777, "byte_value_6", "Byte"},
    {778, "byte_value_7", "Byte"},
    {779, "byte_value_8", "Byte"},
    {780, "colors", "Attr*10*2"},
    {800, "byte_value_9", "Byte"},
    {801, "byte_value_10", "Byte"},
    {802, "long_value_4", "Int32"},
    {806, "reserved_806", "bytes 2"},
    {808, "word_value_10", "Int16"},
    {810, "byte_list", "bytes 5"},
    {815, "byte_value_11", "Byte"},
    {816, "byte_value_12", "Byte"},
    {817, "word_value_11", "Int16"},
    {819, "word_value_12", "Int16"},
    {821, "word_value_13", "Int16"},
    {823, "byte_value_13", "Byte"},
    {824, "byte_value_14", "Byte"},
    {825, "byte_value_15", "Byte"},
    {826, "reserved_826", "bytes 8"},
    {834, "byte_value_16", "Byte"},
    {835, "byte_value_17", "Byte"},
    {836, "byte_value_18", "Byte"},
    {837, "byte_value_19", "Byte"},
    {838, "byte_value_20", "Byte"},
    {839, "extra_flags", "Set(0..15)"},
    {841, "reserved", "bytes 52"},
};

// The name has the same 36-character capacity as user_name in user_record, hence 37 bytes with its
// length byte. The number after it ends the record at 39.
inline const Table name_index_entry = {
    {0, "user_name", "Str[36]"},
    {37, "user_number", "Int16"},
};

// Most rows step by 81 bytes, an 80-character string with its length byte. The steps differ after
// the two Char rows, which take one byte (324 to 325, 1297 to 1298), and from 3323 on, where
// capacities of 39 and 40 give steps of 40 and 41. A row put in or resized moves every offset
// below it, up to the end at 3566 + 81 = 3647.
inline const Table string_table = {
    {0, "ansi_logon_prompt", "Str[80]"},
    {81, "logon_name_prompt", "Str[80]"},
    {162, "new_user_hint", "Str[80]"},
    {243, "logon_prompt", "Str[80]"},
    {324, "logon_char", "Char"},
    {325, "sysop_around_text", "Str[80]"},
    {406, "sysop_away_text", "Str[80]"},
    {487, "chat_start_text", "Str[80]"},
    {568, "chat_end_text", "Str[80]"},
    {649, "please_wait_text", "Str[80]"},
    {730, "pause_text", "Str[80]"},
    {811, "message_start_text", "Str[80]"},
    {892, "message_help_text", "Str[80]"},
    {973, "newscan_begin_text", "Str[80]"},
    {1054, "newscan_end_text", "Str[80]"},
    {1135, "read_prompt", "Str[80]"},
    {1216, "automessage_header", "Str[80]"},
    {1297, "automessage_char", "Char"},
    {1298, "shell_text", "Str[80]"},
    {1379, "shell_return_text", "Str[80]"},
    {1460, "paging_text", "Str[80]"},
    {1541, "paging_mark", "Str[80]"},
    {1622, "guest_hint", "Str[80]"},
    {1703, "name_not_found_text", "Str[80]"},
    {1784, "bulletin_prompt", "Str[80]"},
    {1865, "vote_thanks_text", "Str[80]"},
    {1946, "list_files_header", "Str[80]"},
    {2027, "new_files_header", "Str[80]"},
    {2108, "mask_search_header", "Str[80]"},
    {2189, "keyword_search_header", "Str[80]"},
    {2270, "search_string_prompt", "Str[80]"},
    {2351, "download_header", "Str[80]"},
    {2432, "upload_header", "Str[80]"},
    {2513, "archive_view_header", "Str[80]"},
    {2594, "no_points_text", "Str[80]"},
    {2675, "ratio_text", "Str[80]"},
    {2756, "directory_pause_hint", "Str[80]"},
    {2837, "all_files_hint", "Str[80]"},
    {2918, "file_mask_prompt", "Str[80]"},
    {2999, "batch_added_text", "Str[80]"},
    {3080, "scanning_text", "Str[80]"},
    {3161, "bracket_text", "Str[80]"},
    {3242, "reserved_text", "Str[80]"},
    {3323, "sysop_in_text", "Str[39]"},
    {3363, "sysop_out_text", "Str[40]"},
    {3404, "phone_prompt", "Str[40]"},
    {3445, "password_prompt", "Str[39]"},
    {3485, "anonymous_text", "Str[80]"},
    {3566, "multitask_text", "Str[80]"},
};

// Sets are as short as their range allows: Set(0..15) at 182 takes two bytes, so long_value_1
// follows at 184 without any alignment. The numbers in these records are packed, and a 32-bit
// value may start at an odd offset, as in file_area_record. The record ends at 254 + 2 = 256.
inline const Table board_record = {
    {0, "board_name", "Str[40]"},
    {41, "board_file", "Str[8]"},
    {50, "reserved_50", "bytes 4"},
    {54, "text_value_1", "Str[40]"},
    {95, "text_value_2", "Str[20]"},
    {116, "text_value_3", "Str[20]"},
    {137, "text_value_4", "Str[20]"},
    {158, "word_value_1", "Int16"},
    {160, "byte_value_1", "Byte"},
    {161, "byte_value_2", "Byte"},
    {162, "reserved_162", "bytes 20"},
    {182, "option_flags", "Set(0..15)"},
    {184, "long_value_1", "Int32"},
    {188, "word_value_2", "Int16"},
    {190, "net_id_text", "Str[50]"},
    {241, "net_setting_1", "Byte"},
    {242, "net_setting_2", "Byte"},
    {243, "net_setting_3", "Byte"},
    {244, "net_setting_4", "Byte"},
    {245, "reserved_245", "bytes 8"},
    {253, "byte_value_3", "Byte"},
    {254, "reserved", "bytes 2"},
};

// Set(0..7) fits one byte, so access_1 starts at 164, right after option_flags at 163.
// long_value_1 lies at the odd offset 227, which rules out reading it through an aligned
// structure. The record ends at 232 + 5 = 237.
inline const Table file_area_record = {
    {0, "area_name", "Str[40]"},
    {41, "area_file", "Str[12]"},
    {54, "area_path", "Str[40]"},
    {95, "second_path", "Str[40]"},
    {136, "word_value_1", "Int16"},
    {138, "text_value_1", "Str[20]"},
    {159, "byte_value_1", "Byte"},
    {160, "byte_value_2", "Byte"},
    {161, "word_value_2", "Int16"},
    {163, "option_flags", "Set(0..7)"},
    {164, "access_1", "Str[20]"},
    {185, "access_2", "Str[20]"},
    {206, "access_3", "Str[20]"},
    {227, "long_value_1", "Int32"},
    {231, "byte_value_3", "Byte"},
    {232, "reserved", "bytes 5"},
};

// SYSOP.DIR and MISC.DIR are both checked against this table. The folder comparison test sets
// bytes 3, 4, 10 and 79 of such an entry, so it relies on the first 79 bytes being one stretch and
// on entry_count coming straight after it.
inline const Table file_dir_entry = {
    {0, "reserved_0", "bytes 79"},
    {79, "entry_count", "Int16"},
    {81, "reserved_81", "bytes 65"},
};

// event_char, the last byte, brings the record to 64 bytes. The test across two layouts relies on
// this: a 63-byte TelegardEvent with the same leading bytes differs from this record in event_char
// alone, and event_time is at 56 in both.
inline const Table event_record = {
    {0, "event_flag", "Byte"},
    {1, "event_title", "Str[30]"},
    {32, "event_kind", "Char"},
    {33, "event_file", "Str[20]"},
    {54, "word_value_1", "Int16"},
    {56, "event_time", "Int16"},
    {58, "byte_value_1", "Byte"},
    {59, "word_value_2", "Int16"},
    {61, "event_days", "Set(0..7)"},
    {62, "byte_value_2", "Byte"},
    {63, "event_char", "Char"},
};

// This layout serves twice, for the records of ZLOG.DAT and, as ZlogEntry, for tail_block in
// system_config. Its 45 bytes (41 + 4) therefore also fix the step from 6299 to 6344 there. The
// count of 9 on word_value_1 covers the 18 bytes from 19 to 37.
inline const Table zlog_entry = {
    {0, "log_date", "Str[8]"},
    {9, "word_table", "Int16*5"},
    {19, "word_value_1", "Int16", 9},
    {37, "long_value_1", "Int32"},
    {41, "long_value_2", "Int32"},
};

// The numbers are signed: the JSON test expects a caller_number of -1, which an unsigned reading
// would show as 65535. The record ends at 41 + 31 = 72.
inline const Table last_caller_entry = {
    {0, "caller_number", "Int16"},
    {2, "caller_name", "Str[36]"},
    {39, "word_value_1", "Int16"},
    {41, "caller_place", "Str[30]"},
};

// option_flags takes a single byte, so long_value_1 starts at 108. The four bytes of byte_table
// end the record at 118.
inline const Table gfiles_entry = {
    {0, "entry_name", "Str[40]"},
    {41, "entry_file", "Str[12]"},
    {54, "entry_date", "Str[8]"},
    {63, "entry_day", "Int16"},
    {65, "text_value_1", "Str[20]"},
    {86, "text_value_2", "Str[20]"},
    {107, "option_flags", "Set(0..7)"},
    {108, "long_value_1", "Int32"},
    {112, "word_value_1", "Int16"},
    {114, "byte_table", "bytes 4"},
};

// Four strings of 51 bytes each, length byte included, make 204.
inline const Table verbose_record = {
    {0, "verbose_lines", "Str[50]*4"},
};

// Ten VotingChoice records of 43 bytes follow the question and its number: 82 + 10 * 43 = 512. The
// type is only named here, its fields being entered by register_nested_tables, so both places must
// agree on the 43 bytes.
inline const Table voting_topic = {
    {0, "question", "Str[79]"},
    {80, "word_value_1", "Int16"},
    {82, "choices", "VotingChoice*10"},
};

// 160 characters and their length byte put the number at 161 and the end at 163.
inline const Table short_message = {
    {0, "message_text", "Str[160]"},
    {161, "word_value_1", "Int16"},
};

// A capacity of 240 still fits the one length byte, which can count no further than 255. Four such
// strings take 4 * 241 = 964 bytes.
inline const Table macro_record = {
    {0, "macro_texts", "Str[240]*4"},
};

// clang-format on

// The records that live inside others, by the name tvdump gives their type.
inline void register_nested_tables() {
    // Each entry gives the record's size and then its fields, with offsets counted from the start
    // of the nested record. The size is the stride in an array: archivers starts at 2295, so
    // archivers[5].extract_command is at 2295 + 5 * 137 + 57 = 3037, and eight entries end at
    // 3391, where board_id_lines begins. Entries are assigned by name, so calling this again
    // before each test puts the same contents back.
    nested_tables()["ArchiverEntry"] = {137,
                                        {{0, "enabled", "Byte"},
                                         {1, "extension", "Str[3]"},
                                         {5, "list_command", "Str[25]"},
                                         {31, "add_command", "Str[25]"},
                                         {57, "extract_command", "Str[25]"},
                                         {83, "test_command", "Str[25]"},
                                         {109, "comment_command", "Str[25]"},
                                         {135, "error_level", "Int16"}}};
    // The 45 repeats the end of zlog_entry's last row and must change with it.
    nested_tables()["ZlogEntry"] = {45, zlog_entry};
    // The string takes 41 bytes and the number two, which gives the stride of 43 that voting_topic
    // counts on.
    nested_tables()["VotingChoice"] = {
        43, {{0, "choice_text", "Str[40]"}, {41, "choice_value", "Int16"}}};
}

} // namespace torva::testing
