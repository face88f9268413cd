// StringTable: the one record of STRING.DAT, the texts that the BBS shows its callers at fixed
// points of a call; and the writer of the string table of a new installation.
#pragma once

#include <cstddef>
#include <string_view>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

// The texts carry the BBS's inline codes as plain characters: "^" and a colour digit, the byte 3
// followed by a colour number 0-9, "@" and a capital letter.
#define TORVA_STRING_TABLE(F)                                                                      \
    F(0, ansi_logon_prompt, Str<80>)                                                               \
    F(81, logon_name_prompt, Str<80>)                                                              \
    F(162, new_user_hint, Str<80>)                                                                 \
    F(243, logon_prompt, Str<80>)                                                                  \
    F(324, logon_char, Char)                                                                       \
    F(325, sysop_around_text, Str<80>)                                                             \
    F(406, sysop_away_text, Str<80>)                                                               \
    F(487, chat_start_text, Str<80>)                                                               \
    F(568, chat_end_text, Str<80>)                                                                 \
    F(649, please_wait_text, Str<80>)                                                              \
    F(730, pause_text, Str<80>)                                                                    \
    F(811, message_start_text, Str<80>)                                                            \
    F(892, message_help_text, Str<80>)                                                             \
    F(973, newscan_begin_text, Str<80>)                                                            \
    F(1054, newscan_end_text, Str<80>)                                                             \
    F(1135, read_prompt, Str<80>)                                                                  \
    F(1216, automessage_header, Str<80>)                                                           \
    F(1297, automessage_char, Char)                                                                \
    F(1298, shell_text, Str<80>)                                                                   \
    F(1379, shell_return_text, Str<80>)                                                            \
    F(1460, paging_text, Str<80>)                                                                  \
    F(1541, paging_mark, Str<80>)                                                                  \
    F(1622, guest_hint, Str<80>)                                                                   \
    F(1703, name_not_found_text, Str<80>)                                                          \
    F(1784, bulletin_prompt, Str<80>)                                                              \
    F(1865, vote_thanks_text, Str<80>)                                                             \
    F(1946, list_files_header, Str<80>)                                                            \
    F(2027, new_files_header, Str<80>)                                                             \
    F(2108, mask_search_header, Str<80>)                                                           \
    F(2189, keyword_search_header, Str<80>)                                                        \
    F(2270, search_string_prompt, Str<80>)                                                         \
    F(2351, download_header, Str<80>)                                                              \
    F(2432, upload_header, Str<80>)                                                                \
    F(2513, archive_view_header, Str<80>)                                                          \
    F(2594, no_points_text, Str<80>)                                                               \
    F(2675, ratio_text, Str<80>)                                                                   \
    F(2756, directory_pause_hint, Str<80>)                                                         \
    F(2837, all_files_hint, Str<80>)                                                               \
    F(2918, file_mask_prompt, Str<80>)                                                             \
    F(2999, batch_added_text, Str<80>)                                                             \
    F(3080, scanning_text, Str<80>)                                                                \
    F(3161, bracket_text, Str<80>)                                                                 \
    F(3242, reserved_text, Str<80>)                                                                \
    F(3323, sysop_in_text, Str<39>)                                                                \
    F(3363, sysop_out_text, Str<40>)                                                               \
    F(3404, phone_prompt, Str<40>)                                                                 \
    F(3445, password_prompt, Str<39>)                                                              \
    F(3485, anonymous_text, Str<80>)                                                               \
    F(3566, multitask_text, Str<80>)
// The offsets must follow from the field sizes without gaps. Str<80> takes 81 bytes, one more than
// its characters, so the second text starts at 81; a Char takes 1, so 324 is followed by 325. The
// shorter texts obey the same rule: Str<39> at 3323 leads to 3363, and Str<40> there leads to
// 3404. The last text starts at 3566, and 3566 + 81 gives the record size 3647. Adding, widening
// or moving a field shifts every offset behind it and the total, and files already written no
// longer match the record.
TORVA_RECORD(StringTable, 3647, TORVA_STRING_TABLE)

// The texts of a new installation; shell_text and paging_text name `sysop_name`.
StringTable new_string_table(std::string_view sysop_name);

// Writes "string.dat" with the SysOp name of the system record in memory.
void write_string_table();

} // namespace torva::datafiles
