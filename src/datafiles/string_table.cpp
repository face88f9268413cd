/*
 * Fills the table of texts for a new installation and writes it as a one-record file. The texts
 * are fixed except for two that contain the SysOp's name, which the writer takes from the system
 * record in memory. That record must therefore be built before the writer runs. Colours appear in
 * two forms here, as plain "^" and a digit inside a literal and as a two-byte code put in front by
 * a small helper.
 */
#include "datafiles/string_table.h"

#include <string>

#include "datafiles/new_data_file.h"
#include "datafiles/system_config.h"

namespace torva::datafiles {

namespace {

// A colour code in its stored form: the byte 3, then the colour number as a byte.
std::string colour(char number) {
    // The braces make a string of these two characters: colour(5) is the bytes 3 and 5, the number
    // itself and not the digit '5'. With parentheses the same arguments would mean three copies of
    // `number`.
    return std::string{'\3', number};
}

} // namespace

// Assigns the texts in the order of the record's fields. Fields that get no text keep the zeros
// they start with.
StringTable new_string_table(std::string_view sysop_name) {
    // An owned string, so that the name can be joined with + to the pieces below.
    const std::string sysop(sysop_name);
    auto s = zeroed<StringTable>();
    s.ansi_logon_prompt = "Display ANSI logon? ";
    s.logon_name_prompt = "Enter your Torva NAME or USER NUMBER";
    s.new_user_hint = "* NEW USERS, enter \"NEW\" *";
    s.logon_prompt = "Logon : ";
    // A Char field, one byte without a length, hence the single quotes; automessage_char is the
    // other one.
    s.logon_char = 'X';
    s.sysop_around_text = "^3The SysOp is probably around!";
    s.sysop_away_text = "^3The SysOp is NOT here, or doesn't want to chat";
    s.chat_start_text = "@M^3The SysOp brings you into chat!";
    s.chat_end_text = "^3The SysOp returns you to the BBS....@M";
    s.please_wait_text = "^3{-^9Please Wait^3-}";
    s.pause_text = "(* pause *)";
    s.message_start_text = "Enter message now.  You have ^3@X^1 lines maximum.";
    s.message_help_text = "Enter ^3/S^1 to save.  ^3/?^1 for a list of commands.";
    s.newscan_begin_text = "^7[^5@Y ^7- ^5@W msgs^7]  ^4NewScan began.@M";
    s.newscan_end_text = "^7[^5@Y ^7- ^5@W msgs^7]  ^4NewScan complete.@M";
    s.read_prompt = "^3[^1@Y^3]@M^5[@U] ^4Read (1-@W,<CR>,?=help) : ";
    s.automessage_header = "^5AutoMessage by: ";
    s.automessage_char = '-';
    // The fixed part is 41 characters, counting the two of the colour code. The system record
    // holds at most 30 for the name, so the text reaches 71 of the field's 80; keep this in mind
    // when changing the wording.
    s.shell_text = colour(5) + ">> " + sysop + " has shelled to DOS, please wait ...";
    s.shell_return_text = colour(5) + ">> Thank you for waiting";
    // colour(0) puts a zero byte into the text. The pieces are joined as std::string, which
    // carries its length, so the zero does not end the text as it would in a C string. With a
    // 30-character name this comes to 66 characters.
    s.paging_text = colour(0) + "Paging " + sysop + " for chat, please wait.....";
    // Five colour codes around eight characters of text, 18 bytes in the field: each change of
    // colour costs two bytes of the 80.
    s.paging_mark =
        colour(7) + " >>" + colour(5) + "<" + colour(8) + "*" + colour(5) + ">" + colour(7) + "<<";
    s.guest_hint = "Enter \"GUEST\" as your user name to be a guest user on the system.";
    s.name_not_found_text =
        colour(5) + "That name is" + colour(8) + " NOT" + colour(5) + " found in the user list.";
    s.bulletin_prompt = colour(4) + "Enter Bulletin Selection (XX,?,Q=Quit) : ";
    s.vote_thanks_text = colour(3) + "Thanks for taking the time to vote!";
    s.list_files_header = "List files - P to Pause";
    s.new_files_header = "Search for new files -";
    s.mask_search_header = "Search all directories for a file mask -";
    s.keyword_search_header = "Search descriptions and filenames for keyword -";
    s.search_string_prompt = "Enter the string to search for:";
    s.download_header = "Download - You have @P file points.";
    s.upload_header = "Upload - @Kk free on this drive";
    s.archive_view_header = "View archive interior files -@MP to Pause, N for Next file";
    s.no_points_text =
        colour(8) + "Access denied: " + colour(5) + "Insufficient file points to download.";
    s.ratio_text =
        colour(8) + "Access denied: " + colour(5) + "Your upload/download ratio is out of balance:";
    s.directory_pause_hint = "P to Pause, N for next directory";
    s.all_files_hint = "[Enter]=All files";
    s.file_mask_prompt = colour(4) + "File mask: ";
    s.batch_added_text = "File added to batch queue.";
    s.scanning_text = colour(4) + "Scanning @C - @D";
    s.bracket_text = "^7[^5 @T ^7]";
    // reserved_text, sysop_in_text and sysop_out_text stay empty; the conversions fill them.
    s.phone_prompt = "Enter Full Phone Number: ";
    // This field holds 39 characters and phone_prompt 40, about half the room of most texts here;
    // the prompt uses 21.
    s.password_prompt = "Enter Your Password: ";
    s.anonymous_text = "**Anonymous**";
    s.multitask_text = "[> System under Multitasking environment <]";
    return s;
}

// Run this after write_stuff_dat(): before that the system record is all zero and the paging and
// shell texts would carry no name.
void write_string_table() {
    NewDataFile<StringTable> file("string.dat");
    // The view into the system record is needed only during the call, because new_string_table()
    // makes its own copy of the name.
    file.write(new_string_table(system_config().sysop_name.view()));
    file.commit();
}

} // namespace torva::datafiles
