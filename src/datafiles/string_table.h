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
    F(ansi_logon_prompt, Str<80>)     /*    0 */                                                   \
    F(logon_name_prompt, Str<80>)     /*   81 */                                                   \
    F(new_user_hint, Str<80>)         /*  162 */                                                   \
    F(logon_prompt, Str<80>)          /*  243 */                                                   \
    F(logon_char, Char)               /*  324 */                                                   \
    F(sysop_around_text, Str<80>)     /*  325 */                                                   \
    F(sysop_away_text, Str<80>)       /*  406 */                                                   \
    F(chat_start_text, Str<80>)       /*  487 */                                                   \
    F(chat_end_text, Str<80>)         /*  568 */                                                   \
    F(please_wait_text, Str<80>)      /*  649 */                                                   \
    F(pause_text, Str<80>)            /*  730 */                                                   \
    F(message_start_text, Str<80>)    /*  811 */                                                   \
    F(message_help_text, Str<80>)     /*  892 */                                                   \
    F(newscan_begin_text, Str<80>)    /*  973 */                                                   \
    F(newscan_end_text, Str<80>)      /* 1054 */                                                   \
    F(read_prompt, Str<80>)           /* 1135 */                                                   \
    F(automessage_header, Str<80>)    /* 1216 */                                                   \
    F(automessage_char, Char)         /* 1297 */                                                   \
    F(shell_text, Str<80>)            /* 1298 */                                                   \
    F(shell_return_text, Str<80>)     /* 1379 */                                                   \
    F(paging_text, Str<80>)           /* 1460 */                                                   \
    F(paging_mark, Str<80>)           /* 1541 */                                                   \
    F(guest_hint, Str<80>)            /* 1622 */                                                   \
    F(name_not_found_text, Str<80>)   /* 1703 */                                                   \
    F(bulletin_prompt, Str<80>)       /* 1784 */                                                   \
    F(vote_thanks_text, Str<80>)      /* 1865 */                                                   \
    F(list_files_header, Str<80>)     /* 1946 */                                                   \
    F(new_files_header, Str<80>)      /* 2027 */                                                   \
    F(mask_search_header, Str<80>)    /* 2108 */                                                   \
    F(keyword_search_header, Str<80>) /* 2189 */                                                   \
    F(search_string_prompt, Str<80>)  /* 2270 */                                                   \
    F(download_header, Str<80>)       /* 2351 */                                                   \
    F(upload_header, Str<80>)         /* 2432 */                                                   \
    F(archive_view_header, Str<80>)   /* 2513 */                                                   \
    F(no_points_text, Str<80>)        /* 2594 */                                                   \
    F(ratio_text, Str<80>)            /* 2675 */                                                   \
    F(directory_pause_hint, Str<80>)  /* 2756 */                                                   \
    F(all_files_hint, Str<80>)        /* 2837 */                                                   \
    F(file_mask_prompt, Str<80>)      /* 2918 */                                                   \
    F(batch_added_text, Str<80>)      /* 2999 */                                                   \
    F(scanning_text, Str<80>)         /* 3080 */                                                   \
    F(bracket_text, Str<80>)          /* 3161 */                                                   \
    F(reserved_text, Str<80>)         /* 3242 */                                                   \
    F(sysop_in_text, Str<39>)         /* 3323 */                                                   \
    F(sysop_out_text, Str<40>)        /* 3363 */                                                   \
    F(phone_prompt, Str<40>)          /* 3404 */                                                   \
    F(password_prompt, Str<39>)       /* 3445 */                                                   \
    F(anonymous_text, Str<80>)        /* 3485 */                                                   \
    F(multitask_text, Str<80>)        /* 3566 */
TORVA_RECORD(StringTable, TORVA_STRING_TABLE)

static_assert(sizeof(StringTable) == 3647);
static_assert(offsetof(StringTable, ansi_logon_prompt) == 0);
static_assert(offsetof(StringTable, logon_name_prompt) == 81);
static_assert(offsetof(StringTable, new_user_hint) == 162);
static_assert(offsetof(StringTable, logon_prompt) == 243);
static_assert(offsetof(StringTable, logon_char) == 324);
static_assert(offsetof(StringTable, sysop_around_text) == 325);
static_assert(offsetof(StringTable, sysop_away_text) == 406);
static_assert(offsetof(StringTable, chat_start_text) == 487);
static_assert(offsetof(StringTable, chat_end_text) == 568);
static_assert(offsetof(StringTable, please_wait_text) == 649);
static_assert(offsetof(StringTable, pause_text) == 730);
static_assert(offsetof(StringTable, message_start_text) == 811);
static_assert(offsetof(StringTable, message_help_text) == 892);
static_assert(offsetof(StringTable, newscan_begin_text) == 973);
static_assert(offsetof(StringTable, newscan_end_text) == 1054);
static_assert(offsetof(StringTable, read_prompt) == 1135);
static_assert(offsetof(StringTable, automessage_header) == 1216);
static_assert(offsetof(StringTable, automessage_char) == 1297);
static_assert(offsetof(StringTable, shell_text) == 1298);
static_assert(offsetof(StringTable, shell_return_text) == 1379);
static_assert(offsetof(StringTable, paging_text) == 1460);
static_assert(offsetof(StringTable, paging_mark) == 1541);
static_assert(offsetof(StringTable, guest_hint) == 1622);
static_assert(offsetof(StringTable, name_not_found_text) == 1703);
static_assert(offsetof(StringTable, bulletin_prompt) == 1784);
static_assert(offsetof(StringTable, vote_thanks_text) == 1865);
static_assert(offsetof(StringTable, list_files_header) == 1946);
static_assert(offsetof(StringTable, new_files_header) == 2027);
static_assert(offsetof(StringTable, mask_search_header) == 2108);
static_assert(offsetof(StringTable, keyword_search_header) == 2189);
static_assert(offsetof(StringTable, search_string_prompt) == 2270);
static_assert(offsetof(StringTable, download_header) == 2351);
static_assert(offsetof(StringTable, upload_header) == 2432);
static_assert(offsetof(StringTable, archive_view_header) == 2513);
static_assert(offsetof(StringTable, no_points_text) == 2594);
static_assert(offsetof(StringTable, ratio_text) == 2675);
static_assert(offsetof(StringTable, directory_pause_hint) == 2756);
static_assert(offsetof(StringTable, all_files_hint) == 2837);
static_assert(offsetof(StringTable, file_mask_prompt) == 2918);
static_assert(offsetof(StringTable, batch_added_text) == 2999);
static_assert(offsetof(StringTable, scanning_text) == 3080);
static_assert(offsetof(StringTable, bracket_text) == 3161);
static_assert(offsetof(StringTable, reserved_text) == 3242);
static_assert(offsetof(StringTable, sysop_in_text) == 3323);
static_assert(offsetof(StringTable, sysop_out_text) == 3363);
static_assert(offsetof(StringTable, phone_prompt) == 3404);
static_assert(offsetof(StringTable, password_prompt) == 3445);
static_assert(offsetof(StringTable, anonymous_text) == 3485);
static_assert(offsetof(StringTable, multitask_text) == 3566);

// The texts of a new installation; shell_text and paging_text name `sysop_name`.
StringTable new_string_table(std::string_view sysop_name);

// Writes "string.dat" with the SysOp name of the system record in memory.
void write_string_table();

} // namespace torva::datafiles
