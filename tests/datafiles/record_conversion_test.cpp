// The typed record layer on a real file: records changed where they stand, records of one
// layout into another, and the one replacement that both go through.
#include "datafiles/record_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "datafiles/event_record.h"
#include "datafiles/file_replacement.h"
#include "datafiles/telegard_event.h"
#include "datafiles/telegard_status.h"
#include "support/temp_drive.h"

namespace {
using namespace torva::datafiles;
using torva::testing::TempDrive;

// A text field of another capacity comes over as a text cut to its new field: a damaged length
// byte does not travel, nor do the bytes behind the text. Other fields come over byte for byte,
// and fields the source lacks keep their values.
TEST(copy_same_named_fields, TextsAsTextsTheRestByteForByte) {
    auto telegard = zeroed<TelegardEvent>();
    std::memset(&telegard, 0xAB, sizeof telegard);
    telegard.event_title.length = 200; // damaged: above the capacity of 30
    telegard.event_file = "NIGHT.BAT";
    telegard.event_file.chars[15] = 'x'; // behind the text
    telegard.event_time = 241;
    auto event = zeroed<EventRecord>();
    event.event_char = '1';
    copy_same_named_fields(telegard, event);
    EXPECT_EQ(event.event_title.length, 30);
    EXPECT_EQ(event.event_title.str(), std::string(30, '\xAB'));
    EXPECT_EQ(event.event_file.str(), "NIGHT.BAT");
    EXPECT_EQ(event.event_file.chars[15], '\0');
    EXPECT_EQ(event.event_time, 241);
    EXPECT_EQ(event.event_flag, 0xAB);
    EXPECT_EQ(event.event_days.bytes[0], 0xAB);
    EXPECT_EQ(event.event_char, '1');

    // Telegard's swap path, its last field, arrives after temp_path; what Telegard lacks
    // stays zero.
    auto status = zeroed<TelegardStatus>();
    std::memset(&status, 0x5A, sizeof status);
    status.swap_path = "C:\\SWAP\\";
    auto config = zeroed<SystemConfig>();
    copy_same_named_fields(status, config);
    EXPECT_EQ(config.swap_path.str(), "C:\\SWAP\\");
    EXPECT_EQ(config.stuff_path.length, 0);
    EXPECT_EQ(config.setting_37, 0);
    EXPECT_EQ(config.level_table_5, status.level_table_5);
}

class RecordConversion : public ::testing::Test {
protected:
    TempDrive drive;
    std::filesystem::path at(const char *name) const { return drive.home() / name; }
};

TEST_F(RecordConversion, UpdateInPlaceKeepsATrailingPartialRecord) {
    std::string bytes;
    for (int k = 0; k < 3; ++k)
        bytes += std::string(sizeof(EventRecord), static_cast<char>('a' + k));
    TempDrive::write(at("EVENTS.DAT"), bytes + "tail!");
    update_in_place<EventRecord>("EVENTS.DAT", [](EventRecord &event) { event.event_char = '#'; });
    const std::string after = TempDrive::read(at("EVENTS.DAT"));
    ASSERT_EQ(after.size(), bytes.size() + 5);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(after[k * 64 + 63], '#');
        EXPECT_EQ(after.substr(k * 64, 63), bytes.substr(k * 64, 63));
    }
    EXPECT_EQ(after.substr(3 * 64), "tail!");
    EXPECT_FALSE(std::filesystem::exists(at("EVENTS.$$$")));
}

TEST_F(RecordConversion, ConvertFileDropsATrailingPartialRecord) {
    // Enough records for several blocks, so that block boundaries are crossed.
    constexpr std::size_t count = 10000;
    std::string bytes(count * sizeof(TelegardEvent), '\0');
    for (std::size_t k = 0; k < count; ++k)
        bytes[k * sizeof(TelegardEvent)] = static_cast<char>(k % 251);
    TempDrive::write(at("EVENTS.DAT"), bytes + "partial");
    convert_file<TelegardEvent, EventRecord>("EVENTS.DAT", "EVENTS.TMP",
                                             [](const TelegardEvent &old) {
                                                 auto event = zeroed<EventRecord>();
                                                 event.event_flag = old.event_flag;
                                                 event.event_char = '1';
                                                 return event;
                                             });
    const std::string after = TempDrive::read(at("EVENTS.DAT"));
    ASSERT_EQ(after.size(), count * sizeof(EventRecord));
    for (std::size_t k = 0; k < count; ++k) {
        ASSERT_EQ(after[k * 64], static_cast<char>(k % 251)) << k;
        ASSERT_EQ(after[k * 64 + 63], '1') << k;
    }
    EXPECT_FALSE(std::filesystem::exists(at("EVENTS.TMP")));
}

TEST_F(RecordConversion, AReplacementNotCommittedLeavesTheDataFile) {
    TempDrive::write(at("STRING.DAT"), "old");
    {
        FileReplacement work("STRING.DAT", "STRING.$$$", FileReplacement::Report::work_file);
        work.write("new bytes", 9);
        EXPECT_TRUE(std::filesystem::exists(at("STRING.$$$")));
    }
    EXPECT_EQ(TempDrive::read(at("STRING.DAT")), "old");
    EXPECT_FALSE(std::filesystem::exists(at("STRING.$$$")));

    FileReplacement work("STRING.DAT", "STRING.$$$", FileReplacement::Report::work_file);
    work.write("new bytes", 9);
    work.commit();
    EXPECT_EQ(TempDrive::read(at("STRING.DAT")), "new bytes");
    EXPECT_FALSE(std::filesystem::exists(at("STRING.$$$")));
}

using RecordConversionDeathTest = RecordConversion;

TEST_F(RecordConversionDeathTest, AnEmptyFileIsAReadPastItsEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDrive::write(at("USER.LST"), "");
    EXPECT_EXIT(update_in_place<EventRecord>("USER.LST", [](EventRecord &) {}),
                ::testing::ExitedWithCode(100), "cannot read C:\\\\BBS\\\\USER.LST");
}

// USER.LST and USER.DAT have one work file: while the one is being replaced, the other is
// refused, and the first one's work file stays as it is written.
TEST_F(RecordConversionDeathTest, TwoReplacementsUnderOneWorkNameAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDrive::write(at("USER.LST"), "old list");
    TempDrive::write(at("USER.DAT"), "old data");
    EXPECT_EXIT(
        {
            FileReplacement list("USER.LST", torva::platform::work_path("USER.LST"),
                                 FileReplacement::Report::work_file);
            list.write("new list", 8);
            FileReplacement data("user.dat", torva::platform::work_path("user.dat"),
                                 FileReplacement::Report::work_file);
            data.write("new data", 8);
            data.commit();
            list.commit();
        },
        ::testing::ExitedWithCode(5), R"(cannot create C:\\BBS\\USER\.\$\$\$)");
    EXPECT_EQ(TempDrive::read(at("USER.LST")), "old list");
    EXPECT_EQ(TempDrive::read(at("USER.DAT")), "old data");
    EXPECT_FALSE(std::filesystem::exists(at("USER.$$$")));
}

} // namespace
