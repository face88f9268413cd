/*
 * The tests drive the platform layer's DOS-style file calls against real host folders and check
 * the DOS names, codes and host files that come out. Nearly every test first builds a TempDrive,
 * whose home folder is what the calls see as C:\BBS, then plants host files directly through
 * std::filesystem and calls the pf functions with DOS spellings. Results are checked from both
 * sides: the returned code, and the state left on the host, so that a refused call is also shown
 * to have changed nothing. The tests share process-wide state, namely the working directory, the
 * TORVA_DRIVE_ variables, a resource limit and a signal handler, so they cannot run in parallel
 * threads of one process. Tests that need root, or a feature the host lacks, skip themselves.
 */
#include "platform/dos_fs.h"
#include "platform/durable.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <functional>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "support/non_files.h"
#include "support/temp_drive.h"

namespace pf = torva::platform;
namespace fs = std::filesystem;
using torva::testing::NonFile;
using torva::testing::non_files;
using torva::testing::TempDrive;

namespace {

// Sorts the names, so that a comparison does not depend on the order in which the entries were
// listed.
std::vector<std::string> names_of(const std::vector<pf::DirEntry> &entries) {
    std::vector<std::string> names;
    for (const auto &e : entries)
        names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Sets an environment variable for the length of a scope. The destructor unsets it and puts no
// earlier value back. Only the pointer to the name is kept, so the name must outlive the object,
// as a string literal does.
struct ScopedVariable {
    ScopedVariable(const char *name, const std::string &value) : name_(name) {
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { ::unsetenv(name_); }
    const char *name_;
};

// Takes a file system mounted by a test away again, also when the test fails; one still in use
// goes as soon as nothing holds it.
struct Unmount {
    // The mount point. Declare the object after the mount has succeeded and after the TempDrive:
    // locals are destroyed in reverse order, so the file system is taken away before the drive
    // object goes.
    fs::path at;
    ~Unmount() {
        if (::umount(at.c_str()) != 0) ::umount2(at.c_str(), MNT_DETACH);
    }
};

} // namespace

// The host folder is Node1, yet the answer is NODE1: the reported path is in upper case whatever
// the host spelling. Only the root of a drive ends in a backslash.
TEST(current_directory, ReportedAsDosDoes) {
    TempDrive drive;
    EXPECT_EQ(pf::current_directory(), "C:\\BBS");
    fs::create_directories(drive.home() / "Node1");
    fs::current_path(drive.home() / "Node1");
    EXPECT_EQ(pf::current_directory(), "C:\\BBS\\NODE1");
    fs::current_path(drive.root());
    EXPECT_EQ(pf::current_directory(), "C:\\");
}

TEST(current_directory, DeepestMappedDriveHoldsIt) {
    TempDrive drive;
    fs::create_directories(drive.home() / "data");
    // C: already covers this folder from further up, so the working directory lies below two
    // mappings and could be called C:\BBS\DATA or D:\DATA. The mapping nearest to it wins.
    ScopedVariable d("TORVA_DRIVE_D", drive.home().string());
    fs::current_path(drive.home() / "data");
    EXPECT_EQ(pf::current_directory(), "D:\\DATA");
}

TEST(current_directory, WorkingDirectoryOnNoDrive) {
    TempDrive drive;
    fs::create_directories(drive.root() / "elsewhere");
    // Narrows C: from the drive's root to its BBS folder, which leaves the sibling folder outside
    // every mapping. The call then gives an empty optional rather than some made-up path.
    ScopedVariable c("TORVA_DRIVE_C", (drive.root() / "BBS").string());
    fs::current_path(drive.root() / "elsewhere");
    EXPECT_FALSE(pf::current_directory().has_value());
    EXPECT_NE(pf::unmapped_directory_message().find("TORVA_DRIVE_C"), std::string::npos);
    // The mapping of C: is sound here, so the message must not blame it; the phrase may appear
    // only once a mapping points to a missing folder, as D: does below.
    EXPECT_EQ(pf::unmapped_directory_message().find("names no folder"), std::string::npos);
    // A mapping to a folder that is not there is named as the cause.
    ScopedVariable d("TORVA_DRIVE_D", (drive.root() / "gone").string());
    EXPECT_NE(pf::unmapped_directory_message().find(
                  "TORVA_DRIVE_D=" + (drive.root() / "gone").string() + " names no folder"),
              std::string::npos);
}

// With no mapping, C: stands for the host's root folder, so a working directory of /tmp/x/BBS is
// reported as C:\TMP\X\BBS.
TEST(current_directory, RootWhenNoMappingIsSet) {
    TempDrive drive;
    ::unsetenv("TORVA_DRIVE_C");
    const fs::path cwd = fs::current_path();
    std::string expected = "C:";
    // relative_path() drops the leading slash, so the loop sees only folder names and puts one
    // backslash before each.
    for (const auto &part : cwd.relative_path()) {
        std::string name = part.string();
        // The cast to unsigned char matters: toupper is undefined for negative values, which a
        // plain char holds for bytes above 127.
        for (auto &c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        expected += "\\" + name;
    }
    EXPECT_EQ(pf::current_directory(), expected);
}

// Expansion works on the text alone: none of the folders named below C:\BBS exist, and D: is
// expanded without a folder behind it.
TEST(full_path, Expansion) {
    TempDrive drive;
    const std::pair<const char *, const char *> cases[] = {
        {"gfiles", "C:\\BBS\\GFILES"},
        {"GFILES\\", "C:\\BBS\\GFILES"},
        {"gfiles/sub\\x.dat", "C:\\BBS\\GFILES\\SUB\\X.DAT"},
        {".\\a\\.\\b", "C:\\BBS\\A\\B"},
        {"..\\other", "C:\\OTHER"},
        {"..\\..\\..\\up", "C:\\UP"},
        {"\\msgs\\", "C:\\MSGS"},
        {"c:\\bbs\\temp", "C:\\BBS\\TEMP"},
        {"C:", "C:\\"},
        {"d:", "D:\\"},
        {"d:files", "D:\\FILES"},
        {"", "C:\\BBS"},
        {".", "C:\\BBS"},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(pf::full_path(name), expected) << name;
}

TEST(resolve, CaseInsensitiveLookupAndUpperCaseCreation) {
    TempDrive drive;
    fs::create_directory(drive.home() / "gfiles");
    TempDrive::write(drive.home() / "gfiles" / "user.lst", "u");

    // An entry that exists is found without regard to case, and the host path keeps the spelling
    // it has on disk, not the one asked for.
    const auto found = pf::resolve("C:\\BBS\\GFILES\\USER.LST");
    EXPECT_TRUE(found.exists);
    EXPECT_EQ(found.host, drive.home() / "gfiles" / "user.lst");

    pf::FileHandle file;
    // Two rules meet in one path: the folder exists and keeps its lower-case host name, while the
    // new file is made in upper case.
    ASSERT_EQ(pf::create_file("Gfiles\\string.dat", file), 0);
    ASSERT_EQ(pf::close_file(file), 0);
    EXPECT_TRUE(fs::exists(drive.home() / "gfiles" / "STRING.DAT"));

    // On a case-sensitive host these could become three files. They must all reach STUFF.DAT, and
    // each create empties it, so only the last spelling is left as its content. Each spelling is 9
    // characters long, which is the count written.
    for (const char *spelling : {"stuff.dat", "STUFF.DAT", "Stuff.Dat"}) {
        ASSERT_EQ(pf::create_file(spelling, file), 0) << spelling;
        ASSERT_EQ(pf::write_file(file, spelling, 9), 0);
        ASSERT_EQ(pf::close_file(file), 0);
    }
    EXPECT_EQ(names_of(pf::find_entries("*.DAT")), std::vector<std::string>{"STUFF.DAT"});
    EXPECT_EQ(TempDrive::read(drive.home() / "STUFF.DAT"), "Stuff.Dat");
}

// Names longer than 8.3 are cut as DOS cuts them, so that the BBS under DOS finds what was made
// under the name it was given; a longer host name that is already there is still found.
TEST(resolve, LongNamesAreCutAsDosCutsThem) {
    TempDrive drive;
    // The base is cut to 8 characters and the extension to 3: gfiles-long-name becomes GFILES-L,
    // and MESSAGES.TOOLONG becomes MESSAGES.TOO.
    EXPECT_EQ(pf::make_directory("gfiles-long-name"), 0);
    EXPECT_TRUE(fs::is_directory(drive.home() / "GFILES-L"));
    pf::FileHandle file;
    ASSERT_EQ(pf::create_file("GFILES-LONG-NAME\\MESSAGES.TOOLONG", file), 0);
    ASSERT_EQ(pf::close_file(file), 0);
    EXPECT_TRUE(fs::exists(drive.home() / "GFILES-L" / "MESSAGES.TOO"));
    EXPECT_TRUE(pf::resolve("gfiles-l\\messages.too").exists);
    EXPECT_EQ(pf::make_directory("GFILES-LONGER"), 5); // the same DOS name

    fs::create_directory(drive.home() / "LongHostFolder");
    // The full host name is tried as well as the cut one; if only the cut name were looked up,
    // LongHostFolder could not be reached.
    EXPECT_EQ(pf::resolve("LONGHOSTFOLDER").host, drive.home() / "LongHostFolder");
    // A name with two dots whose parts are all short is passed on unchanged, even though nothing
    // of that name exists.
    EXPECT_EQ(pf::resolve("A.B.CD").host, drive.home() / "A.B.CD");
}

// When several host names differ only in case, the choice must be the same on every run and not
// follow the order of the folder listing.
TEST(resolve, ExactNameWinsThenFirstByteWise) {
    TempDrive drive;
    TempDrive::write(drive.home() / "fOO.dat", "lower");
    TempDrive::write(drive.home() / "Foo.Dat", "mixed");
    // No FOO.DAT exists yet, so the first name in byte order is taken: "F" (0x46) sorts before "f"
    // (0x66), hence Foo.Dat before fOO.dat.
    EXPECT_EQ(pf::resolve("foo.dat").host, drive.home() / "Foo.Dat");
    TempDrive::write(drive.home() / "FOO.DAT", "upper");
    EXPECT_EQ(pf::resolve("foo.dat").host, drive.home() / "FOO.DAT");
}

TEST(resolve, StartsFromTheWorkingDirectoryItself) {
    // Two host folders that DOS cannot tell apart: the one the program runs in is the home.
    TempDrive drive;
    // BBS exists already, and an upper-case lookup of C:\BBS from the root would pick that one.
    // Resolving a relative name from the working directory itself keeps the new file in bbs.
    fs::create_directory(drive.root() / "bbs");
    fs::current_path(drive.root() / "bbs");
    ASSERT_EQ(pf::current_directory(), "C:\\BBS");
    pf::FileHandle file;
    ASSERT_EQ(pf::create_file("x.dat", file), 0);
    EXPECT_TRUE(fs::exists(drive.root() / "bbs" / "X.DAT"));
    EXPECT_FALSE(fs::exists(drive.root() / "BBS" / "X.DAT"));
}

// Only the last part of a path may be missing. A missing folder on the way, a plain file used as a
// folder and a drive letter without a mapping all give path_not_found.
TEST(resolve, MissingDirectoryOnTheWay) {
    TempDrive drive;
    TempDrive::write(drive.home() / "plain", "");
    EXPECT_EQ(pf::resolve("NOPE\\X.DAT").error, pf::dos_error::path_not_found);
    EXPECT_EQ(pf::resolve("plain\\X.DAT").error, pf::dos_error::path_not_found);
    EXPECT_EQ(pf::resolve("Q:\\X.DAT").error, pf::dos_error::path_not_found);
    const auto fresh = pf::resolve("new.dat");
    // A missing last part is no error: exists is false and host holds the upper-case path at which
    // the file would be made, which is what a create needs.
    EXPECT_EQ(fresh.error, 0);
    EXPECT_FALSE(fresh.exists);
    EXPECT_EQ(fresh.host, drive.home() / "NEW.DAT");
}

TEST(wildcard_match, DosRules) {
    struct Case {
        const char *mask;
        const char *name;
        bool matches;
    };
    // Base and extension are matched separately. A "*" takes the rest of its part, so what follows
    // it there is ignored and "A*B.X" matches AZZ.X. A "?" at the end may match nothing: "S?.DAT"
    // takes S.DAT and ST.DAT, but not STU.DAT. A mask without an extension matches only names
    // without one, so "*" takes TEST and refuses TEST.EXE, while "*.*" takes both.
    const Case cases[] = {
        {"*.DIR", "sysop.dir", true},
        {"*.DIR", "MISC.DIR", true},
        {"*.DIR", "DIR", false},
        {"*.DIR", "a.dirx", false},
        {"*", "TEST.EXE", false},
        {"*", "TEST", true},
        {"*.*", "TEST", true},
        {"*.*", "TEST.EXE", true},
        {"S?.DAT", "S.DAT", true},
        {"S?.DAT", "ST.DAT", true},
        {"S?.DAT", "STU.DAT", false},
        {"A*B.X", "AZZ.X", true},
        {"STUFF.DAT", "stuff.dat", true},
        {"STUFF.DAT", "STUFF.DA", false},
        {"*.ANS", "welcome.ans", true},
        {"????????.???", "GFILES", true},
        {"*.DIR", ".", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pf::wildcard_match(c.mask, c.name), c.matches) << c.mask << " ~ " << c.name;
}

TEST(find_entries, WildcardsWithoutRegardToCaseDirectoriesIncluded) {
    TempDrive drive;
    TempDrive::write(drive.home() / "sysop.dir", "");
    TempDrive::write(drive.home() / "MISC.DIR", "");
    TempDrive::write(drive.home() / "misc.txt", "");
    fs::create_directory(drive.home() / "OLD.DIR");
    const auto entries = pf::find_entries("*.DIR");
    EXPECT_EQ(names_of(entries), (std::vector<std::string>{"MISC.DIR", "OLD.DIR", "SYSOP.DIR"}));
    // Each entry carries two names: name is the upper-case DOS form, host_name the spelling on
    // disk. They differ only for sysop.dir, the one file here made in lower case.
    for (const auto &e : entries) {
        EXPECT_EQ(e.is_directory, e.name == "OLD.DIR");
        EXPECT_EQ(e.host_name, e.name == "SYSOP.DIR" ? "sysop.dir" : e.name);
    }
    EXPECT_EQ(names_of(pf::find_entries("C:\\BBS\\misc.*")),
              (std::vector<std::string>{"MISC.DIR", "MISC.TXT"}));
    EXPECT_TRUE(pf::find_entries("*.MNU").empty());
    // A missing folder gives an empty list, the same as a mask that matches nothing, so a caller
    // cannot tell the two apart from the result.
    EXPECT_TRUE(pf::find_entries("NOWHERE\\*.*").empty());
    // A mask without wildcards works as a lookup of one name, again in any case.
    EXPECT_EQ(names_of(pf::find_entries("Sysop.Dir")), std::vector<std::string>{"SYSOP.DIR"});
    // A drive with no directory is that drive's current directory, not its root.
    TempDrive::write(drive.root() / "ROOT.DIR", "");
    EXPECT_EQ(names_of(pf::find_entries("C:sysop.dir")), std::vector<std::string>{"SYSOP.DIR"});
    EXPECT_EQ(names_of(pf::find_entries("c:*.dir")),
              (std::vector<std::string>{"MISC.DIR", "OLD.DIR", "SYSOP.DIR"}));
    // A long name is found under the name DOS makes of it.
    EXPECT_EQ(names_of(pf::find_entries("SYSOP.DIRECTORY")), std::vector<std::string>{"SYSOP.DIR"});
}

// The codes keep three cases apart: 2 when only the file is missing, 3 when a folder on the way is
// missing, and 5 when the entry is there but access is denied, as for a directory opened as a
// file.
TEST(files, OpenErrorsCarryDosCodes) {
    TempDrive drive;
    fs::create_directory(drive.home() / "DIR");
    pf::FileHandle file;
    // Opening for read and write does not create the file; a missing one stays an error.
    EXPECT_EQ(pf::open_file("missing.dat", pf::OpenMode::read_write, file), 2);
    EXPECT_EQ(pf::open_file("NOPE\\missing.dat", pf::OpenMode::read_write, file), 3);
    EXPECT_EQ(pf::open_file("DIR", pf::OpenMode::read_only, file), 5);
    EXPECT_EQ(pf::create_file("DIR", file), 5);
    EXPECT_EQ(pf::create_file("NOPE\\X.DAT", file), 3);
    EXPECT_EQ(pf::delete_file("missing.dat"), 2);
    // A file without write permission is read-only, for root as well.
    TempDrive::write(drive.home() / "RO.DAT", "x");
    fs::permissions(drive.home() / "RO.DAT", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(pf::open_file("ro.dat", pf::OpenMode::read_write, file), 5);
    EXPECT_EQ(pf::create_file("ro.dat", file), 5);
    // The host asks only for write access to the folder when a file is deleted, so the refusal has
    // to come from looking at the file's own mode.
    EXPECT_EQ(pf::delete_file("ro.dat"), 5);
    EXPECT_EQ(TempDrive::read(drive.home() / "RO.DAT"), "x");
    EXPECT_EQ(pf::open_file("ro.dat", pf::OpenMode::read_only, file), 0);
}


// A FIFO would make a read wait for a writer, /dev/zero give bytes for ever: every open and
// create of such a name is refused with 5 at once, saying what it is, and leaves it as it was.
// An alarm ends the test rather than let a wait that comes back hang the suite.
// A mode read back from a journal may ask for anything: a directory gets its read, write and
// search bits only, never a set-user-ID, set-group-ID or sticky bit; the set-group-ID bit a
// new directory takes from its parent stays.
TEST(files, ADirectoryModeGivesThePermissionBitsOnly) {
    TempDrive drive;
    fs::create_directory(drive.home() / "DOORS");
    // Asks for all twelve mode bits; the three above 0777 must be dropped without an error.
    ASSERT_EQ(pf::set_entry_mode("DOORS", 07777), 0);
    struct stat st {};
    ASSERT_EQ(::stat((drive.home() / "DOORS").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0777u);

    // The parent is given the set-group-ID bit, which a folder made inside it takes over on hosts
    // that support this.
    fs::create_directory(drive.home() / "SHARED");
    ::chmod((drive.home() / "SHARED").c_str(), 02775);
    fs::create_directory(drive.home() / "SHARED" / "NODE");
    ASSERT_EQ(::stat((drive.home() / "SHARED" / "NODE").c_str(), &st), 0);
    // Without the inherited bit there is nothing to preserve, so the rest of the test would prove
    // nothing.
    if ((st.st_mode & S_ISGID) == 0) GTEST_SKIP() << "the file system gives no set-group-ID bit";
    ASSERT_EQ(pf::set_entry_mode("SHARED\\NODE", 0750), 0);
    ASSERT_EQ(::stat((drive.home() / "SHARED" / "NODE").c_str(), &st), 0);
    // 0750 was asked for and 02000 was there before, so 02750 is the result: the call replaces the
    // permission bits and keeps the inherited one.
    EXPECT_EQ(st.st_mode & 07777, 02750u);
}

TEST(files, OnlyARegularFileIsOpened) {
    for (const NonFile &non_file : non_files(true)) {
        SCOPED_TRACE(non_file.kind);
        TempDrive drive;
        // Each kind gets a fresh drive, so every non-file stands at the same name and the calls
        // below need no special cases.
        const fs::path at = drive.home() / "USER.LST";
        ASSERT_TRUE(non_file.make(at));
        // symlink_status looks at the entry itself and does not follow a link, so the comparison
        // at the end notices if the entry was replaced.
        const auto type_before = fs::symlink_status(at).type();
        ::alarm(10);
        pf::FileHandle file;
        const std::string reason = std::string("it is ") + non_file.kind + ", not a file";
        EXPECT_EQ(pf::open_file("user.lst", pf::OpenMode::read_only, file), 5);
        EXPECT_EQ(pf::refusal_reason(), reason);
        EXPECT_EQ(pf::open_file("user.lst", pf::OpenMode::read_write, file), 5);
        EXPECT_EQ(pf::refusal_reason(), reason);
        EXPECT_EQ(pf::create_file("user.lst", file), 5);
        EXPECT_FALSE(file.is_open());
        std::string kind;
        // The same refusal on the variant that takes a host path: it hands the kind back through
        // its own argument, without the sentence that refusal_reason() builds.
        EXPECT_EQ(pf::open_host_file(at, file, kind), 5);
        EXPECT_EQ(kind, non_file.kind);
        ::alarm(0);
        EXPECT_EQ(fs::symlink_status(at).type(), type_before);
    }
    // A link to a regular file is read through as before.
    TempDrive drive;
    TempDrive::write(drive.root() / "SHARED.LST", "records");
    fs::create_symlink(drive.root() / "SHARED.LST", drive.home() / "USER.LST");
    pf::FileHandle file;
    ASSERT_EQ(pf::open_file("USER.LST", pf::OpenMode::read_only, file), 0);
    char bytes[8] = {};
    std::size_t got = 0;
    // The buffer holds 8 bytes and the file 7, so this read meets the end of the file. That is a
    // success with a smaller count, not an error.
    EXPECT_EQ(pf::read_file(file, bytes, sizeof bytes, got), 0);
    EXPECT_EQ(std::string(bytes, got), "records");
    // A successful open clears the reason, so the text left by earlier refusals is not taken for a
    // new one.
    EXPECT_EQ(pf::refusal_reason(), "");
}

TEST(files, NamesDosCannotHoldAreRefused) {
    TempDrive drive;
    TempDrive::write(drive.home() / "A.DAT", "a");
    pf::FileHandle file;
    // The host would accept these characters, so the check must come from the layer itself.
    // Wildcards are among them: a file called A?B.DAT could not be told from a mask.
    for (const char *name :
         {"a*b", "A?B.DAT", "X\"Y", "A<B", "A|B", "A+B", "A=B", "A;B", "A,B", "A[B]"}) {
        EXPECT_EQ(pf::make_directory(name), 3) << name;
        EXPECT_EQ(pf::create_file(name, file), 3) << name;
        EXPECT_EQ(pf::rename_file("A.DAT", name), 3) << name;
    }
    // A.DAT is still the only entry: no refused call left a file or folder behind, and none of the
    // renames took effect.
    EXPECT_EQ(std::distance(fs::directory_iterator(drive.home()), fs::directory_iterator()), 1);
    // Digits in an extension and the dollar sign are allowed; work files depend on the latter.
    EXPECT_EQ(pf::make_directory("TGCONV.001"), 0);
    EXPECT_EQ(pf::create_file("USER.$$$", file), 0);
}

TEST(files, WriteTheDiskCannotTakeIs101) {
    // A file that may grow no further takes no byte more, as on a full disk.
    TempDrive drive;
    TempDrive::write(drive.home() / "FULL.DAT", "");
    pf::FileHandle file;
    ASSERT_EQ(pf::open_file("FULL.DAT", pf::OpenMode::read_write, file), 0);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Passing the size limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with EFBIG instead and can be turned into a code.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = before;
    // Only the soft limit is lowered. The hard limit stays as it was, because a process without
    // privileges could not raise it again.
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    // The limit holds for every file the process writes, including a log of the test run. The code
    // is therefore stored and checked only after the limit has been lifted.
    const int code = pf::write_file(file, "abc", 3);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(code, 101);
}

TEST(files, HostErrorsAsDosCodes) {
    struct Case {
        int host_errno;
        int code;
    };
    // ENOSPC, EDQUOT and EFBIG all mean that no more bytes can be stored and share 101. ENOENT is
    // the only one here that gives 2; the errors about the path itself give 3.
    for (const Case &c :
         {Case{ENOSPC, 101}, Case{EDQUOT, 101}, Case{EFBIG, 101}, Case{EROFS, 5}, Case{EACCES, 5},
          Case{ENOENT, 2}, Case{ENOTDIR, 3}, Case{ELOOP, 3}, Case{ENAMETOOLONG, 3}})
        EXPECT_EQ(pf::dos_code_from_errno(c.host_errno), c.code) << std::strerror(c.host_errno);
    // A file where a directory should be is a path not found, whether the name says so or a
    // link leads through it (the host's ENOTDIR), as is a link that leads to itself (ELOOP).
    TempDrive drive;
    TempDrive::write(drive.home() / "STUFF.DAT", "x");
    // The target of a relative link is read from the folder holding the link, so this one leads
    // through the plain file STUFF.DAT as if it were a folder.
    fs::create_symlink("STUFF.DAT/X", drive.home() / "THROUGH.DAT");
    fs::create_symlink("LOOP.DAT", drive.home() / "LOOP.DAT");
    pf::FileHandle file;
    EXPECT_EQ(pf::open_file("C:\\BBS\\STUFF.DAT\\X", pf::OpenMode::read_only, file), 3);
    EXPECT_EQ(pf::create_file("STUFF.DAT\\X", file), 3);
    EXPECT_EQ(pf::open_file("THROUGH.DAT", pf::OpenMode::read_only, file), 3);
    EXPECT_EQ(pf::open_file("LOOP.DAT", pf::OpenMode::read_only, file), 3);
}

TEST(create_work_file, IsAlwaysANewFileOfItsOwn) {
    TempDrive drive;
    pf::FileHandle file;
    // A leftover work file of an earlier run, under any case, gives way to an empty new one.
    TempDrive::write(drive.home() / "user.$$$", "leftover");
    // The leftover is found without regard to case, and the new file takes over its lower-case
    // host name, which is why it is read back as user.$$$.
    ASSERT_EQ(pf::create_work_file("USER.$$$", "USER.DAT", file), 0);
    EXPECT_EQ(pf::write_file(file, "new", 3), 0);
    EXPECT_EQ(pf::close_file(file), 0);
    EXPECT_EQ(TempDrive::read(drive.home() / "user.$$$"), "new");

    // A link planted at the name is removed, and what it points to stays as it is.
    TempDrive::write(drive.home() / "VICTIM", "precious");
    // If the link were followed, emptying the work file would empty VICTIM. The entry itself must
    // be removed and a regular file made in its place.
    fs::create_symlink(drive.home() / "VICTIM", drive.home() / "STUFF.$$$");
    ASSERT_EQ(pf::create_work_file("STUFF.$$$", "STUFF.DAT", file), 0);
    EXPECT_EQ(pf::close_file(file), 0);
    EXPECT_FALSE(fs::is_symlink(drive.home() / "STUFF.$$$"));
    EXPECT_EQ(fs::file_size(drive.home() / "STUFF.$$$"), 0u);
    EXPECT_EQ(TempDrive::read(drive.home() / "VICTIM"), "precious");

    // Not everything gives way: a directory or a read-only file at the name is refused with 5 and
    // left alone.
    fs::create_directory(drive.home() / "EVENTS.$$$");
    EXPECT_EQ(pf::create_work_file("EVENTS.$$$", "EVENTS.DAT", file), 5);
    TempDrive::write(drive.home() / "NAMES.$$$", "kept");
    fs::permissions(drive.home() / "NAMES.$$$", fs::perms::owner_read);
    EXPECT_EQ(pf::create_work_file("NAMES.$$$", "NAMES.DAT", file), 5);
    EXPECT_EQ(TempDrive::read(drive.home() / "NAMES.$$$"), "kept");
    EXPECT_EQ(pf::create_work_file("NOPE\\USER.$$$", "NOPE\\USER.DAT", file), 3);
    EXPECT_EQ(pf::create_work_file("A*B.$$$", "A*B.DAT", file), 3);
}

// The host's plain rename would silently overwrite the target. The DOS rule is to refuse, and the
// target is looked up without regard to case, so stuff.dat collides with STUFF.DAT.
TEST(rename_file, RefusesAnExistingNewName) {
    TempDrive drive;
    TempDrive::write(drive.home() / "status.dat", "old");
    TempDrive::write(drive.home() / "STUFF.DAT", "keep");
    EXPECT_EQ(pf::rename_file("STATUS.DAT", "stuff.dat"), 5);
    EXPECT_EQ(TempDrive::read(drive.home() / "STUFF.DAT"), "keep");
    EXPECT_EQ(pf::rename_file("GONE.DAT", "NEW.DAT"), 2);
    EXPECT_EQ(pf::rename_file("STATUS.DAT", "NOPE\\NEW.DAT"), 3);
    fs::remove(drive.home() / "STUFF.DAT");
    // With the target gone the same call succeeds, and the new name is written in upper case
    // although it was given in lower case.
    EXPECT_EQ(pf::rename_file("STATUS.DAT", "stuff.dat"), 0);
    EXPECT_EQ(TempDrive::read(drive.home() / "STUFF.DAT"), "old");
    EXPECT_FALSE(fs::exists(drive.home() / "status.dat"));
}

TEST(replace_file, TakesTheOldNameWhateverItsCase) {
    TempDrive drive;
    TempDrive::write(drive.home() / "events.dat", "old");
    TempDrive::write(drive.home() / "EVENTS.TMP", "new");
    // Unlike a rename, an existing target is expected here. The new content appears under the host
    // name already there, events.dat, so no second file differing only in case comes into being.
    EXPECT_EQ(pf::replace_file("EVENTS.TMP", "EVENTS.DAT"), 0);
    EXPECT_EQ(TempDrive::read(drive.home() / "events.dat"), "new");
    EXPECT_FALSE(fs::exists(drive.home() / "EVENTS.TMP"));
    // The first call moved the work file away, so repeating it finds no source and gives 2.
    EXPECT_EQ(pf::replace_file("EVENTS.TMP", "EVENTS.DAT"), 2);
}

TEST(link_file, KeepsTheOldFileUnderASecondName) {
    TempDrive drive;
    TempDrive::write(drive.home() / "USER.LST", "users");
    fs::create_directory(drive.home() / "BACKUP");
    EXPECT_EQ(pf::link_file("user.lst", "backup\\user.lst"), 0);
    EXPECT_EQ(TempDrive::read(drive.home() / "BACKUP" / "USER.LST"), "users");
    // An existing second name is refused, so an earlier backup is never overwritten by this call.
    EXPECT_EQ(pf::link_file("user.lst", "backup\\user.lst"), 5);
}

// The user file as the BBS keeps it: readable by the BBS's own user only.
class ReplaceKeepsTheFile : public ::testing::Test {
public:
    // Every test starts with a finished work file holding "new" and an empty BACKUP folder; each
    // adds its own old file.
    void SetUp() override {
        TempDrive::write(drive.home() / "USER.$$$", "new");
        fs::create_directories(drive.home() / "BACKUP");
    }
    // Follows links, so it describes the file behind one. EXPECT does not stop the test, and the
    // structure starts zeroed, so a failed call still returns defined values.
    static struct stat stat_of(const fs::path &path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st;
    }

    // A fixture member, so it is built before SetUp() runs and outlives the locals of each test
    // body, such as Unmount.
    TempDrive drive;
};

TEST_F(ReplaceKeepsTheFile, ModeOwnerAndGroup) {
    const fs::path users = drive.home() / "USER.LST";
    TempDrive::write(users, "old");
    // The old file gets 0600 and the work file 0644, so the mode found after the replacement shows
    // which of the two it came from.
    ASSERT_EQ(::chmod(users.c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        // The ids need no account on the host. They only have to differ from those of the user
        // running the test, whose ids the work file carries.
        ASSERT_EQ(::chown(users.c_str(), 4321, 4322), 0);
    }
    ASSERT_EQ(::chmod((drive.home() / "USER.$$$").c_str(), 0644), 0);

    EXPECT_EQ(pf::replace_file("USER.$$$", "user.lst"), 0);
    EXPECT_EQ(TempDrive::read(users), "new");
    const struct stat st = stat_of(users);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The mode has already been checked by now; only the owner and group checks are left out
    // without root.
    if (!root) GTEST_SKIP() << "giving a file another owner needs root";
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
}

TEST_F(ReplaceKeepsTheFile, SymbolicLinkStaysAndTheFileBehindItIsReplaced) {
    const fs::path real = drive.root() / "DATA" / "USERS.BIN";
    fs::create_directories(real.parent_path());
    TempDrive::write(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    // Read from the folder of the link, this target leads out of BBS into DATA beside it.
    fs::create_symlink("../DATA/USERS.BIN", drive.home() / "USER.LST");

    // The backup is taken before the replacement and must still read "old" afterwards, so the new
    // content may not be written into the old file.
    ASSERT_EQ(pf::link_file("USER.LST", "BACKUP\\USER.LST"), 0);
    EXPECT_EQ(pf::replace_file("USER.$$$", "USER.LST"), 0);
    EXPECT_TRUE(fs::is_symlink(drive.home() / "USER.LST"));
    EXPECT_EQ(TempDrive::read(real), "new");
    EXPECT_EQ(stat_of(real).st_mode & 07777, 0600u);
    EXPECT_FALSE(fs::exists(drive.home() / "USER.$$$"));
    // No work file may be left in the real file's folder either, in case one was used there on the
    // way.
    EXPECT_FALSE(fs::exists(real.parent_path() / "USERS.$$$"));
    // The backup is the old file itself, not a second link that points nowhere from BACKUP.
    EXPECT_FALSE(fs::is_symlink(drive.home() / "BACKUP" / "USER.LST"));
    EXPECT_EQ(TempDrive::read(drive.home() / "BACKUP" / "USER.LST"), "old");
}

// The file behind the link on another file system: the work file cannot be renamed there, so
// it is copied beside the real file first (only root may mount the second one).
TEST_F(ReplaceKeepsTheFile, SymbolicLinkToAnotherFileSystem) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
    const fs::path other = drive.root() / "OTHER";
    fs::create_directories(other);
    if (::mount("tmpfs", other.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // Reached only when the mount succeeded, so the guard never tries to unmount a plain folder.
    const Unmount unmount{other};
    TempDrive::write(other / "USER.LST", "old");
    ASSERT_EQ(::chmod((other / "USER.LST").c_str(), 0640), 0);
    // Another program's work file beside the real file is none of this program's business.
    TempDrive::write(other / "USER.$$$", "someone else's");
    fs::create_symlink(other / "USER.LST", drive.home() / "USER.LST");

    EXPECT_EQ(pf::replace_file("USER.$$$", "USER.LST"), 0);
    EXPECT_TRUE(fs::is_symlink(drive.home() / "USER.LST"));
    EXPECT_EQ(TempDrive::read(other / "USER.LST"), "new");
    EXPECT_EQ(stat_of(other / "USER.LST").st_mode & 07777, 0640u);
    EXPECT_FALSE(fs::exists(drive.home() / "USER.$$$"));
    EXPECT_EQ(TempDrive::read(other / "USER.$$$"), "someone else's");
    // Lists the whole folder instead of asking for one name, because the name of the copy made on
    // the way is not assumed. Only the two files put there by the test may remain.
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(other))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"USER.$$$", "USER.LST"}));
}

// A relative link inside a linked folder: ".." is the parent of the folder the link leads to.
TEST_F(ReplaceKeepsTheFile, RelativeLinkInsideALinkedFolder) {
    // GFILES leads to DATA/gfiles, so "../shared" means DATA/shared. Taking ".." from the path as
    // typed would give BBS/shared, and the last check shows that no such folder was made.
    const fs::path data = drive.root() / "DATA";
    fs::create_directories(data / "gfiles");
    fs::create_directories(data / "shared");
    TempDrive::write(data / "shared" / "USER.LST", "old");
    fs::create_symlink("../shared/USER.LST", data / "gfiles" / "USER.LST");
    fs::create_symlink(data / "gfiles", drive.home() / "GFILES");
    TempDrive::write(drive.home() / "GFILES" / "USER.$$$", "new");

    EXPECT_EQ(pf::check_create("GFILES\\USER.LST"), 0);
    EXPECT_EQ(pf::replace_file("GFILES\\USER.$$$", "GFILES\\USER.LST"), 0);
    EXPECT_EQ(TempDrive::read(data / "shared" / "USER.LST"), "new");
    EXPECT_TRUE(fs::is_symlink(data / "gfiles" / "USER.LST"));
    EXPECT_FALSE(fs::exists(drive.home() / "shared"));
}

// The host's rename looks at the folder's permissions and not at those of the file being replaced,
// so a read-only target must be checked for beforehand. After a refusal the work file is still
// there with its content.
TEST_F(ReplaceKeepsTheFile, ReadOnlyFileOrDirectoryIsNotReplaced) {
    TempDrive::write(drive.home() / "MODEM1.DAT", "old");
    fs::permissions(drive.home() / "MODEM1.DAT", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(drive.home() / "EVENTS.DAT");
    EXPECT_EQ(pf::replace_file("USER.$$$", "MODEM1.DAT"), 5);
    EXPECT_EQ(TempDrive::read(drive.home() / "MODEM1.DAT"), "old");
    EXPECT_EQ(pf::replace_file("USER.$$$", "EVENTS.DAT"), 5);
    EXPECT_TRUE(fs::is_directory(drive.home() / "EVENTS.DAT"));
    EXPECT_EQ(TempDrive::read(drive.home() / "USER.$$$"), "new");
}

TEST(check_create, GivesTheCodeOfTheWriteThatWouldFail) {
    TempDrive drive;
    TempDrive::write(drive.home() / "STUFF.DAT", "x");
    TempDrive::write(drive.home() / "RO.DAT", "x");
    fs::permissions(drive.home() / "RO.DAT", fs::perms::owner_read);
    fs::create_directory(drive.home() / "EVENTS.TMP");
    fs::create_directory(drive.home() / "SHUT");
    // The check follows the link: the link itself says nothing about writing, but the file behind
    // it is read-only, so the answer is 5.
    fs::create_symlink("RO.DAT", drive.home() / "LINK.DAT");
    struct Case {
        const char *name;
        int code;
    };
    for (const Case &c :
         {Case{"NEW.DAT", 0}, Case{"stuff.dat", 0}, Case{"NOPE\\NEW.DAT", 3}, Case{"A*B.DAT", 3},
          Case{"EVENTS.TMP", 5}, Case{"ro.dat", 5}, Case{"LINK.DAT", 5}}) {
        EXPECT_EQ(pf::check_create(c.name), c.code) << c.name;
        pf::FileHandle file;
        // Names expected to pass are not created, since that would empty STUFF.DAT. For the
        // others, the real call must fail with the very code that was foretold.
        if (c.code == 0) continue;
        EXPECT_EQ(pf::create_file(c.name, file), c.code) << c.name;
    }
    // A folder that takes no new name; the kernel lets root write anywhere.
    fs::permissions(drive.home() / "SHUT", fs::perms::owner_read | fs::perms::owner_exec);
    pf::FileHandle file;
    // Compares the two calls with each other rather than with a fixed code, because the outcome
    // depends on the user: root may write here.
    EXPECT_EQ(pf::check_create("SHUT\\NEW.DAT"), pf::create_file("SHUT\\NEW.DAT", file));
    if (::geteuid() != 0) {
        EXPECT_EQ(pf::check_create("SHUT\\NEW.DAT"), 5);
    }
}

// The check of a work-file name agrees with its creation: a link or leftover there gives way.
TEST(check_create_work_file, AgreesWithTheCreationOfTheWorkFile) {
    TempDrive drive;
    TempDrive::write(drive.home() / "OLD.$$$", "leftover");
    TempDrive::write(drive.home() / "RO.$$$", "x");
    fs::permissions(drive.home() / "RO.$$$", fs::perms::owner_read);
    // Writable by its group or by others only: not read-only, whoever the owner is.
    TempDrive::write(drive.home() / "GROUP.$$$", "x");
    // A file counts as read-only only when no write bit is set at all: 0464 & 0222 is 0020 and
    // 0446 & 0222 is 0002, so both give way, while 0400 leaves 0 and is refused.
    fs::permissions(drive.home() / "GROUP.$$$", static_cast<fs::perms>(0464));
    TempDrive::write(drive.home() / "OTHERS.$$$", "x");
    fs::permissions(drive.home() / "OTHERS.$$$", static_cast<fs::perms>(0446));
    fs::create_directory(drive.home() / "DIR.$$$");
    fs::create_directory(drive.home() / "SOMEDIR");
    // A link to a directory is judged as a link and gives way, while the real directory DIR.$$$ is
    // refused. SOMEDIR must survive the removal of the link.
    fs::create_symlink(drive.home() / "SOMEDIR", drive.home() / "TODIR.$$$");
    fs::create_symlink(drive.home() / "GONE" / "X", drive.home() / "NOWHERE.$$$");
    struct Case {
        const char *name;
        int code;
    };
    for (const Case &c :
         {Case{"NEW.$$$", 0}, Case{"old.$$$", 0}, Case{"TODIR.$$$", 0}, Case{"NOWHERE.$$$", 0},
          Case{"GROUP.$$$", 0}, Case{"OTHERS.$$$", 0}, Case{"RO.$$$", 5}, Case{"DIR.$$$", 5},
          Case{"NOPE\\X.$$$", 3}, Case{"A*B.$$$", 3}}) {
        // The check has to come first, because a successful creation replaces the very entry that
        // was to be judged.
        EXPECT_EQ(pf::check_create_work_file(c.name), c.code) << c.name;
        pf::FileHandle file;
        EXPECT_EQ(pf::create_work_file(c.name, "DATA.DAT", file), c.code) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(drive.home() / "SOMEDIR"));
    // A data file behind a link into a folder that is not there: a path not found.
    fs::create_symlink(drive.home() / "GONE" / "USER.LST", drive.home() / "USER.LST");
    // The same kind of dangling link passes as a work file above. There the link is removed, but
    // for a data file it is followed, so the missing folder behind it counts.
    EXPECT_EQ(pf::check_create("USER.LST"), 3);
}

TEST(directories, CreateAndRemoveOne) {
    TempDrive drive;
    EXPECT_EQ(pf::make_directory("GFILES"), 0);
    EXPECT_TRUE(fs::is_directory(drive.home() / "GFILES"));
    EXPECT_EQ(pf::make_directory("gfiles"), 5);
    // Makes one level only: a missing parent is a path not found and is not created along the way.
    EXPECT_EQ(pf::make_directory("NEW\\GFILES"), 3);
    TempDrive::write(drive.home() / "GFILES" / "X", "");
    // A folder with something in it is refused with 5 and its contents are not deleted.
    EXPECT_EQ(pf::remove_directory("GFILES"), 5);
    fs::remove(drive.home() / "GFILES" / "X");
    EXPECT_EQ(pf::remove_directory("gfiles\\"), 0);
    // A missing directory gives 3, where a missing file gives 2 from delete_file.
    EXPECT_EQ(pf::remove_directory("GFILES"), 3);
    EXPECT_TRUE(pf::entry_exists("C:"));
}

TEST(free_bytes, OfTheDrivesHostFolder) {
    TempDrive drive;
    // Drives are numbered from 1 for A:, so 3 is C: and 4 is D:. -1 stands for no answer, which
    // keeps it apart from a full disk with 0 bytes free.
    EXPECT_GT(pf::free_bytes(3), 0);
    EXPECT_EQ(pf::free_bytes(4), -1); // D: is not mapped
    EXPECT_EQ(pf::free_bytes(0), -1);
    EXPECT_GT(pf::free_bytes_at("C:\\BBS"), 0);
    EXPECT_EQ(pf::free_bytes_at("C:\\NOWHERE"), -1);
    if (std::filesystem::exists("/dev/shm")) {
        // A folder of another file system below the drive's folder shows its own figure.
        ScopedVariable d("TORVA_DRIVE_D", "/");
        struct statvfs shm;
        ASSERT_EQ(::statvfs("/dev/shm", &shm), 0);
        const auto expected = static_cast<std::int64_t>(shm.f_bavail * shm.f_frsize);
        // Other programs may write to /dev/shm between the two measurements, so the figures need
        // only agree to within 64 million bytes.
        EXPECT_NEAR(static_cast<double>(pf::free_bytes_at("D:\\DEV\\SHM")),
                    static_cast<double>(expected), 64e6);
    }
}

// On a disk that keeps blocks for root, the free space is what the BBS's account may use: an
// ext2 image with half its blocks kept back shows about half of them.
TEST(free_bytes, LeavesOutTheBlocksKeptForRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a disk image needs root";
    TempDrive drive;
    const fs::path image = drive.root() / "disk.img";
    const fs::path disk = drive.root() / "DISK";
    fs::create_directory(disk);
    // Commands run through the shell with the sbin folders added to the path, as mkfs.ext2 and
    // mount often live there, and their output is thrown away. The result is 0 only on success.
    const auto run = [](const std::string &command) {
        return std::system(
            ("PATH=\"$PATH:/sbin:/usr/sbin\" " + command + " >/dev/null 2>&1").c_str());
    };
    TempDrive::write(image, "");
    // 2 << 20 is 2,097,152 bytes. The empty file is stretched to that size, so that mkfs.ext2 has
    // room for a file system.
    fs::resize_file(image, 2 << 20);
    if (run("mkfs.ext2 -q -F -m 50 '" + image.string() + "'") != 0)
        GTEST_SKIP() << "mkfs.ext2 cannot make a file system here (e2fsprogs missing?)";
    if (run("mount -o loop '" + image.string() + "' '" + disk.string() + "'") != 0)
        GTEST_SKIP() << "cannot mount a disk image here (no loop device?)";
    const Unmount unmount{disk};
    fs::create_directory(disk / "FILES");
    struct statvfs vfs;
    ASSERT_EQ(::statvfs(disk.c_str(), &vfs), 0);
    // Makes sure the two figures are far enough apart for the test to mean something. With 1800
    // blocks free and 800 available, 1200 < 1800 holds; with 1300 available, 1950 would not.
    ASSERT_LT(vfs.f_bavail * 3 / 2, vfs.f_bfree) << "the image keeps too few blocks for root";
    const auto available = static_cast<std::int64_t>(vfs.f_bavail * vfs.f_frsize);
    ScopedVariable d("TORVA_DRIVE_D", disk.string());
    // Nothing else writes to this image, so the figures must match exactly. The last path reaches
    // it through C:, where the folder's own file system must be measured and not that of the
    // drive's root.
    EXPECT_EQ(pf::free_bytes(4), available);
    EXPECT_EQ(pf::free_bytes_at("D:\\FILES"), available);
    EXPECT_EQ(pf::free_bytes_at("C:\\DISK\\FILES"), available);
}

TEST(file_time, KeptToTheNanosecond) {
    TempDrive drive;
    TempDrive::write(drive.home() / "A.DAT", "a");
    // The last three digits of the nanoseconds are not zero, so a time passed on in microseconds
    // would come back as 123,456,000 and fail.
    const pf::FileTime when{694'786'496, 123'456'789};
    EXPECT_EQ(pf::set_file_time("a.dat", when), 0);
    pf::FileTime read_back;
    EXPECT_EQ(pf::get_file_time("A.DAT", read_back), 0);
    EXPECT_EQ(read_back.seconds, when.seconds);
    EXPECT_EQ(read_back.nanoseconds, when.nanoseconds);
    EXPECT_EQ(pf::get_file_time("B.DAT", read_back), 2);
}
