// The values that travel in memory from one writer to the next: the SysOp name into the string
// table, the board's name and phone into the FidoNet record and from there into the message
// base list; and the texts that the writers cut to their fields.
#include <gtest/gtest.h>

#include <string>

#include "datafiles/board_record.h"
#include "datafiles/fidonet_config.h"
#include "datafiles/field_types.h"
#include "datafiles/initial_passwords.h"
#include "datafiles/string_table.h"
#include "datafiles/system_config.h"
#include "datafiles/user_record.h"
#include "installation_test_support.h"

using namespace torva::datafiles;

namespace {

// A counted text of the file at `offset`.
std::string text_at(const std::string &file, std::size_t offset) {
    if (offset >= file.size()) return "<past the end>";
    const auto length = static_cast<unsigned char>(file[offset]);
    return file.substr(offset + 1, length);
}

class CarriedValues : public torva::testing::HomeDirectory {
protected:
    void SetUp() override { write_stuff_dat(InstallationPaths{}); }
};

TEST_F(CarriedValues, ChangedSysOpNameReachesTheStringTable) {
    const std::string name = "Alexandra Bartholomew-Quincey"; // 29
    const std::string name_30 = name + "Z";
    ASSERT_EQ(name_30.size(), 30u);
    system_config().sysop_name = name_30;

    write_string_table();

    const std::string file = this->file("STRING.DAT");
    ASSERT_EQ(file.size(), 3647u);
    const std::string shell = text_at(file, 1298);
    const std::string paging = text_at(file, 1460);
    EXPECT_EQ(shell.size(), 71u);
    EXPECT_EQ(paging.size(), 66u);
    EXPECT_EQ(shell, "\3\5>> " + name_30 + " has shelled to DOS, please wait ...");
    EXPECT_EQ(paging, std::string("\3\0Paging ", 9) + name_30 + " for chat, please wait.....");
}

// The identification text is bbs_name, " (", bbs_phone and ")", cut to 50 characters, and
// the message base keeps the same 50 characters.
TEST_F(CarriedValues, ChangedBoardNameIsCutInTheIdentificationText) {
    struct Case {
        std::string bbs_name;
        std::string net_id_text;
    };
    const std::string name_36(36, 'N');
    const std::string name_48(48, 'W');
    const Case cases[] = {
        {name_36, name_36 + " (000-000-0000"}, // 50: only the closing bracket is lost
        {name_48, name_48 + " ("},             // no room left for the phone number
        {std::string(60, 'L'), std::string(50, 'L')},
        {"Short", "Short (000-000-0000)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bbs_name);
        system_config().bbs_name = c.bbs_name;
        write_fidonet_dat();
        write_board_list();
        EXPECT_EQ(fidonet_config().net_id_text.str(), c.net_id_text);
        EXPECT_EQ(text_at(file("FIDONET.DAT"), 8), c.net_id_text);
        EXPECT_EQ(text_at(file("BOARDS.DAT"), 190), c.net_id_text);
    }
}

// The message base copies the FidoNet record in memory, its settings included.
TEST_F(CarriedValues, BoardListCopiesTheFidoNetRecordInMemory) {
    write_fidonet_dat();
    fidonet_config().net_setting_1 = 7;
    fidonet_config().net_setting_4 = 200;
    fidonet_config().net_setting_5 = 99; // not carried
    fidonet_config().net_id_text = "Changed after FIDONET.DAT was written";
    write_board_list();
    const std::string boards = file("BOARDS.DAT");
    ASSERT_EQ(boards.size(), 256u);
    EXPECT_EQ(text_at(boards, 190), "Changed after FIDONET.DAT was written");
    EXPECT_EQ(static_cast<unsigned char>(boards[241]), 7);
    EXPECT_EQ(static_cast<unsigned char>(boards[242]), 3);
    EXPECT_EQ(static_cast<unsigned char>(boards[244]), 200);
    EXPECT_EQ(boards[245], 0);
}

TEST_F(CarriedValues, RecreatedSystemRecordForgetsEarlierChanges) {
    system_config().sysop_name = "Someone Else";
    system_config().bbs_name = "Another Board";
    write_stuff_dat(InstallationPaths{});
    EXPECT_EQ(system_config().sysop_name.str(), "System Operator");
    EXPECT_EQ(text_at(file("STUFF.DAT"), 1640), "Torva BBS");
}

// The passwords of the build settings reach both STUFF.DAT and the SysOp account.
TEST_F(CarriedValues, InitialPasswordsReachSystemRecordAndSysOpAccount) {
    const std::string sysop(initial_sysop_password().substr(0, 20));
    const std::string shuttle(initial_shuttle_password().substr(0, 20));
    EXPECT_FALSE(sysop.empty());
    write_user_list();
    const std::string stuff = file("STUFF.DAT");
    const std::string users = file("USER.LST");
    EXPECT_EQ(text_at(stuff, 1777), sysop);
    EXPECT_EQ(text_at(stuff, 1798), "");
    EXPECT_EQ(text_at(stuff, 1819), shuttle);
    EXPECT_EQ(text_at(users, 74), sysop);
    EXPECT_EQ(text_at(users, 893 + 74), sysop);
}

TEST(NewSystemConfig, PathsAreCutTo79Characters) {
    InstallationPaths paths;
    paths.stuff = "C:\\" + std::string(90, 'S');
    paths.gfiles = std::string(79, 'G');
    paths.swap = "C:\\SWAP\\";
    const SystemConfig c = new_system_config(paths, "06/15/91");
    EXPECT_EQ(c.stuff_path.str(), paths.stuff.substr(0, 79));
    EXPECT_EQ(c.gfiles_path.str(), paths.gfiles);
    EXPECT_EQ(c.afiles_path.str(), "");
    EXPECT_EQ(c.swap_path.str(), "C:\\SWAP\\");
    const auto bytes = bytes_of(c);
    for (std::size_t i = 0; i < 920; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

// The boundaries of the level tables, where a wrong comparison would show.
TEST(NewSystemConfig, LevelTableBoundaries) {
    const SystemConfig c = new_system_config(InstallationPaths{}, "06/15/91");
    struct Boundary {
        const LevelTable &table;
        int level;
        int value;
    };
    const Boundary boundaries[] = {
        {c.level_table_1, 0, 1},     {c.level_table_1, 9, 1},      {c.level_table_1, 10, 10},
        {c.level_table_1, 99, 120},  {c.level_table_1, 100, 130},  {c.level_table_1, 199, 130},
        {c.level_table_1, 200, 150}, {c.level_table_1, 239, 150},  {c.level_table_1, 249, 200},
        {c.level_table_1, 250, 250}, {c.level_table_1, 251, 6000}, {c.level_table_1, 255, 6000},
        {c.level_table_2, 19, 1},    {c.level_table_2, 20, 3},     {c.level_table_2, 49, 5},
        {c.level_table_2, 50, 10},   {c.level_table_2, 255, 20},   {c.level_table_3, 59, 3},
        {c.level_table_3, 60, 5},    {c.level_table_4, 19, 2},     {c.level_table_4, 20, 5},
        {c.level_table_4, 255, 10},  {c.level_table_5, 0, 100},    {c.level_table_5, 255, 100},
    };
    for (const Boundary &b : boundaries)
        EXPECT_EQ(b.table[static_cast<std::size_t>(b.level)].get(), b.value) << b.level;
}

TEST(NewSysopRecord, TakesEachDateAsGiven) {
    // Two calls of the clock can straddle midnight; each date goes where it was taken for.
    const UserRecord u = new_sysop_record("06/15/91", "06/16/91");
    EXPECT_EQ(u.first_date.str(), "06/15/91");
    EXPECT_EQ(u.second_date.str(), "06/16/91");
}

} // namespace
