#include "datafiles/record_file.h"

#include <gtest/gtest.h>
#include <random>

#include "support/temp_drive.h"

using torva::datafiles::RecordFile;
using torva::testing::TempDrive;

TEST(RecordFile, CountIgnoresAShortTail) {
    TempDrive drive;
    TempDrive::write(drive.home() / "TWO.DAT", std::string(2 * 39 + 3, 'x'));
    auto file = RecordFile::open("two.dat", 39);
    EXPECT_EQ(file.count(), 2u);
    file.close();

    // Counts beyond a 16-bit number.
    TempDrive::write(drive.home() / "MANY.DAT", std::string(40000 * 2, '\0'));
    auto many = RecordFile::open("MANY.DAT", 2);
    EXPECT_EQ(many.count(), 40000u);
    many.close();
}

TEST(RecordFile, MatchesAPlainModelUnderMixedReadsWritesAndSeeks) {
    // Records read, changed and written back in place, with seeks anywhere: the buffers must
    // never show a stale record nor lose a written one.
    TempDrive drive;
    constexpr std::size_t size = 893;
    std::mt19937 random(1234);
    std::vector<std::uint8_t> model(size * 150);
    for (auto &b : model)
        b = static_cast<std::uint8_t>(random());
    TempDrive::write(drive.home() / "USER.LST", std::string(model.begin(), model.end()));

    auto file = RecordFile::open("user.lst", size);
    std::uint64_t position = 0;
    std::vector<std::uint8_t> record(size);
    for (int step = 0; step < 3000; ++step) {
        const std::uint64_t records = model.size() / size;
        switch (random() % 4) {
        case 0: // seek
            position = random() % (records + 1);
            file.seek(position);
            break;
        case 1: // read next
            if (position < records) {
                file.read_next(record.data());
                ASSERT_TRUE(std::equal(record.begin(), record.end(),
                                       model.begin() + static_cast<long>(position * size)))
                    << "step " << step;
                ++position;
            }
            break;
        default: // write next, sometimes growing the file
            for (auto &b : record)
                b = static_cast<std::uint8_t>(random());
            file.write_next(record.data());
            if (position == records) model.resize(model.size() + size);
            std::copy(record.begin(), record.end(),
                      model.begin() + static_cast<long>(position * size));
            ++position;
            break;
        }
        ASSERT_EQ(file.position(), position);
        if (step % 500 == 0) {
            ASSERT_EQ(file.count(), model.size() / size);
        }
    }
    file.close();
    const std::string on_disk = TempDrive::read(drive.home() / "USER.LST");
    EXPECT_EQ(on_disk, std::string(model.begin(), model.end()));
}

TEST(RecordFile, CreateTruncatesAndWritesInOrder) {
    TempDrive drive;
    TempDrive::write(drive.home() / "NAMES.LST", std::string(500, '\xFF'));
    auto file = RecordFile::create("names.lst", 3);
    file.write_next("abc");
    file.seek(0);
    file.write_next("xyz");
    file.write_next("def");
    file.close();
    EXPECT_EQ(TempDrive::read(drive.home() / "NAMES.LST"), "xyzdef");
}

using RecordFileDeathTest = ::testing::Test;

TEST(RecordFileDeathTest, FailuresEndTheProgramWithTheirCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDrive drive;
    TempDrive::write(drive.home() / "SHORT.DAT", std::string(15, 'x'));
    EXPECT_EXIT(RecordFile::open("missing.dat", 10), ::testing::ExitedWithCode(2),
                "cannot open C:\\\\BBS\\\\MISSING.DAT: file not found");
    EXPECT_EXIT(
        {
            auto file = RecordFile::open("short.dat", 10);
            char record[10];
            file.read_next(record);
            file.read_next(record); // the 5-byte tail is not a record
        },
        ::testing::ExitedWithCode(100),
        "cannot read C:\\\\BBS\\\\SHORT.DAT: read past end of file");
    EXPECT_EXIT(RecordFile::create("NOPE\\X.DAT", 10), ::testing::ExitedWithCode(3),
                "cannot create C:\\\\BBS\\\\NOPE\\\\X.DAT: path not found");
    EXPECT_EXIT(
        {
            auto file = RecordFile::open("short.dat", 10);
            file.seek(5);
        },
        ::testing::ExitedWithCode(100), "cannot seek in");
    EXPECT_EXIT(torva::datafiles::rename_file("short.dat", "short.dat"),
                ::testing::ExitedWithCode(5), "cannot rename");
}
