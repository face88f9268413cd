// The pieces of TVSETUP that work without the screen: the defaults of the path table, the
// existence test, drive numbers and free space, and the move of one file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "setup/directory_tree.h"
#include "setup/file_moves.h"
#include "setup/path_table.h"
#include "support/run_program.h"
#include "support/temp_drive.h"

namespace torva::setup {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::run_program;
using testing::TempDrive;

TEST(fill_default_paths, NamedDirectoriesBelowTheCurrentOneAndStuffAsItIs) {
    PathTable table;
    fill_default_paths(table, "C:\\BBS");
    EXPECT_EQ(table[current_entry], "C:\\BBS");
    EXPECT_EQ(table[gfiles_entry], "C:\\BBS\\GFILES\\");
    EXPECT_EQ(table[msgs_entry], "C:\\BBS\\MSGS\\");
    EXPECT_EQ(table[menus_entry], "C:\\BBS\\MENUS\\");
    EXPECT_EQ(table[tfiles_entry], "C:\\BBS\\TFILES\\");
    EXPECT_EQ(table[afiles_entry], "C:\\BBS\\AFILES\\");
    EXPECT_EQ(table[trap_entry], "C:\\BBS\\TRAP\\");
    EXPECT_EQ(table[temp_entry], "C:\\BBS\\TEMP\\");
    EXPECT_EQ(table[swap_entry], "C:\\BBS\\SWAP\\");
    EXPECT_EQ(table[stuff_entry], "C:\\BBS");

    const auto paths = installation_paths(table);
    EXPECT_EQ(paths.gfiles, "C:\\BBS\\GFILES\\");
    EXPECT_EQ(paths.msgs, "C:\\BBS\\MSGS\\");
    EXPECT_EQ(paths.afiles, "C:\\BBS\\AFILES\\");
    EXPECT_EQ(paths.stuff, "C:\\BBS");
}

TEST(fill_default_paths, AtADriveRootNoDoubleBackslash) {
    PathTable table;
    fill_default_paths(table, "C:\\");
    EXPECT_EQ(table[gfiles_entry], "C:\\GFILES\\");
    EXPECT_EQ(table[swap_entry], "C:\\SWAP\\");
    EXPECT_EQ(table[stuff_entry], "C:\\");
}

TEST(strip_blanks, RemovesEveryBlankOnly) {
    EXPECT_EQ(strip_blanks(" C:\\MY  BBS\\ "), "C:\\MYBBS\\");
    EXPECT_EQ(strip_blanks("    "), "");
    EXPECT_EQ(strip_trailing_backslashes("C:\\BBS\\\\\\"), "C:\\BBS");
    EXPECT_EQ(strip_trailing_backslashes("\\\\"), "");
}

class SetupDrive : public ::testing::Test {
protected:
    TempDrive drive;
};

TEST_F(SetupDrive, PathExistsForFilesDirectoriesWildcardsAndRoots) {
    fs::create_directory(drive.home() / "GFILES");
    fs::create_directory(drive.home() / "MY FILES");
    TempDrive::write(drive.home() / "TRAP", "file");
    EXPECT_TRUE(path_exists("GFILES"));
    EXPECT_TRUE(path_exists("c:\\bbs\\gfiles"));
    EXPECT_TRUE(path_exists("G FILES")); // blanks are not part of DOS names
    EXPECT_TRUE(path_exists("MY FILES"));
    EXPECT_TRUE(path_exists("TRAP"));
    EXPECT_TRUE(path_exists("GF*"));
    EXPECT_TRUE(path_exists("C:"));
    EXPECT_TRUE(path_exists("C:\\"));
    EXPECT_FALSE(path_exists("MSGS"));
    EXPECT_FALSE(path_exists("Q:\\"));
    EXPECT_FALSE(path_exists("C:\\NEW\\GFILES"));
}

TEST_F(SetupDrive, DriveNumbersAndFreeSpace) {
    EXPECT_EQ(drive_of_path("C:\\BBS\\GFILES\\"), 3);
    EXPECT_EQ(drive_of_path("GFILES\\"), 3);
    EXPECT_EQ(drive_of_path("d:\\x"), 4);
    EXPECT_EQ(free_kb(17), 0); // Q: is not mapped
    EXPECT_EQ(free_kb(0), 0);
    EXPECT_GT(free_kb(3), 0);
    // Other tests write to the same disk meanwhile: the figure is in kilobytes
    // when it is within 64 MB of the byte count divided by 1024.
    const std::int64_t kb_now = free_kb(3);
    const std::int64_t bytes_now = platform::free_bytes(3);
    EXPECT_NEAR(static_cast<double>(kb_now), static_cast<double>(bytes_now / 1024), 65536.0);
}

class MoveOfSize : public SetupDrive, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(MoveOfSize, ArrivesCompleteAndTheSourceGoes) {
    std::string bytes;
    for (std::size_t i = 0; i < GetParam(); ++i)
        bytes += static_cast<char>(i * 7 % 251);
    TempDrive::write(drive.home() / "DATA.BIN", bytes);
    fs::create_directory(drive.home() / "DEST");
    TempDrive::write(drive.home() / "DEST" / "DATA.BIN", "an older copy, longer than some");

    const MoveResult r = move_file("DATA.BIN", "DEST\\DATA.BIN");
    EXPECT_TRUE(r.done);
    EXPECT_FALSE(r.no_space);
    EXPECT_FALSE(r.in_place);
    EXPECT_EQ(TempDrive::read(drive.home() / "DEST" / "DATA.BIN"), bytes);
    EXPECT_FALSE(fs::exists(drive.home() / "DATA.BIN"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, MoveOfSize,
                         ::testing::Values(0u, 1u, 1023u, 1024u, 16384u, 50000u, 262143u,
                                           262144u, 262145u, 2u * 262144u + 1u));

TEST_F(SetupDrive, FailedMovesLeaveTheSourceAlone) {
    TempDrive::write(drive.home() / "USER.LST", "users");
    fs::create_directory(drive.home() / "SUB");
    // Read-only files, as DOS knows them, whoever runs the program.
    TempDrive::write(drive.home() / "RO.ANS", "read-only");
    TempDrive::write(drive.home() / "SUB" / "RO.LST", "kept");
    for (const auto &ro : {drive.home() / "RO.ANS", drive.home() / "SUB" / "RO.LST"})
        fs::permissions(ro, fs::perms::owner_read);

    struct Case {
        const char *source;
        const char *destination;
        bool no_space;
    } cases[] = {
        {"MISSING.DAT", "SUB\\MISSING.DAT", false},
        {"USER.LST", "NODIR\\USER.LST", false}, // destination directory missing
        {"USER.LST", "SUB", false},             // destination is a directory
        {"SUB", "USER.LST", false},             // source is a directory
        {"USER.LST", "Q:\\USER.LST", true},     // drive without space: Q: does not exist
        {"RO.ANS", "SUB\\RO.ANS", false},       // a read-only source
        {"USER.LST", "SUB\\RO.LST", false},     // a read-only file in the destination
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.destination);
        const MoveResult r = move_file(c.source, c.destination);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.no_space, c.no_space);
        EXPECT_EQ(TempDrive::read(drive.home() / "USER.LST"), "users");
        EXPECT_TRUE(fs::is_directory(drive.home() / "SUB"));
    }
    EXPECT_FALSE(fs::exists(drive.home() / "NODIR"));
    EXPECT_EQ(TempDrive::read(drive.home() / "RO.ANS"), "read-only");
    EXPECT_FALSE(fs::exists(drive.home() / "SUB" / "RO.ANS"));
    EXPECT_EQ(TempDrive::read(drive.home() / "SUB" / "RO.LST"), "kept");
}

TEST_F(SetupDrive, MoveOntoItselfLeavesTheFileIntact) {
    TempDrive::write(drive.home() / "USER.LST", "users");
    for (const char *destination : {"USER.LST", "C:\\BBS\\USER.LST", "c:\\bbs\\.\\user.lst"}) {
        SCOPED_TRACE(destination);
        const MoveResult r = move_file("USER.LST", destination);
        EXPECT_TRUE(r.done);
        EXPECT_TRUE(r.in_place);
        EXPECT_EQ(TempDrive::read(drive.home() / "USER.LST"), "users");
    }
}

TEST_F(SetupDrive, MoveOntoAnotherNameOfTheSameFileLeavesItIntact) {
    TempDrive::write(drive.home() / "USER.LST", "users");
    fs::create_directory(drive.home() / "LINKED");
    fs::create_hard_link(drive.home() / "USER.LST", drive.home() / "LINKED" / "USER.LST");
    const MoveResult r = move_file("USER.LST", "LINKED\\USER.LST");
    EXPECT_TRUE(r.in_place);
    EXPECT_EQ(TempDrive::read(drive.home() / "LINKED" / "USER.LST"), "users");
}

TEST_F(SetupDrive, DestinationAnEarlierMoveWroteIsNeverReplaced) {
    // Two host files that DOS sees under one name, and an older copy already in DEST.
    TempDrive::write(drive.home() / "WELCOME.ANS", "upper");
    TempDrive::write(drive.home() / "welcome.ans", "lower");
    fs::create_directory(drive.home() / "DEST");
    TempDrive::write(drive.home() / "DEST" / "welcome.ans", "older");

    const MoveResult first = move_file("WELCOME.ANS", "DEST\\WELCOME.ANS");
    EXPECT_TRUE(first.done);
    EXPECT_FALSE(first.written_earlier);
    EXPECT_EQ(TempDrive::read(drive.home() / "DEST" / "welcome.ans"), "upper");

    // The same destination, however it is spelled, now holds a file of this run.
    for (const char *destination : {"DEST\\WELCOME.ANS", "c:\\bbs\\dest\\welcome.ans",
                                    "C:\\BBS\\TEMP\\..\\DEST\\WELCOME.ANS"}) {
        SCOPED_TRACE(destination);
        const MoveResult again = move_file("WELCOME.ANS", destination);
        EXPECT_FALSE(again.done);
        EXPECT_TRUE(again.written_earlier);
        EXPECT_FALSE(again.no_space);
        EXPECT_EQ(TempDrive::read(drive.home() / "welcome.ans"), "lower");
        EXPECT_EQ(TempDrive::read(drive.home() / "DEST" / "welcome.ans"), "upper");
    }
    // Another destination is a move like any other.
    const MoveResult elsewhere = move_file("WELCOME.ANS", "OTHER.ANS");
    EXPECT_TRUE(elsewhere.done);
    EXPECT_EQ(TempDrive::read(drive.home() / "OTHER.ANS"), "lower");
}

// The free KB that the check sees, set by the test.
std::int64_t test_free_kb = 0;
std::int64_t fixed_free_kb(std::string_view) {
    return test_free_kb;
}

struct RoomCase {
    std::size_t size;
    std::int64_t free_kb;
    bool moves;
};

void PrintTo(const RoomCase &c, std::ostream *os) {
    *os << c.size << " bytes with " << c.free_kb << " KB free";
}

class MoveAtTheEdgeOfAFullDisk : public SetupDrive, public ::testing::WithParamInterface<RoomCase> {
protected:
    void SetUp() override {
        test_free_kb = GetParam().free_kb;
        set_free_space_source(fixed_free_kb);
    }
    void TearDown() override { set_free_space_source(nullptr); }
};

// A file needs its whole KB plus one, and that many must be left over: needed >= free fails.
TEST_P(MoveAtTheEdgeOfAFullDisk, NeedsMoreThanItsSizeInKb) {
    const auto &c = GetParam();
    const std::string bytes(c.size, 'x');
    TempDrive::write(drive.home() / "DATA.BIN", bytes);
    fs::create_directory(drive.home() / "DEST");

    const MoveResult r = move_file("DATA.BIN", "DEST\\DATA.BIN");
    EXPECT_EQ(r.done, c.moves);
    EXPECT_EQ(r.no_space, !c.moves);
    EXPECT_EQ(fs::exists(drive.home() / "DATA.BIN"), !c.moves);
    EXPECT_EQ(fs::exists(drive.home() / "DEST" / "DATA.BIN"), c.moves);
    const auto kept = c.moves ? drive.home() / "DEST" / "DATA.BIN" : drive.home() / "DATA.BIN";
    EXPECT_EQ(TempDrive::read(kept), bytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MoveAtTheEdgeOfAFullDisk,
                         ::testing::Values(RoomCase{20000, 21, true}, RoomCase{20000, 20, false},
                                           RoomCase{0, 2, true}, RoomCase{0, 1, false},
                                           RoomCase{1023, 1, false}, RoomCase{1024, 3, true},
                                           RoomCase{1024, 2, false}, RoomCase{16384, 18, true},
                                           RoomCase{16384, 17, false}));

TEST_F(SetupDrive, CopyFileTimeCarriesTheDateAndIgnoresAMissingFile) {
    TempDrive::write(drive.home() / "A.TXT", "a");
    TempDrive::write(drive.home() / "B.TXT", "b");
    const platform::FileTime old_time{631238400, 0};
    ASSERT_EQ(platform::set_file_time("A.TXT", old_time), 0);
    copy_file_time("A.TXT", "B.TXT");
    platform::FileTime got;
    ASSERT_EQ(platform::get_file_time("B.TXT", got), 0);
    EXPECT_EQ(got.seconds, old_time.seconds);
    copy_file_time("MISSING.TXT", "B.TXT");
    copy_file_time("A.TXT", "MISSING.TXT");
    EXPECT_FALSE(fs::exists(drive.home() / "MISSING.TXT"));
    ASSERT_EQ(platform::get_file_time("B.TXT", got), 0);
    EXPECT_EQ(got.seconds, old_time.seconds);
}

// The moves into one directory form a batch: until it is finished, every destination name
// holds what it held before (the copies wait under work names) and every source is in its
// place; finishing it gives each destination its whole copy with the source's date and time,
// replaces an older file under its own host name, and then deletes the sources.
TEST_F(SetupDrive, MovesOfABatchTakeTheirNamesTogetherAndOnlyThenTheSourcesGo) {
    const fs::path dest = drive.home() / "DEST";
    fs::create_directory(dest);
    TempDrive::write(dest / "b.ans", "older");
    const platform::FileTime old_time{631238400, 0};
    const std::vector<std::pair<std::string, std::string>> files{
        {"A.ANS", std::string(40000, 'a')}, {"B.ANS", std::string(16384, 'b')}, {"c.ans", "c"}};
    for (const auto &[name, bytes] : files) {
        TempDrive::write(drive.home() / name, bytes);
        ASSERT_EQ(platform::set_file_time(name, old_time), 0);
    }
    // A moved file keeps its own mode, also over an older file of another.
    fs::permissions(drive.home() / "B.ANS", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(dest / "b.ans", fs::perms::owner_all | fs::perms::group_all);
    for (const auto &[name, bytes] : files)
        move_to_dir(platform::find_entries(name).at(0).name, "DEST\\");

    EXPECT_EQ(TempDrive::read(dest / "b.ans"), "older");
    EXPECT_FALSE(fs::exists(dest / "A.ANS"));
    EXPECT_FALSE(fs::exists(dest / "C.ANS"));
    for (const auto &[name, bytes] : files)
        EXPECT_EQ(TempDrive::read(drive.home() / name), bytes) << name;

    finish_moves();
    std::vector<std::string> in_dest;
    for (const auto &entry : fs::directory_iterator(dest))
        in_dest.push_back(entry.path().filename().string());
    std::sort(in_dest.begin(), in_dest.end());
    EXPECT_EQ(in_dest, (std::vector<std::string>{"A.ANS", "C.ANS", "b.ans"}));
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string dos_name = "DEST\\" + name;
        EXPECT_EQ(TempDrive::read(platform::resolve(dos_name).host), bytes);
        platform::FileTime time;
        ASSERT_EQ(platform::get_file_time(dos_name, time), 0);
        EXPECT_EQ(time.seconds, old_time.seconds);
        EXPECT_FALSE(fs::exists(drive.home() / name));
    }
    EXPECT_EQ(fs::status(dest / "b.ans").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(files_left_behind(), 0);
}

// Two host files that DOS takes for one name, moved in one batch: the first arrives, the
// second stays where it is, and no work copy is left in the destination.
TEST_F(SetupDrive, SecondFileOfOneDosNameInABatchStays) {
    fs::create_directory(drive.home() / "DEST");
    TempDrive::write(drive.home() / "WELCOME.ANS", "upper");
    TempDrive::write(drive.home() / "welcome.ans", "lower");
    move_matching("*.ANS", "DEST\\");
    finish_moves();
    EXPECT_EQ(TempDrive::read(drive.home() / "DEST" / "WELCOME.ANS"), "upper");
    EXPECT_EQ(TempDrive::read(drive.home() / "welcome.ans"), "lower");
    EXPECT_FALSE(fs::exists(drive.home() / "WELCOME.ANS"));
    EXPECT_FALSE(fs::exists(drive.home() / "DEST" / "WELCOME.$$$"));
    EXPECT_EQ(files_left_behind(), 1);
}

// A run of TVSETUP killed at any moment of its moves, from the first name that appears in
// the destination on: no file under a destination name is short, and every file the SysOp
// placed is whole in one place or the other.
TEST(MovesKilled, NeverLeaveAShortFileUnderADestinationName) {
    std::mt19937 random(12);
    std::map<std::string, std::string> placed;
    for (int i = 0; i < 4; ++i) {
        std::string bytes(400000 + random() % 400000, '\0');
        for (char &c : bytes)
            c = static_cast<char>(random());
        placed["SCREEN" + std::to_string(i) + ".ANS"] = bytes;
    }
    int killed = 0;
    for (int trial = 0; trial < 6; ++trial) {
        const auto delay = std::chrono::microseconds(trial * trial * 300);
        SCOPED_TRACE("killed " + std::to_string(delay.count()) + " us into the moves");
        TempDrive drive;
        for (const auto &[name, bytes] : placed)
            TempDrive::write(drive.home() / name, bytes);
        const fs::path afiles = drive.home() / "AFILES";
        std::optional<std::chrono::steady_clock::time_point> first_name;
        const auto moves_went_on = [&] {
            std::error_code ec;
            if (!first_name && !fs::is_empty(afiles, ec) && !ec)
                first_name = std::chrono::steady_clock::now();
            return first_name && std::chrono::steady_clock::now() - *first_name >= delay;
        };
        const ProgramResult result =
            run_program(TORVA_TVSETUP, {}, "1" + std::string(9, '\r'),
                        {"TORVA_DRIVE_C=" + drive.root().string()}, moves_went_on);
        killed += result.exit_code == 128 + SIGKILL;
        for (const auto &[name, bytes] : placed) {
            SCOPED_TRACE(name);
            const fs::path moved = afiles / name;
            if (fs::exists(moved)) {
                EXPECT_EQ(TempDrive::read(moved), bytes);
            } else {
                EXPECT_EQ(TempDrive::read(drive.home() / name), bytes);
            }
        }
    }
    EXPECT_GT(killed, 2);
}

} // namespace
} // namespace torva::setup
