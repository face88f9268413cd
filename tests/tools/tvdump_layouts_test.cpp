// The registry's choice of layout by file name and size, and tvdump --json of every Telegard and
// older layout: every field of every record, checked by name against tables written out here.
#include <gtest/gtest.h>

#include <random>

#include "datafiles/layout_registry.h"
#include "support/temp_drive.h"
#include "tools/tvdump_tables.h"

namespace torva::testing {
namespace {

namespace df = torva::datafiles;

// A name may have one layout or two. With two, the size must be a whole number of records of one
// of them; with one, that layout is taken whatever the size. Case and leading folders, DOS or
// host, do not matter.
TEST(choose_layout, ByNameThenSize) {
    struct Case {
        std::string name;
        std::uint64_t size;
        const char *layout; // null: none fits
        std::size_t tried;
    };
    // EVENTS.DAT shows the choice by size: 189 bytes are 3 records of 63 but no multiple of 64,
    // 192 are 3 of 64 but no multiple of 63, and 130 divide by neither, so no layout fits. An
    // empty file fits both and goes to EventRecord.
    const Case cases[] = {
        {"STATUS.DAT", 5666, "TelegardStatus", 2},
        {"status.dat", 6349, "SystemConfig", 2},
        {"STATUS.DAT", 7000, nullptr, 2},
        {"C:\\BBS\\STUFF.DAT", 6349, "SystemConfig", 1},
        {"/srv/bbs/stuff.dat", 6000, "SystemConfig", 1}, // the one layout of the name: shown
        {"EVENTS.DAT", 3 * 63, "TelegardEvent", 2},
        {"EVENTS.DAT", 3 * 64, "EventRecord", 2},
        {"EVENTS.DAT", 0, "EventRecord", 2},
        {"EVENTS.DAT", 2 * 64 + 2, nullptr, 2},
        {"POLIST.DAT", 2 * 768, "LegacyProtocolEntry", 2},
        {"POLIST.DAT", 2 * 166, "ProtocolEntry", 2},
        {"MODEM.DAT", 242, "TelegardModem", 2},
        {"MODEM.DAT", 252, "ModemConfig", 2},
        {"GFILES/modem12.dat", 252, "ModemConfig", 1},
        {"SYSOP.DIR", 146, "FileDirEntry", 1},
        {"USER.LST", 4 * 893 + 11, "UserRecord", 1},
        {"nodes.dat", 4, "NodeRecord", 1},
        {"README.TXT", 100, nullptr, 0},
    };
    for (const Case &c : cases) {
        const df::LayoutChoice choice = df::choose_layout(c.name, c.size);
        // A null layout is compared as "none", so a case in which nothing fits runs through the
        // same line and is never dereferenced.
        EXPECT_EQ(choice.layout ? choice.layout->name : "none", c.layout ? c.layout : "none")
            << c.name << " " << c.size;
        // tried counts the layouts known for the name, whether or not one fitted: 2 for a
        // STATUS.DAT of 7000 bytes, 0 for an unknown name.
        EXPECT_EQ(choice.tried.size(), c.tried) << c.name;
    }
}

// Each field of every registered layout lies right after the one before it, and a nested
// record or an array is as wide as its parts.
TEST(file_layouts, FieldsCoverEachRecordExactly) {
    std::vector<const df::Layout *> all;
    for (const df::Layout &layout : df::file_layouts())
        all.push_back(&layout);
    // begin() and end() come from two calls, so nested_layouts() has to give the same container
    // each time.
    all.insert(all.end(), df::nested_layouts().begin(), df::nested_layouts().end());
    EXPECT_EQ(df::nested_layouts().size(), 3u); // archiver rows, the log entry, voting choices
    for (const df::Layout *each : all) {
        const df::Layout &layout = *each;
        // The offset at which the next field has to start. For the node record it goes 0, 1, 2,
        // and the last value must be the record size.
        std::size_t next = 0;
        for (const df::LayoutField &field : layout.fields) {
            EXPECT_EQ(field.offset, next) << layout.name << "." << field.name;
            const df::FieldShape &s = field.shape;
            EXPECT_EQ(s.width, field.width) << field.name;
            // As an example, the three Str[80] of board_id_lines take 3 * 81 = 243 bytes, from
            // 2464 to 2707.
            if (s.kind == df::FieldKind::array) {
                EXPECT_EQ(s.count * s.element->width, field.width) << field.name;
            }
            if (s.kind == df::FieldKind::record) {
                EXPECT_EQ(s.record->record_size, field.width) << field.name;
            }
            // Taken from the field's own offset and not added up, so one wrong offset is reported
            // where it occurs and does not spoil all the fields after it.
            next = field.offset + field.width;
        }
        // A field missing at the end of a record shows only here, as no later offset would jump.
        EXPECT_EQ(next, layout.record_size) << layout.name;
    }
}

// clang-format off
const Table telegard_status = {
    {0, "gfiles_path", "Str[79]"},
    {80, "afiles_path", "Str[79]"},
    {160, "menus_path", "Str[79]"},
    {240, "trap_path", "Str[79]"},
    {320, "msgs_path", "Str[79]"},
    {400, "tfiles_path", "Str[79]"},
    {480, "temp_path", "Str[79]"},
    {560, "bbs_name", "Str[80]"},
    {641, "bbs_phone", "Str[12]"},
    {654, "sysop_name", "Str[30]"},
    {685, "setting_1", "Int16", 5},
    {695, "setting_6", "Byte"},
    {696, "unread_696", "bytes 1"},
    {697, "sysop_password", "Str[20]"},
    {718, "newuser_password", "Str[20]"},
    {739, "shuttle_password", "Str[20]"},
    {760, "unread_760", "bytes 8"},
    {768, "setting_9", "Byte", 2},
    {770, "setting_11", "Int16"},
    {772, "date_stamp_1", "Str[8]"},
    {781, "setting_12", "Int32"},
    {785, "unread_785", "bytes 20"},
    {805, "access_conditions", "Str[20]*18"},
    {1183, "unread_1183", "bytes 100"},
    {1283, "setting_13", "Byte", 12},
    {1295, "setting_25", "Int16", 2},
    {1299, "setting_27", "Byte", 4},
    {1303, "unread_1303", "bytes 18"},
    {1321, "setting_31", "Byte", 6},
    {1327, "unread_1327", "bytes 1"},
    {1328, "setting_38", "Byte", 12},
    {1340, "setting_50", "Int16", 4},
    {1348, "setting_54", "Byte", 4},
    {1352, "unread_1352", "bytes 16"},
    {1368, "archivers", "ArchiverEntry*8"},
    {2464, "board_id_lines", "Str[80]*3"},
    {2707, "setting_59", "Byte", 7},
    {2714, "com_name", "Str[10]"},
    {2725, "setting_66", "Int16", 2},
    {2729, "setting_68", "Byte", 2},
    {2731, "unread_2731", "bytes 30"},
    {2761, "setting_70", "Byte", 2},
    {2763, "flag_set_1", "Set(65..90)"},
    {2767, "option_set_1", "Set(0..23)"},
    {2770, "setting_72", "Int16"},
    {2772, "setting_73", "Byte", 2},
    {2774, "flag_set_2", "Set(65..90)"},
    {2778, "option_set_2", "Set(0..23)"},
    {2781, "main_menu", "Str[8]"},
    {2790, "file_name_1", "Str[12]"},
    {2803, "file_name_2", "Str[12]"},
    {2816, "bulletin_name", "Str[8]"},
    {2825, "unread_2825", "bytes 15"},
    {2840, "level_table_1", "Int16*256", 5},
    {5400, "date_stamp_2", "Str[8]"},
    {5409, "setting_75", "Byte", 2},
    {5411, "setting_77", "Int32"},
    {5415, "setting_78", "Int16"},
    {5417, "tail_block", "ZlogEntry"},
    {5462, "setting_79", "Int16"},
    {5464, "setting_80", "Byte", 3},
    {5467, "swap_path", "Str[79]"},
    {5547, "unread_5547", "bytes 119"},
};

// A row is offset, name and type, with a fourth number for a run of like fields: setting_1 with 5
// in the status table is followed by setting_6. The last row here is four bytes from 238, which
// end at the record's 242. A Str[n] takes n + 1 bytes, its length byte included.
const Table telegard_modem = {
    {0, "rate_setting_1", "Word16"},    {2, "modem_setting_1", "Byte"},
    {3, "init_command", "Str[80]"},     {84, "answer_command", "Str[40]"},
    {125, "hangup_command", "Str[40]"}, {166, "offhook_command", "Str[40]"},
    {207, "modem_setting_2", "Int16"},  {209, "rate_setting_2", "Word16"},
    {211, "modem_setting_3", "Byte"},   {212, "no_carrier_code", "Int16"},
    {214, "no_dialtone_code", "Int16"}, {216, "busy_code", "Int16"},
    {218, "connect_codes", "Int16*5*2"}, {238, "modem_setting_4", "Byte", 4},
};

// The last byte is at 62, which makes 63 bytes to the record, one less than EventRecord has; that
// difference is what tells the two kinds of EVENTS.DAT apart.
const Table telegard_event = {
    {0, "event_flag", "Byte"},    {1, "event_title", "Str[30]"},  {32, "event_kind", "Char"},
    {33, "event_file", "Str[20]"}, {54, "word_value_1", "Int16"}, {56, "event_time", "Int16"},
    {58, "byte_value_1", "Byte"}, {59, "word_value_2", "Int16"},  {61, "event_days", "Set(0..7)"},
    {62, "byte_value_2", "Byte"},
};

// Three texts of 255 characters, each with its length byte: 3 * 256 = 768 bytes.
const Table legacy_protocol = {
    {0, "first_text", "Str[255]"},
    {256, "short_text", "Str[255]"},
    {512, "second_text", "Str[255]"},
};

const Table node_record = {{0, "node_character", "Char"}, {1, "byte_value_1", "Byte"}};

// clang-format on

class TelegardAndOlderFiles : public ::testing::Test {
protected:
    // The status table names ArchiverEntry and ZlogEntry as types, so the nested tables are
    // registered before check() compares any record.
    void SetUp() override { register_nested_tables(); }

    // Random records (texts with length bytes above their capacity among them), dumped.
    void check(const std::string &name, std::size_t record_size, std::size_t records,
               const Table &table) {
        // An ASSERT that fails below leaves only this call of check(), so the layouts after it are
        // still tested; the trace says which file it was.
        SCOPED_TRACE(name);
        std::string file = random_bytes(record_size * records);
        TempDrive::write(drive.home() / name, file);
        // Every field is compared with the file's bytes, passwords such as sysop_password among
        // them, hence --show-secrets.
        const ProgramResult result = run_program(TORVA_TVDUMP, {"--json", "--show-secrets", name});
        ASSERT_EQ(result.exit_code, 0) << result.err;
        expect_records(json_lines(result.out), file, record_size, table);
    }
    std::string random_bytes(std::size_t count) {
        std::string out(count, '\0');
        for (char &c : out)
            c = static_cast<char>(engine() & 0xFF);
        return out;
    }

    TempDrive drive;
    // The fixed seed gives the same bytes in every run, so a failure can be repeated. The calls of
    // check() draw from the one engine in turn, so their order decides which bytes a file gets.
    std::mt19937 engine{1213};
};

TEST_F(TelegardAndOlderFiles, EveryFieldOfEveryRecordByName) {
    // Sizes and counts have to lead choose_layout to the older layout. Three events are 189 bytes,
    // which only the 63-byte record divides; 64 of them would be 4032 bytes and fit the 64-byte
    // record as well.
    check("STATUS.DAT", 5666, 1, telegard_status);
    check("MODEM.DAT", 242, 1, telegard_modem);
    check("EVENTS.DAT", 63, 3, telegard_event);
    check("POLIST.DAT", 768, 2, legacy_protocol);
    check("NODES.DAT", 2, 3, node_record);
}

} // namespace
} // namespace torva::testing
