// conv10to12 and conv11to12 end to end on generated release 1 and 1.1 installations.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "convert/installation.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// One counted text to place in a string table record. The offset is that of the length byte, so
// the characters begin at offset + 1. Nothing checks a text against the room up to the next
// offset.
struct TextPatch {
    std::size_t offset;
    std::string text;
};

// The texts every conversion to release 1.2 stores, and those that release 1 lacks besides.
const std::vector<TextPatch> release_11_texts = {{3323, "Sysop Is In"},
                                                 {3363, "Sysop Is Out"},
                                                 {3404, "Enter Full Phone Number"},
                                                 {3445, "Enter Password"}};
// Release 1 records get these on top of the four above. Together with the cleared byte at 3242 the
// offsets rise without overlap: the text at 3080 has 81 bytes before the one at 3161 begins, room
// for a length byte and 80 characters.
const std::vector<TextPatch> release_1_texts = {
    {3080, std::string("\x03\x04") + "Scanning @C - @D"},
    {3161, "^7[^5 @T ^7]"},
    {3485, "**Anonymous**"},
    {3566, "[> System under Multitasking environment <]"}};

// Builds the table a conversion must leave, from a copy, so that the caller's old bytes stay
// available for the backup checks. The resize drops everything behind the first record. put_text
// leaves the bytes behind a new text alone, and since the tests compare whole files, the program
// must keep those old bytes too. With release_1 false, everything below 3242 stays as it was.
Bytes expected_string_table(Bytes record, bool release_1) {
    record.resize(3647);
    record[3242] = 0; // reserved_text cleared: its length byte alone
    for (const auto &patch : release_11_texts)
        put_text(record, patch.offset, patch.text);
    if (release_1)
        for (const auto &patch : release_1_texts)
            put_text(record, patch.offset, patch.text);
    return record;
}

// Stamps two bytes in each whole record and leaves the rest alone. The loop condition keeps a
// trailing partial record out: with 5 * 893 + 100 = 4565 bytes the last stamped record starts at
// 3572, and the 100 bytes from 4465 on are expected back unchanged.
Bytes expected_stamped_users(Bytes users) {
    for (std::size_t k = 0; k + 893 <= users.size(); k += 893) {
        users[k + 839] = '\xFF';
        users[k + 840] = '\x03';
    }
    return users;
}

// One program under test, and how its results differ from the other's: which texts it adds and the
// name its backup folders carry before the number.
struct Release12Program {
    const char *name;
    const char *path;
    bool release_1;
    const char *backup_folder;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it in failure messages;
// without it the parameter would be shown as raw bytes.
void PrintTo(const Release12Program &program, std::ostream *out) {
    *out << program.name;
}

const Release12Program programs[] = {
    {"conv10to12", TORVA_CONV10TO12, true, "CONV1012"},
    {"conv11to12", TORVA_CONV11TO12, false, "CONV1112"},
};

// A release 1 or 1.1 installation in C:\BBS with its data files in C:\BBS\GFILES\.
class Release12Conversion : public ::testing::TestWithParam<Release12Program> {
public:
    // Lays out an installation that has something to cut in every list. The members keep the old
    // bytes, and the expectations are computed from them, so a test that changes what is on disk
    // and then calls expect_converted must change the members as well.
    void SetUp() override {
        fs::create_directory(gfiles);
        status = system_record(random, "C:\\BBS\\GFILES\\", "C:\\BBS\\TEMP\\");
        strings = random.bytes(2 * 3647); // two records: the second one goes
        protocols = random.bytes(3 * 768);
        // This is the second text of the second entry. The conversion keeps three characters
        // there, so the expected entry holds "ZMO" with a length of 3.
        put_text(protocols, 768 + 256, "ZMODX"); // a short text of five characters
        users = random.bytes(5 * 893 + 100);     // and a trailing partial record
        write_all();
    }
    // Writes the current members over what is there but removes nothing: a STUFF.DAT from an
    // earlier run stays and must be deleted by the caller.
    void write_all() {
        TempDrive::write(drive.home() / "STATUS.DAT", status);
        TempDrive::write(gfiles / "STRING.DAT", strings);
        TempDrive::write(gfiles / "POLIST.DAT", protocols);
        TempDrive::write(gfiles / "USER.LST", users);
    }
    // Replaces the whole mode, leaving 0440, so no one keeps a write bit.
    void read_only(const char *name) {
        fs::permissions(gfiles / name, fs::perms::owner_read | fs::perms::group_read);
    }
    ProgramResult run(const std::string &keys = "Y") {
        return run_program(GetParam().path, {}, keys);
    }
    // Compares the drive with what the members predict. It holds only after a successful run on
    // files that match the members.
    void expect_converted() {
        EXPECT_FALSE(has_entry(drive.home(), "STATUS.DAT"));
        EXPECT_EQ(file_bytes(drive.home(), "STUFF.DAT"), status);
        EXPECT_EQ(file_bytes(gfiles, "STRING.DAT"),
                  expected_string_table(strings.substr(0, 3647), GetParam().release_1));
        EXPECT_EQ(file_bytes(gfiles, "POLIST.DAT"), expected_protocols(protocols));
        EXPECT_EQ(file_bytes(gfiles, "USER.LST"), expected_stamped_users(users));
        // Searches from the root of the drive, not from the home directory, so that a work file
        // beside a user list linked from elsewhere is found too.
        EXPECT_TRUE(work_files(drive.root()).empty());
    }

    TempDrive drive;
    // Initialised from drive, which therefore has to be declared before it.
    fs::path gfiles = drive.home() / "GFILES";
    RandomBytes random{893};
    Bytes status, strings, protocols, users;
};

TEST_P(Release12Conversion, ConvertsEveryFileAndKeepsTheOldOnes) {
    const ProgramResult result = run();
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    expect_converted();

    const std::string folder = std::string(GetParam().backup_folder) + ".001";
    EXPECT_NE(result.out.find("Keeping the files this run changes in C:\\BBS\\BACKUP\\" + folder),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(result.out.ends_with("Conversion complete.\nThe files as they were before it are "
                                     "kept in C:\\BBS\\BACKUP\\" +
                                     folder + "\n"))
        << result.out;
    const fs::path backup = drive.home() / "BACKUP" / folder;
    EXPECT_EQ(file_bytes(backup, "STATUS.DAT"), status);
    EXPECT_EQ(file_bytes(backup, "STRING.DAT"), strings);
    EXPECT_EQ(file_bytes(backup, "POLIST.DAT"), protocols);
    EXPECT_EQ(file_bytes(backup, "USER.LST"), users);
    // STUFF.DAT is the renamed STATUS.DAT that the BBS goes on changing in place: the backup
    // must be a file of its own, not another name of it.
    struct stat stuff {
    }, kept{};
    // Equal bytes cannot tell a copy from a hard link, but two names of one file share an inode
    // number.
    ASSERT_EQ(::stat((drive.home() / "STUFF.DAT").c_str(), &stuff), 0);
    ASSERT_EQ(::stat((backup / "STATUS.DAT").c_str(), &kept), 0);
    EXPECT_NE(stuff.st_ino, kept.st_ino);
}

TEST_P(Release12Conversion, SecondRunEndsWithCode2AndChangesNothing) {
    ASSERT_EQ(run().exit_code, 0);
    // Taken after the first run, so it includes that run's backup folder; a second folder added by
    // the refused run would show up as a difference.
    const Snapshot before = snapshot(drive.root());
    const ProgramResult second = run();
    EXPECT_EQ(second.exit_code, 2);
    EXPECT_EQ(runtime_error_of(second).substr(0, 17), "Runtime error 002");
    EXPECT_NE(second.err.find("STATUS.DAT: file not found"), std::string::npos) << second.err;
    EXPECT_NE(second.out.find("C:\\BBS\\STUFF.DAT is there and C:\\BBS\\STATUS.DAT is not: "
                              "converted already?\n"),
              std::string::npos)
        << second.out;
    EXPECT_EQ(snapshot(drive.root()), before);
}

TEST_P(Release12Conversion, EachRunHasTheNextBackupFolder) {
    // With only .004 present the run must take .005: the number follows the one that is there, and
    // the free numbers below it are not filled.
    fs::create_directories(drive.home() / "BACKUP" /
                           (std::string(GetParam().backup_folder) + ".004"));
    ASSERT_EQ(run().exit_code, 0);
    EXPECT_TRUE(fs::is_directory(drive.home() / "BACKUP" /
                                 (std::string(GetParam().backup_folder) + ".005")));
}

TEST_P(Release12Conversion, LowerCaseKeyAnswersAndOtherKeysAreIgnored) {
    const ProgramResult result = run("qxy");
    ASSERT_EQ(result.exit_code, 0);
    // The echo is a capital Y directly behind the prompt, so the q and x before it leave nothing
    // on the screen.
    EXPECT_NE(result.out.find("Continue(Y/N)? Y\n"), std::string::npos) << result.out;
    expect_converted();
}

TEST_P(Release12Conversion, SmallestListsConvert) {
    struct Case {
        const char *what;
        std::size_t protocols;
        std::size_t users;
        std::size_t protocol_tail; // bytes of a partial entry behind the last one
    };
    // 50 protocols is the largest list accepted; 51 are refused in RefusalsChangeNothing. Partial
    // entries are dropped: 2 * 768 + 500 = 2036 bytes become 2 * 166 = 332, and 767 bytes alone
    // become an empty file.
    for (const Case &c : {Case{"empty protocol list", 0, 1, 0}, Case{"50 protocols", 50, 1, 0},
                          Case{"one user", 2, 1, 0}, Case{"a partial protocol entry", 2, 1, 500},
                          Case{"a partial entry alone", 0, 1, 767}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(drive.home() / "BACKUP");
        // The previous case renamed STATUS.DAT to this name, and a conversion that finds it
        // present ends with code 5. On the first pass there is nothing to remove, which is no
        // error.
        fs::remove(drive.home() / "STUFF.DAT");
        protocols = random.bytes(c.protocols * 768 + c.protocol_tail);
        users = random.bytes(c.users * 893);
        strings = random.bytes(3647);
        write_all();
        const ProgramResult result = run();
        ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
        expect_converted();
        EXPECT_EQ(file_bytes(gfiles, "POLIST.DAT").size(), c.protocols * 166);
    }
}

// The user list as a BBS may keep it: a symbolic link to a file elsewhere that only the BBS's
// own user may read. The file behind the link is converted; link, mode and owner stay.
TEST_P(Release12Conversion, FilesKeepTheirLinkModeAndOwner) {
    const fs::path real = drive.root() / "SHARED" / "USERS.BIN";
    fs::create_directories(real.parent_path());
    fs::rename(gfiles / "USER.LST", real);
    // The relative target is resolved from GFILES, the folder holding the link, not from the
    // working directory.
    fs::create_symlink("../../SHARED/USERS.BIN", gfiles / "USER.LST");
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    ASSERT_EQ(::chmod((gfiles / "STRING.DAT").c_str(), 0640), 0);
    // Giving a file to another user needs root, so the owner is checked only then; the link and
    // the modes are checked for every user.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(real.c_str(), 4321, 4322), 0);
    }

    const ProgramResult result = run();
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    expect_converted();
    EXPECT_TRUE(fs::is_symlink(gfiles / "USER.LST"));
    EXPECT_EQ(TempDrive::read(real), expected_stamped_users(users));
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
    ASSERT_EQ(::stat((gfiles / "STRING.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    const fs::path kept =
        drive.home() / "BACKUP" / (std::string(GetParam().backup_folder) + ".001") / "USER.LST";
    // A link kept in the backup would lead to the converted file, so the backup has to hold the
    // old bytes themselves.
    EXPECT_FALSE(fs::is_symlink(kept));
    EXPECT_EQ(TempDrive::read(kept), users);
}

// Each failure found by the checks ends the run before anything has changed.
struct Refusal {
    const char *what;
    // A plain function pointer, so the lambdas capture nothing and reach the drive and the members
    // through the fixture passed in.
    void (*arrange)(Release12Conversion &);
    int code;
    const char *report; // on standard error, or on the console for the protocol count
};

TEST_P(Release12Conversion, RefusalsChangeNothing) {
    const std::vector<Refusal> refusals = {
        {"missing STATUS.DAT",
         [](Release12Conversion &t) { fs::remove(t.drive.home() / "STATUS.DAT"); }, 2,
         "C:\\BBS\\STATUS.DAT: file not found"},
        {"STUFF.DAT present",
         [](Release12Conversion &t) { TempDrive::write(t.drive.home() / "STUFF.DAT", "old"); }, 5,
         "rename STATUS.DAT to the existing C:\\BBS\\STUFF.DAT: access denied"},
        {"short STATUS.DAT",
         [](Release12Conversion &t) {
             TempDrive::write(t.drive.home() / "STATUS.DAT", t.status.substr(0, 6348));
         },
         100, "C:\\BBS\\STATUS.DAT: read past end of file"},
        {"short STATUS.DAT and STUFF.DAT present",
         [](Release12Conversion &t) {
             // Two faults at once settle the order of the checks: the existing STUFF.DAT is
             // reported, not the short record.
             TempDrive::write(t.drive.home() / "STATUS.DAT", t.status.substr(0, 6000));
             TempDrive::write(t.drive.home() / "STUFF.DAT", "old");
         },
         5, "rename STATUS.DAT to the existing C:\\BBS\\STUFF.DAT: access denied"},
        {"read-only STRING.DAT", [](Release12Conversion &t) { t.read_only("STRING.DAT"); }, 5,
         "C:\\BBS\\GFILES\\STRING.DAT: access denied"},
        {"read-only POLIST.DAT", [](Release12Conversion &t) { t.read_only("POLIST.DAT"); }, 5,
         "C:\\BBS\\GFILES\\POLIST.DAT: access denied"},
        {"read-only user list", [](Release12Conversion &t) { t.read_only("USER.LST"); }, 5,
         "C:\\BBS\\GFILES\\USER.LST: access denied"},
        {"USER.$$$ a directory",
         [](Release12Conversion &t) { fs::create_directory(t.gfiles / "USER.$$$"); }, 5,
         "C:\\BBS\\GFILES\\USER.$$$: access denied"},
        {"POLIST.$$$ a directory",
         [](Release12Conversion &t) { fs::create_directory(t.gfiles / "POLIST.$$$"); }, 5,
         "C:\\BBS\\GFILES\\POLIST.$$$: access denied"},
        {"missing STRING.DAT", [](Release12Conversion &t) { fs::remove(t.gfiles / "STRING.DAT"); },
         2, "C:\\BBS\\GFILES\\STRING.DAT: file not found"},
        {"missing POLIST.DAT", [](Release12Conversion &t) { fs::remove(t.gfiles / "POLIST.DAT"); },
         2, "C:\\BBS\\GFILES\\POLIST.DAT: file not found"},
        {"51 protocols",
         [](Release12Conversion &t) {
             TempDrive::write(t.gfiles / "POLIST.DAT", Bytes(51 * 768, 'p'));
         },
         50, "C:\\BBS\\GFILES\\POLIST.DAT holds 51 protocols;\nat most 50 can be converted."},
        {"empty user list",
         [](Release12Conversion &t) { TempDrive::write(t.gfiles / "USER.LST", ""); }, 100,
         "C:\\BBS\\GFILES\\USER.LST: read past end of file"},
        {"GFILES path without its backslash",
         [](Release12Conversion &t) {
             // The path and the file name are joined as they stand, which gives GFILESSTRING.DAT.
             // STATUS.DAT is already on disk at this point, so the changed record has to be
             // written again.
             put_text(t.status, 1000, "C:\\BBS\\GFILES");
             t.write_all();
         },
         2, "C:\\BBS\\GFILESSTRING.DAT: file not found"},
        {"GFILES directory missing",
         [](Release12Conversion &t) {
             put_text(t.status, 1000, "C:\\BBS\\NOWHERE\\");
             t.write_all();
         },
         3, "C:\\BBS\\NOWHERE\\STRING.DAT: path not found"},
    };
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        // All cases share one fixture, and some alter the status member, so it is made anew for
        // each.
        status = system_record(random, "C:\\BBS\\GFILES\\", "C:\\BBS\\TEMP\\");
        fs::remove(drive.home() / "STUFF.DAT");
        // Clears away read-only files, which could block rewriting, and directories standing under
        // work file names.
        fs::remove_all(gfiles);
        fs::create_directory(gfiles);
        write_all();
        refusal.arrange(*this);
        // Taken after the arrangement, so the damage done on purpose belongs to the expected
        // state.
        const Snapshot before = snapshot(drive.root());
        const ProgramResult result = run();
        EXPECT_EQ(result.exit_code, refusal.code);
        // Code 50 comes with a message on standard output and is not checked for a runtime error
        // line; the other refusals report on standard error.
        const std::string where = refusal.code == 50 ? result.out : result.err;
        EXPECT_NE(where.find(refusal.report), std::string::npos) << result.out << result.err;
        if (refusal.code != 50) {
            char line[32];
            // Three digits with leading zeros make the line exactly 17 characters, as in "Runtime
            // error 002", the length compared below.
            std::snprintf(line, sizeof line, "Runtime error %03d", refusal.code);
            EXPECT_EQ(runtime_error_of(result).substr(0, 17), line);
        }
        EXPECT_EQ(snapshot(drive.root()), before) << "a refused run changed a file";
        EXPECT_FALSE(began_changing(result)) << result.out;
    }
}

// Names each instance after its program instead of its index. GoogleTest requires these names to
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Programs, Release12Conversion, ::testing::ValuesIn(programs),
                         [](const auto &program) { return std::string(program.param.name); });

} // namespace
} // namespace torva::testing
