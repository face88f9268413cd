/*
 * Checks RecordFile, which reads and writes records of a fixed size at a current position, against
 * real files on a temporary drive. A long random run is mirrored in a plain byte vector, and the
 * bytes on disk are compared once close() has been called. Failures end the program, so they run
 * in child processes that are judged by exit code and message.
 */
#include "datafiles/record_file.h"

#include <gtest/gtest.h>
#include <random>

#include "support/temp_drive.h"

using torva::datafiles::RawRecord;
using torva::datafiles::RecordFile;
using torva::testing::TempDrive;

TEST(RecordFile, CountIgnoresAShortTail) {
    TempDrive drive;
    TempDrive::write(drive.home() / "TWO.DAT", std::string(2 * 39 + 3, 'x'));
    auto file = RecordFile<RawRecord<39>>::open("two.dat");
    EXPECT_EQ(file.count(), 2u);
    EXPECT_EQ(file.trailing_bytes(), 3u);
    file.close();

    // Counts beyond a 16-bit number.
    TempDrive::write(drive.home() / "MANY.DAT", std::string(40000 * 2, '\0'));
    auto many = RecordFile<RawRecord<2>>::open("MANY.DAT");
    EXPECT_EQ(many.count(), 40000u);
    many.close();
}

TEST(RecordFile, MatchesAPlainModelUnderMixedReadsWritesAndSeeks) {
    // Records read, changed and written back in place, with seeks anywhere: the buffers must
    // never show a stale record nor lose a written one.
    TempDrive drive;
    // 133,950 bytes in all; the odd size keeps most record edges off the power-of-two offsets
    // where a buffer would usually end.
    constexpr std::size_t size = 893;
    // The fixed seed repeats the same steps in every run, so a reported step number can be
    // reproduced.
    std::mt19937 random(1234);
    std::vector<std::uint8_t> model(size * 150);
    for (auto &b : model)
        b = static_cast<std::uint8_t>(random());
    TempDrive::write(drive.home() / "USER.LST", std::string(model.begin(), model.end()));

    auto file = RecordFile<RawRecord<size>>::open("user.lst");
    std::uint64_t position = 0;
    RawRecord<size> record;
    for (int step = 0; step < 3000; ++step) {
        const std::uint64_t records = model.size() / size;
        switch (random() % 4) {
        case 0: // seek
            // The position may equal the record count, the end of the file, where a write appends.
            position = random() % (records + 1);
            file.seek(position);
            break;
        case 1: // read next
            // Reading at the end would end the program, so that step does nothing.
            if (position < records) {
                record = file.read_next();
                ASSERT_TRUE(std::equal(record.begin(), record.end(),
                                       model.begin() + static_cast<long>(position * size)))
                    << "step " << step;
                ++position;
            }
            break;
        default: // write next, sometimes growing the file
            for (auto &b : record)
                b = static_cast<std::uint8_t>(random());
            file.write_next(record);
            // The model must grow before the copy, which would otherwise run past the end of the
            // vector.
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
    // Closing comes before the comparison because written records may still be in the buffers.
    file.close();
    const std::string on_disk = TempDrive::read(drive.home() / "USER.LST");
    EXPECT_EQ(on_disk, std::string(model.begin(), model.end()));
}

TEST(RecordFile, CreateTruncatesAndWritesInOrder) {
    TempDrive drive;
    TempDrive::write(drive.home() / "NAMES.LST", std::string(500, '\xFF'));
    auto file = RecordFile<RawRecord<3>>::create("names.lst");
    file.write_next({'a', 'b', 'c'});
    // Going back to 0 replaces abc by xyz; the next record is then appended, and nothing of the
    // 500 older bytes remains.
    file.seek(0);
    file.write_next({'x', 'y', 'z'});
    file.write_next({'d', 'e', 'f'});
    file.close();
    EXPECT_EQ(TempDrive::read(drive.home() / "NAMES.LST"), "xyzdef");
}

using RecordFileDeathTest = ::testing::Test;

TEST(RecordFileDeathTest, FailuresEndTheProgramWithTheirCode) {
    // In this style the child starts the test program afresh and runs this test again up to its
    // own statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDrive drive;
    // One record of 10 bytes and a tail of 5, so the second read and a seek to 5 both fail.
    TempDrive::write(drive.home() / "SHORT.DAT", std::string(15, 'x'));
    EXPECT_EXIT(RecordFile<RawRecord<10>>::open("missing.dat"), ::testing::ExitedWithCode(2),
                "cannot open C:\\\\BBS\\\\MISSING.DAT: file not found");
    EXPECT_EXIT(
        {
            auto file = RecordFile<RawRecord<10>>::open("short.dat");
            (void)file.read_next();
            (void)file.read_next(); // the 5-byte tail is not a record
        },
        ::testing::ExitedWithCode(100),
        "cannot read C:\\\\BBS\\\\SHORT.DAT: read past end of file");
    EXPECT_EXIT(RecordFile<RawRecord<10>>::create("NOPE\\X.DAT"), ::testing::ExitedWithCode(3),
                "cannot create C:\\\\BBS\\\\NOPE\\\\X.DAT: path not found");
    EXPECT_EXIT(
        {
            auto file = RecordFile<RawRecord<10>>::open("short.dat");
            file.seek(5);
        },
        ::testing::ExitedWithCode(100), "cannot seek in");
    EXPECT_EXIT(torva::datafiles::rename_file("short.dat", "short.dat"),
                ::testing::ExitedWithCode(5), "cannot rename");
}
