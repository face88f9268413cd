// conv12to13 end to end: the per-node work directories and the user records of release 1.3.
#include <gtest/gtest.h>

#include "convert/installation.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// Release 1.3's user record from release 1.2's: names exchanged, each a text of at most 36
// characters (a damaged length byte above 36 becomes 36; the bytes behind the text move along),
// the three Int32 values rotated (1 <- 3, 2 <- 1, 3 <- 2), word_value_1 and word_value_2
// exchanged.
Bytes expected_user(const Bytes &old) {
    // Each replace below reads from old, not from record, so a field already overwritten can't
    // spoil a later move and the order of the steps doesn't matter.
    Bytes record = old;
    // A name field is 37 bytes, a length byte and 36 characters: the fields lie at 0 to 36 and 37
    // to 73.
    record.replace(0, 37, old.substr(37, 37));
    record.replace(37, 37, old.substr(0, 37));
    // The cut comes after the exchange and works on the new places: a length byte of 200 at old
    // offset 0 is found at 37 here and becomes 36. Lengths up to 36 stay as they are.
    for (const std::size_t length_byte : {0u, 37u})
        record[length_byte] =
            static_cast<char>(std::min<std::uint8_t>(byte_at(record, length_byte), 36));
    // With 1, 100000 and -5 at 737, 743 and 749, the record ends up with -5, 1 and 100000. The
    // values are four bytes wide but six apart, so the two bytes behind each one keep their place.
    record.replace(737, 4, old.substr(749, 4));
    record.replace(743, 4, old.substr(737, 4));
    record.replace(749, 4, old.substr(743, 4));
    record.replace(755, 2, old.substr(757, 2));
    record.replace(757, 2, old.substr(755, 2));
    return record;
}

// Converts whole records of 893 bytes and appends whatever is left unchanged. For 4 * 893 + 11
// bytes the loop stops at k = 3572 and the last 11 bytes are copied; an empty input gives an empty
// result.
Bytes expected_users(const Bytes &users) {
    Bytes out;
    std::size_t k = 0;
    for (; k + 893 <= users.size(); k += 893)
        out += expected_user(users.substr(k, 893));
    return out + users.substr(k);
}

// The directories under a folder, relative, sorted.
std::vector<std::string> directories(const fs::path &root) {
    std::vector<std::string> out;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        if (entry.is_directory()) out.push_back(fs::relative(entry.path(), root).string());
    // The iterator visits entries in no specified order; sorted, the result can be compared with a
    // fixed list.
    std::sort(out.begin(), out.end());
    return out;
}

// No line of the console output breaks at the edge of the 80-column screen.
void expect_lines_fit(const std::string &out) {
    // Lengths are counted in bytes without the line feed, and text behind the last line feed is
    // not measured. The limit is 79, since a character in column 80 already brings the cursor to
    // the screen's edge.
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << out.substr(start, end - start);
}

// A release 1.2 installation: C:\BBS\GFILES\ and C:\BBS\TEMP\ with the work directories of
// nodes "1" and "2".
class Release13Conversion : public ::testing::Test {
public:
    // The old layout has the work directory's number first and the node below it, as in TEMP\3\2
    // for node 2. The conversion turns this round to node first, as in TEMP\2\3.
    void SetUp() override {
        fs::create_directories(gfiles);
        for (const char *n : {"1", "2", "3", "4"})
            for (const char *x : {"1", "2"})
                fs::create_directories(temp / n / x);
        TempDrive::write(drive.home() / "STUFF.DAT",
                         system_record(random, "C:\\BBS\\GFILES\\", "C:\\BBS\\TEMP\\"));
        // Two bytes for each node, its character first. The literal is split because a hex escape
        // takes every hex digit that follows: in one piece, the "2" would be read as part of the
        // \x07.
        TempDrive::write(gfiles / "nodes.dat", "1\x07"
                                               "2\x09");
        // Four whole records and 11 bytes of an incomplete fifth, so a run must also carry over a
        // tail that is no record.
        users = random.bytes(4 * 893 + 11);
        TempDrive::write(gfiles / "user.lst", users);
    }
    // The keys are the answers to the program's questions in order. One "Y" is enough for a first
    // conversion; where a backup folder already exists, a second key must answer "Convert again".
    ProgramResult run(const std::string &keys = "Y") {
        return run_program(TORVA_CONV12TO13, {}, keys);
    }

    // Must stay ahead of gfiles and temp: members are initialised in the order of declaration, and
    // both paths are built from drive.home().
    TempDrive drive;
    fs::path gfiles = drive.home() / "GFILES";
    fs::path temp = drive.home() / "TEMP";
    RandomBytes random{13};
    Bytes users;
};

// Written in the sorted order that directories() returns, since the vectors are compared element
// by element. The old top directories 3 and 4 are absent: a conversion has to remove them once
// they are empty.
const std::vector<std::string> release_13_directories = {"1", "1/1", "1/2", "1/3", "1/4",
                                                         "2", "2/1", "2/2", "2/3", "2/4"};

TEST_F(Release13Conversion, RegroupsDirectoriesAndReordersEveryUser) {
    const ProgramResult result = run();
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(directories(temp), release_13_directories);
    EXPECT_EQ(file_bytes(gfiles, "user.lst"), expected_users(users));
    EXPECT_EQ(file_bytes(drive.home() / "BACKUP" / "CONV1213.001", "USER.LST"), users);
    EXPECT_TRUE(work_files(drive.root()).empty());
    EXPECT_TRUE(result.out.ends_with("Conversion complete.\nThe files as they were before it are "
                                     "kept in C:\\BBS\\BACKUP\\CONV1213.001\n"))
        << result.out;
}

// An installation without its TEMP folder gets the folder and the work directories of every
// node, as the run's plan says; undone, the folder goes again.
TEST_F(Release13Conversion, WithoutItsTempFolderMakesItAndTheWorkDirectories) {
    fs::remove_all(temp);
    const ProgramResult result = run();
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(directories(temp), release_13_directories);
    // The undo asks for a key of its own, so it gets a "Y" too.
    const ProgramResult undo = run_program(TORVA_CONV12TO13, {"--undo"}, "Y");
    ASSERT_EQ(undo.exit_code, 0) << undo.out << undo.err;
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(file_bytes(gfiles, "user.lst"), users);
}

// A damaged name (a length byte above 36) arrives as a text of 36 characters: the BBS would
// otherwise read past the field. The bytes of the field travel as they were.
TEST_F(Release13Conversion, ADamagedNameLengthIsCutToTheField) {
    Bytes record = random.bytes(893);
    // The damaged name is the first one, so after the exchange its length byte is looked for at 37
    // and its characters at 38 to 73.
    record[0] = static_cast<char>(200);
    put_text(record, 37, "ALICE");
    TempDrive::write(gfiles / "user.lst", record);
    ASSERT_EQ(run().exit_code, 0);
    const Bytes after = file_bytes(gfiles, "user.lst");
    EXPECT_EQ(byte_at(after, 37), 36);
    EXPECT_EQ(after.substr(38, 36), record.substr(1, 36));
    EXPECT_EQ(text_at(after, 0, 36), "ALICE");
    // ALICE fills the old bytes 37 to 42 with its length byte. The 31 bytes behind it, 43 to 73,
    // must arrive at 6 to 36.
    EXPECT_EQ(after.substr(6, 31), record.substr(43, 31)); // behind ALICE, as it stood
}

TEST_F(Release13Conversion, NamedValuesMoveAsTheReleaseSays) {
    Bytes record = random.bytes(893);
    put_text(record, 0, "System Operator");
    put_text(record, 37, "ALICE");
    // Three different values, one negative and one too large for 16 bits, so that a wrong rotation
    // or a move of only half a value shows.
    record.replace(737, 4, int32_bytes(1));
    record.replace(743, 4, int32_bytes(100000));
    record.replace(749, 4, int32_bytes(-5));
    record.replace(755, 2, int16_bytes(7));
    record.replace(757, 2, int16_bytes(-300));
    TempDrive::write(gfiles / "user.lst", record);
    ASSERT_EQ(run().exit_code, 0);
    const Bytes once = file_bytes(gfiles, "user.lst");
    EXPECT_EQ(text_at(once, 0, 36), "ALICE");
    EXPECT_EQ(text_at(once, 37, 36), "System Operator");
    EXPECT_EQ(once.substr(737, 4), int32_bytes(-5));
    EXPECT_EQ(once.substr(743, 4), int32_bytes(1));
    EXPECT_EQ(once.substr(749, 4), int32_bytes(100000));
    EXPECT_EQ(once.substr(755, 2), int16_bytes(-300));
    EXPECT_EQ(once.substr(757, 2), int16_bytes(7));
    // These are the two-byte gaps behind the three Int32 values, which the rotation must not
    // touch.
    for (std::size_t i : {741u, 742u, 747u, 748u, 753u, 754u})
        EXPECT_EQ(once[i], record[i]) << i;

    // A second run asks first, since the backup shows the first; "N" changes nothing.
    const Snapshot converted = snapshot(drive.root());
    // "Y" answers the opening question and "N" the one about converting again. Declining counts as
    // a normal end, with exit code 0.
    const ProgramResult declined = run("YN");
    EXPECT_EQ(declined.exit_code, 0);
    EXPECT_NE(declined.out.find("This installation was converted before; its old files are kept "
                                "in\nC:\\BBS\\BACKUP\\CONV1213.001.\nConverting again changes "
                                "the user records once more.\nConvert again(Y/N)? N\n"
                                "Nothing has been changed.\n"),
              std::string::npos)
        << declined.out;
    EXPECT_EQ(snapshot(drive.root()), converted);

    // Told to go on, it exchanges the names and words back and rotates the numbers once more.
    ASSERT_EQ(run("YY").exit_code, 0);
    const Bytes twice = file_bytes(gfiles, "user.lst");
    // Exchanging twice restores the names, and as both lengths are below 36 nothing was cut on the
    // way. The rotation has a cycle of three, so after two runs the numbers are not back yet: -5,
    // 1, 100000 becomes 100000, -5, 1.
    EXPECT_EQ(twice.substr(0, 74), record.substr(0, 74));
    EXPECT_EQ(twice.substr(755, 4), record.substr(755, 4));
    EXPECT_EQ(twice.substr(737, 4), int32_bytes(100000));
    EXPECT_EQ(twice.substr(743, 4), int32_bytes(-5));
    EXPECT_EQ(twice.substr(749, 4), int32_bytes(1));
    // The second run takes the next folder number instead of writing into the first backup.
    EXPECT_TRUE(fs::is_directory(drive.home() / "BACKUP" / "CONV1213.002"));
}

TEST_F(Release13Conversion, WorkDirectoryHoldingAFileStaysWithIt) {
    TempDrive::write(temp / "3" / "2" / "LEFT.ZIP", "left over");
    ASSERT_EQ(run().exit_code, 0);
    EXPECT_EQ(TempDrive::read(temp / "3" / "2" / "LEFT.ZIP"), "left over");
    std::vector<std::string> expected = release_13_directories;
    // A directory that isn't empty survives, and its parent with it. The empty 3/1 beside it is
    // still expected to go.
    expected.insert(expected.end(), {"3", "3/2"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(directories(temp), expected);
}

TEST_F(Release13Conversion, NodeCharacterThatNamesNoDirectoryIsSkipped) {
    fs::remove_all(temp);
    for (const char *n : {"1", "2", "3", "4"})
        fs::create_directories(temp / n / "1");
    // The length is given because the text holds zero bytes; without it the string would end after
    // the "1". The nodes are "1", "." (46) and "\" (92).
    TempDrive::write(gfiles / "nodes.dat", Bytes("1\0.\0\\\0", 6));
    const ProgramResult result = run();
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("Node character 46 in C:\\BBS\\GFILES\\NODES.DAT\n"
                              "names no directory: no work directory made for it\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Node character 92"), std::string::npos) << result.out;
    expect_lines_fit(result.out);
    // "." would have made TEMP\2 to TEMP\4 anew, the shared directories of release 1.2.
    EXPECT_EQ(directories(temp), (std::vector<std::string>{"1", "1/1", "1/2", "1/3", "1/4"}));
}

// A GFILES path too long to share a line with the node character gets a line of its own: the
// line "Node character 46 in C:\BBS\...\NODES.DAT" of 79 characters stays whole, one of 80 is
// split.
TEST_F(Release13Conversion, LongPathOfASkippedNodeCharacterFitsTheScreen) {
    struct Case {
        const char *deep;
        const char *after_head;
    };
    // The first path is 42 characters long: 21 for "Node character 46 in ", 7 for "C:\BBS\", 42
    // and 9 for "NODES.DAT" make 79. The added "S" makes 80, so a line feed is expected in place
    // of the blank.
    for (const Case &c : {Case{"GFILES\\DATAFILE\\OFTHEBBS\\FORNODES\\ANDUSER\\", " "},
                          Case{"GFILES\\DATAFILE\\OFTHEBBS\\FORNODES\\ANDUSERS\\", "\n"}}) {
        SCOPED_TRACE(c.deep);
        const std::string deep = c.deep;
        std::string host = deep;
        // The test reaches the folder through a host path with slashes, while the system record
        // below needs the same path with backslashes.
        std::replace(host.begin(), host.end(), '\\', '/');
        const fs::path folder = drive.home() / host;
        fs::remove_all(drive.home() / "GFILES");
        // A backup left by the case before would bring up the "Convert again" question, for which
        // run() has no key.
        fs::remove_all(drive.home() / "BACKUP");
        fs::create_directories(folder);
        TempDrive::write(drive.home() / "STUFF.DAT",
                         system_record(random, "C:\\BBS\\" + deep, "C:\\BBS\\TEMP\\"));
        TempDrive::write(folder / "nodes.dat", Bytes("1\0.\0", 4));
        TempDrive::write(folder / "user.lst", users);
        const ProgramResult result = run();
        ASSERT_EQ(result.exit_code, 0) << result.err;
        EXPECT_NE(result.out.find("Node character 46 in" + std::string(c.after_head) + "C:\\BBS\\" +
                                  deep + "NODES.DAT\nnames no directory"),
                  std::string::npos)
            << result.out;
        expect_lines_fit(result.out);
    }
}

TEST_F(Release13Conversion, MoreThan32767UsersConvert) {
    // One record number past 32767 would no longer fit a signed 16-bit integer.
    users = random.bytes(33000 * 893);
    TempDrive::write(gfiles / "user.lst", users);
    ASSERT_EQ(run().exit_code, 0);
    const Bytes after = file_bytes(gfiles, "user.lst");
    ASSERT_EQ(after.size(), users.size());
    // Only samples are compared: the first record, the two on either side of the 16-bit limit and
    // the last. The size check above keeps each substr within the file.
    for (std::size_t k : {0u, 32766u, 32767u, 32999u})
        EXPECT_EQ(after.substr(k * 893, 893), expected_user(users.substr(k * 893, 893))) << k;
}

TEST_F(Release13Conversion, BackupFolderThatCannotBeMadeStopsBeforeAnyChange) {
    struct Case {
        const char *what;
        // A plain function pointer, so the lambdas can't capture the fixture and get the home
        // directory as an argument.
        void (*arrange)(const fs::path &home);
        int code;
        const char *report;
    };
    // The second case makes only folder 999, yet no number is free: numbering goes on from the
    // highest one present and doesn't fill gaps below it.
    const Case cases[] = {
        {"BACKUP is a file", [](const fs::path &home) { TempDrive::write(home / "BACKUP", "x"); },
         3, "cannot make the directory C:\\BBS\\BACKUP\\CONV1213.001: path not found"},
        {"every number taken",
         [](const fs::path &home) { fs::create_directories(home / "BACKUP" / "CONV1213.999"); }, 5,
         "There is no free backup folder number left in C:\\BBS\\BACKUP"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before arranged, be it a file or a directory, since both use the
        // name BACKUP.
        fs::remove_all(drive.home() / "BACKUP");
        c.arrange(drive.home());
        // Taken after the arrangement, so that only changes made by the program itself count.
        const Snapshot before = snapshot(drive.root());
        const ProgramResult result = run("YY"); // the second answers "Convert again"
        EXPECT_EQ(result.exit_code, c.code);
        EXPECT_NE((result.out + result.err).find(c.report), std::string::npos)
            << result.out << result.err;
        EXPECT_EQ(snapshot(drive.root()), before);
    }
}

// The folder numbers run to 999: the last one free is used, not refused.
TEST_F(Release13Conversion, LastBackupFolderNumberIsUsed) {
    fs::create_directories(drive.home() / "BACKUP" / "CONV1213.998");
    const ProgramResult result = run("YY"); // the second answers "Convert again"
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(file_bytes(drive.home() / "BACKUP" / "CONV1213.999", "USER.LST"), users);
    EXPECT_EQ(file_bytes(gfiles, "user.lst"), expected_users(users));
}

TEST_F(Release13Conversion, RefusalsChangeNothing) {
    struct Refusal {
        const char *what;
        void (*arrange)(const fs::path &home);
        int code;
        const char *report;
    };
    const Refusal refusals[] = {
        {"missing STUFF.DAT", [](const fs::path &home) { fs::remove(home / "STUFF.DAT"); }, 2,
         "C:\\BBS\\STUFF.DAT: file not found"},
        {"missing nodes.dat", [](const fs::path &home) { fs::remove(home / "GFILES/nodes.dat"); },
         2, "NODES.DAT: file not found"},
        {"empty nodes.dat",
         [](const fs::path &home) { TempDrive::write(home / "GFILES/nodes.dat", ""); }, 100,
         "NODES.DAT: read past end"},
        {"empty user.lst",
         [](const fs::path &home) { TempDrive::write(home / "GFILES/user.lst", ""); }, 100,
         "USER.LST: read past end"},
        {"missing GFILES directory", [](const fs::path &home) { fs::remove_all(home / "GFILES"); },
         3, "C:\\BBS\\GFILES\\NODES.DAT: path not found"},
        {"read-only user.lst",
         [](const fs::path &home) {
             fs::permissions(home / "GFILES/user.lst", fs::perms::owner_read);
         },
         5, "C:\\BBS\\GFILES\\USER.LST: access denied"},
        {"USER.$$$ a directory",
         [](const fs::path &home) { fs::create_directory(home / "GFILES/USER.$$$"); }, 5,
         "C:\\BBS\\GFILES\\USER.$$$: access denied"},
    };
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        // Each refusal needs an untouched installation, but the framework prepares the fixture
        // once for the whole test, so the loop rebuilds it by hand.
        TearDown();
        fs::remove_all(drive.home());
        fs::create_directories(drive.home());
        // A process whose working directory was removed isn't moved to a new one of the same name,
        // so it has to be entered again before SetUp and the run.
        fs::current_path(drive.home());
        SetUp();
        refusal.arrange(drive.home());
        const Snapshot before = snapshot(drive.root());
        const ProgramResult result = run();
        EXPECT_EQ(result.exit_code, refusal.code);
        EXPECT_NE(result.err.find(refusal.report), std::string::npos) << result.err;
        char line[32];
        // Padded to three digits, code 2 gives "Runtime error 002": 17 characters, the length
        // compared below.
        std::snprintf(line, sizeof line, "Runtime error %03d", refusal.code);
        EXPECT_EQ(runtime_error_of(result).substr(0, 17), line);
        EXPECT_EQ(snapshot(drive.root()), before);
        EXPECT_FALSE(began_changing(result)) << result.out;
    }
}

} // namespace
} // namespace torva::testing
