// The run-time field list of every record covers it exactly, so that a field left out of the
// list or a gap in a record cannot go unnoticed.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "datafiles/board_record.h"
#include "datafiles/event_record.h"
#include "datafiles/fidonet_config.h"
#include "datafiles/file_area_record.h"
#include "datafiles/file_dir_entry.h"
#include "datafiles/gfiles_entry.h"
#include "datafiles/last_caller_entry.h"
#include "datafiles/macro_record.h"
#include "datafiles/modem_config.h"
#include "datafiles/name_index_entry.h"
#include "datafiles/node_record.h"
#include "datafiles/protocol_entry.h"
#include "datafiles/short_message.h"
#include "datafiles/string_table.h"
#include "datafiles/system_config.h"
#include "datafiles/telegard_event.h"
#include "datafiles/telegard_modem.h"
#include "datafiles/telegard_status.h"
#include "datafiles/user_record.h"
#include "datafiles/verbose_record.h"
#include "datafiles/voting_topic.h"
#include "datafiles/zlog_entry.h"

using namespace torva::datafiles;

namespace {

// The fixture is empty: it only carries the record type to the typed test below. Adding a type to
// Records is enough to have its field list checked.
template <typename Record> class RecordLayout : public ::testing::Test {};

using Records =
    ::testing::Types<SystemConfig, ArchiverEntry, ZlogEntry, ModemConfig, FidoNetConfig, UserRecord,
                     NameIndexEntry, StringTable, BoardRecord, FileAreaRecord, FileDirEntry,
                     EventRecord, LastCallerEntry, GfilesEntry, VerboseRecord, VotingTopic,
                     VotingChoice, ShortMessage, MacroRecord, ProtocolEntry, LegacyProtocolEntry,
                     NodeRecord, TelegardStatus, TelegardModem, TelegardEvent>;

// Names each typed test after its record, so that a failure reads RecordLayout/EventRecord and not
// RecordLayout/11.
class RecordNames {
public:
    // GoogleTest passes the index of the type, which is not needed here. Each type in Records must
    // therefore have a static record_name that converts to a string.
    template <typename T> static std::string GetName(int) { return T::record_name; }
};

TYPED_TEST_SUITE(RecordLayout, Records, RecordNames);

// Walks the list in its order and carries the end of each field forward as the offset expected of
// the next. In EventRecord, event_flag covers 0 to 1, event_title 1 to 32, and event_kind must
// then start at 32. A gap, an overlap or a field out of order breaks that chain.
TYPED_TEST(RecordLayout, FieldListCoversTheRecordExactly) {
    const auto &fields = record_fields<TypeParam>();
    // Fatal, unlike the checks in the loop: with an empty list the loop would run no checks at
    // all, and only the size would be left to compare.
    ASSERT_FALSE(fields.empty());
    std::size_t next = 0;
    std::set<std::string> names;
    for (const FieldInfo &field : fields) {
        EXPECT_EQ(field.offset, next) << field.name;
        // A field of width 0 would leave next where it was and fit the chain unnoticed, so it
        // needs a check of its own.
        EXPECT_GT(field.width, 0u) << field.name;
        // insert reports false in second when the name is already in the set. The lookups further
        // down go by name alone and could not tell two such fields apart.
        EXPECT_TRUE(names.insert(field.name).second) << "two fields named " << field.name;
        // Goes on from the field's own offset and not from the expected one, so a single misplaced
        // field is reported where it stands and does not make every later field fail too.
        next = field.offset + field.width;
    }
    // The loop cannot notice what comes after the last field. This catches a final field left out
    // of the list and padding at the end of the record, both of which leave next below the size.
    EXPECT_EQ(next, sizeof(TypeParam));
}

// The offsets and encodings that other programs read, as the field list reports them.
TEST(RecordLayout, FieldListNamesTheSharedOffsets) {
    // One expectation for one field. The list is held by reference, so several rows for the same
    // record share it without copying it.
    struct Shared {
        const std::vector<FieldInfo> &fields;
        const char *name;
        std::size_t offset;
        const char *encoding;
    };
    // The encoding has to agree with the width of the field. Str[79] takes 80 bytes, a length byte
    // and 79 characters, so six such paths lie between gfiles_path at 1000 and temp_path at 1480.
    // A set takes one bit for each member: 0..23 is 3 bytes and 0..103 is 13. Eight archivers of
    // 137 bytes fill 1096.
    const Shared shared[] = {
        {record_fields<SystemConfig>(), "gfiles_path", 1000, "Str[79]"},
        {record_fields<SystemConfig>(), "temp_path", 1480, "Str[79]"},
        {record_fields<SystemConfig>(), "archivers", 2295, "array [8] of ArchiverEntry"},
        {record_fields<SystemConfig>(), "tail_block", 6299, "ZlogEntry"},
        {record_fields<SystemConfig>(), "option_set_1", 3664, "Set(0..23)"},
        {record_fields<UserRecord>(), "extra_flags", 839, "Set(0..15)"},
        {record_fields<UserRecord>(), "number_flags", 703, "Set(0..103)"},
        {record_fields<UserRecord>(), "long_value_3", 749, "Int32"},
        {record_fields<ModemConfig>(), "rate_options", 238, "array [5] of Int16"},
        {record_fields<EventRecord>(), "event_char", 63, "Char"},
    };
    for (const Shared &s : shared) {
        bool found = false;
        for (const FieldInfo &field : s.fields) {
            // s.name is a pointer to characters; with a std::string on the left the comparison is
            // of the text and not of two addresses.
            if (std::string(field.name) != s.name) continue;
            found = true;
            EXPECT_EQ(field.offset, s.offset) << s.name;
            EXPECT_EQ(field.encoding, s.encoding) << s.name;
        }
        // Needed because the checks in the loop run only on a match: a field that was renamed or
        // dropped would otherwise pass without a single comparison.
        EXPECT_TRUE(found) << s.name;
    }
}

// The field tables of the data files, written out here a second time and apart from the
// declarations: each row is "offset width name". A row that a table gives for several fields at
// once (Int16 x5) is left out; its neighbours still pin it in place.
struct TableCase {
    // Used only in the failure text. The record that is really looked up is the template argument
    // of check in the same row, so the two have to name the same type.
    const char *record;
    // A pointer to one instantiation of check, which lets records of different types stand in one
    // array.
    std::vector<std::string> (*check)(const char *table);
    const char *table;
};

// Compares the rows of one table with the field list of Record and returns a text for each row
// that disagrees, an empty vector when all agree. It raises no test failure itself, so one test
// can turn the texts into failures while another counts them for rows that are wrong on purpose.
template <typename Record> std::vector<std::string> check(const char *table) {
    std::vector<std::string> faults;
    std::istringstream rows(table);
    std::size_t offset = 0, width = 0;
    std::string name;
    // Extraction skips blanks and line ends, so the indentation of the tables does not matter. A
    // row must be two numbers and a name without spaces: reading ends at the first one that is
    // not, and the rows after it are not compared.
    while (rows >> offset >> width >> name) {
        // The pointer is used after the inner loop has ended, so record_fields has to hand out a
        // list that lasts and not a temporary one.
        const FieldInfo *found = nullptr;
        // The search does not stop at the first match, so the last of two equal names would win;
        // the coverage test above rules out such pairs.
        for (const FieldInfo &field : record_fields<Record>())
            if (field.name == name) found = &field;
        // A missing field is sorted out first, because the next test reads through the pointer.
        // For the row 61 1 byte_value_2 of EventRecord the report is: byte_value_2 is declared at
        // 62 (1 bytes), the table has 61 (1).
        if (found == nullptr)
            faults.push_back(name + " is not declared");
        else if (found->offset != offset || found->width != width)
            faults.push_back(name + " is declared at " + std::to_string(found->offset) + " (" +
                             std::to_string(found->width) + " bytes), the table has " +
                             std::to_string(offset) + " (" + std::to_string(width) + ")");
    }
    return faults;
}

// Rows need not be adjacent. In SystemConfig, reserved_1 ends at 1841 + 7 = 1848 and the next row
// is at 1850; the bytes between belong to fields without a row, and the coverage test sees to it
// that the declared fields leave no hole there. The same name may stand at different places in two
// records: gfiles_path is at 1000 in SystemConfig and at 0 in TelegardStatus.
// copy_same_named_fields pairs fields by these names, so a field renamed in one of the two is no
// longer carried over.
const TableCase tables[] = {
    {"SystemConfig", check<SystemConfig>, R"(
        0 920 reserved_area
        920 80 stuff_path
        1000 80 gfiles_path
        1080 80 afiles_path
        1160 80 menus_path
        1240 80 trap_path
        1320 80 msgs_path
        1400 80 tfiles_path
        1480 80 temp_path
        1560 80 swap_path
        1640 81 bbs_name
        1721 13 bbs_phone
        1734 31 sysop_name
        1777 21 sysop_password
        1798 21 newuser_password
        1819 21 shuttle_password
        1840 1 setting_8
        1841 7 reserved_1
        1850 2 setting_11
        1852 9 date_stamp_1
        1861 4 setting_12
        1865 378 access_conditions
        2295 1096 archivers
        3391 243 board_id_lines
        3641 11 com_name
        3660 4 flag_set_1
        3664 3 option_set_1
        3667 2 setting_72
        3671 4 flag_set_2
        3675 3 option_set_2
        3678 9 main_menu
        3687 13 file_name_1
        3700 13 file_name_2
        3713 9 bulletin_name
        3722 512 level_table_1
        4234 512 level_table_2
        4746 512 level_table_3
        5258 512 level_table_4
        5770 512 level_table_5
        6282 9 date_stamp_2
        6293 4 setting_77
        6297 2 setting_78
        6299 45 tail_block
        6344 2 setting_79
    )"},
    {"ArchiverEntry", check<ArchiverEntry>, R"(
        0 1 enabled
        1 4 extension
        5 26 list_command
        31 26 add_command
        57 26 extract_command
        83 26 test_command
        109 26 comment_command
    )"},
    {"ModemConfig", check<ModemConfig>, R"(
        0 2 rate_setting_1
        2 1 modem_setting_1
        3 81 init_command
        84 41 answer_command
        125 41 hangup_command
        166 41 offhook_command
        207 2 modem_setting_2
        209 2 rate_setting_2
        211 1 modem_setting_3
        212 2 no_carrier_code
        214 2 no_dialtone_code
        216 2 busy_code
        218 20 connect_codes
        238 10 rate_options
    )"},
    {"FidoNetConfig", check<FidoNetConfig>, R"(
        0 8 fido_address
        8 51 net_id_text
    )"},
    {"UserRecord", check<UserRecord>, R"(
        0 37 real_name
        37 37 user_name
        74 21 password
        95 13 phone
        108 9 personal_date
        117 9 first_date
        128 9 second_date
        139 31 text_value_1
        170 31 text_value_2
        201 11 text_value_3
        212 31 computer_type
        243 41 text_value_4
        284 41 text_value_5
        325 40 note
        365 1 byte_value_1
        366 1 byte_value_2
        367 1 byte_value_3
        376 3 option_flags
        379 4 letter_flags
        639 64 byte_flags
        703 13 number_flags
        716 20 byte_table
        736 1 letter_code
        737 4 long_value_1
        743 4 long_value_2
        749 4 long_value_3
        755 2 word_value_1
        757 2 word_value_2
        759 2 word_value_3
        761 2 word_value_4
        763 2 word_value_5
        765 2 word_value_6
        767 2 word_value_7
        769 2 word_value_8
        771 2 word_value_9
        773 1 byte_value_4
        774 1 screen_width
        775 1 screen_length
        776 1 byte_value_5
        777 1 byte_value_6
        778 1 byte_value_7
        779 1 byte_value_8
        780 20 colors
        800 1 byte_value_9
        801 1 byte_value_10
        802 4 long_value_4
        808 2 word_value_10
        810 5 byte_list
        815 1 byte_value_11
        816 1 byte_value_12
        817 2 word_value_11
        819 2 word_value_12
        821 2 word_value_13
        823 1 byte_value_13
        824 1 byte_value_14
        825 1 byte_value_15
        834 1 byte_value_16
        835 1 byte_value_17
        836 1 byte_value_18
        837 1 byte_value_19
        838 1 byte_value_20
        839 2 extra_flags
    )"},
    {"NameIndexEntry", check<NameIndexEntry>, R"(
        0 37 user_name
        37 2 user_number
    )"},
    {"StringTable", check<StringTable>, R"(
        0 81 ansi_logon_prompt
        81 81 logon_name_prompt
        162 81 new_user_hint
        243 81 logon_prompt
        324 1 logon_char
        325 81 sysop_around_text
        406 81 sysop_away_text
        487 81 chat_start_text
        568 81 chat_end_text
        649 81 please_wait_text
        730 81 pause_text
        811 81 message_start_text
        892 81 message_help_text
        973 81 newscan_begin_text
        1054 81 newscan_end_text
        1135 81 read_prompt
        1216 81 automessage_header
        1297 1 automessage_char
        1298 81 shell_text
        1379 81 shell_return_text
        1460 81 paging_text
        1541 81 paging_mark
        1622 81 guest_hint
        1703 81 name_not_found_text
        1784 81 bulletin_prompt
        1865 81 vote_thanks_text
        1946 81 list_files_header
        2027 81 new_files_header
        2108 81 mask_search_header
        2189 81 keyword_search_header
        2270 81 search_string_prompt
        2351 81 download_header
        2432 81 upload_header
        2513 81 archive_view_header
        2594 81 no_points_text
        2675 81 ratio_text
        2756 81 directory_pause_hint
        2837 81 all_files_hint
        2918 81 file_mask_prompt
        2999 81 batch_added_text
        3080 81 scanning_text
        3161 81 bracket_text
        3242 81 reserved_text
        3323 40 sysop_in_text
        3363 41 sysop_out_text
        3404 41 phone_prompt
        3445 40 password_prompt
        3485 81 anonymous_text
        3566 81 multitask_text
    )"},
    {"BoardRecord", check<BoardRecord>, R"(
        0 41 board_name
        41 9 board_file
        54 41 text_value_1
        95 21 text_value_2
        116 21 text_value_3
        137 21 text_value_4
        158 2 word_value_1
        160 1 byte_value_1
        161 1 byte_value_2
        182 2 option_flags
        184 4 long_value_1
        188 2 word_value_2
        190 51 net_id_text
        241 1 net_setting_1
        242 1 net_setting_2
        243 1 net_setting_3
        244 1 net_setting_4
        253 1 byte_value_3
    )"},
    {"FileAreaRecord", check<FileAreaRecord>, R"(
        0 41 area_name
        41 13 area_file
        54 41 area_path
        95 41 second_path
        136 2 word_value_1
        138 21 text_value_1
        159 1 byte_value_1
        160 1 byte_value_2
        161 2 word_value_2
        163 1 option_flags
        164 21 access_1
        185 21 access_2
        206 21 access_3
        227 4 long_value_1
        231 1 byte_value_3
    )"},
    {"FileDirEntry", check<FileDirEntry>, R"(
        79 2 entry_count
    )"},
    {"EventRecord", check<EventRecord>, R"(
        0 1 event_flag
        1 31 event_title
        32 1 event_kind
        33 21 event_file
        54 2 word_value_1
        56 2 event_time
        58 1 byte_value_1
        59 2 word_value_2
        61 1 event_days
        62 1 byte_value_2
        63 1 event_char
    )"},
    {"ZlogEntry", check<ZlogEntry>, R"(
        0 9 log_date
        9 10 word_table
        37 4 long_value_1
        41 4 long_value_2
    )"},
    {"LastCallerEntry", check<LastCallerEntry>, R"(
        0 2 caller_number
        2 37 caller_name
        39 2 word_value_1
        41 31 caller_place
    )"},
    {"GfilesEntry", check<GfilesEntry>, R"(
        0 41 entry_name
        41 13 entry_file
        54 9 entry_date
        63 2 entry_day
        65 21 text_value_1
        86 21 text_value_2
        107 1 option_flags
        108 4 long_value_1
        112 2 word_value_1
        114 4 byte_table
    )"},
    {"VerboseRecord", check<VerboseRecord>, R"(
        0 204 verbose_lines
    )"},
    {"VotingTopic", check<VotingTopic>, R"(
        0 80 question
        80 2 word_value_1
        82 430 choices
    )"},
    {"ShortMessage", check<ShortMessage>, R"(
        0 161 message_text
        161 2 word_value_1
    )"},
    {"MacroRecord", check<MacroRecord>, R"(
        0 964 macro_texts
    )"},
    {"ProtocolEntry", check<ProtocolEntry>, R"(
        0 81 first_text
        81 4 short_text
        85 81 second_text
    )"},
    {"LegacyProtocolEntry", check<LegacyProtocolEntry>, R"(
        0 256 first_text
        256 256 short_text
        512 256 second_text
    )"},
    {"TelegardStatus", check<TelegardStatus>, R"(
        0 80 gfiles_path
        80 80 afiles_path
        160 80 menus_path
        240 80 trap_path
        320 80 msgs_path
        400 80 tfiles_path
        480 80 temp_path
        560 81 bbs_name
        641 13 bbs_phone
        654 31 sysop_name
        695 1 setting_6
        697 21 sysop_password
        718 21 newuser_password
        739 21 shuttle_password
        770 2 setting_11
        772 9 date_stamp_1
        781 4 setting_12
        2714 11 com_name
        2763 4 flag_set_1
        2767 3 option_set_1
        2770 2 setting_72
        2774 4 flag_set_2
        2778 3 option_set_2
        2781 9 main_menu
        2790 13 file_name_1
        2803 13 file_name_2
        2816 9 bulletin_name
        2840 512 level_table_1
        3352 512 level_table_2
        3864 512 level_table_3
        4376 512 level_table_4
        4888 512 level_table_5
        5400 9 date_stamp_2
        5411 4 setting_77
        5415 2 setting_78
        5417 45 tail_block
        5462 2 setting_79
        5467 80 swap_path
    )"},
    {"TelegardModem", check<TelegardModem>, R"(
        0 2 rate_setting_1
        2 1 modem_setting_1
        3 81 init_command
        84 41 answer_command
        125 41 hangup_command
        166 41 offhook_command
        207 2 modem_setting_2
        209 2 rate_setting_2
        211 1 modem_setting_3
        218 20 connect_codes
    )"},
    {"TelegardEvent", check<TelegardEvent>, R"(
        0 1 event_flag
        1 31 event_title
        32 1 event_kind
        33 21 event_file
        54 2 word_value_1
        56 2 event_time
        58 1 byte_value_1
        59 2 word_value_2
        61 1 event_days
        62 1 byte_value_2
    )"},
    {"NodeRecord", check<NodeRecord>, "0 1 node_character"},
};

// Joins the two descriptions of each layout. A deliberate change of a record has to be made in its
// declaration and in its table, or this test names the field that differs.
TEST(RecordLayout, DeclarationsMatchTheFieldTables) {
    for (const TableCase &c : tables) {
        // The vector returned by check lives until the loop over it ends. ADD_FAILURE does not
        // stop the test, so one run lists every row that disagrees, in all the records, each with
        // the name of its record.
        for (const std::string &fault : c.check(c.table))
            ADD_FAILURE() << c.record << ": " << fault;
    }
}

// A declaration that drifts from its table is caught: a table row off by one byte.
TEST(RecordLayout, AFieldOffByOneIsReported) {
    // The correct row comes first as the control. Zero faults alone would prove little, since a
    // table that could not be read gives zero as well; the next three rows show that rows are read
    // and compared.
    EXPECT_EQ(check<EventRecord>("62 1 byte_value_2").size(), 0u);
    // The offset is one too low while the width is right.
    EXPECT_EQ(check<EventRecord>("61 1 byte_value_2").size(), 1u);
    // The offset is right and only the width differs, so this fails if check compares offsets
    // alone.
    EXPECT_EQ(check<EventRecord>("62 2 byte_value_2").size(), 1u);
    // Offset and width are those of a real field, but the lookup goes by name, so the row counts
    // as not declared.
    EXPECT_EQ(check<EventRecord>("62 1 no_such_field").size(), 1u);
}

} // namespace
