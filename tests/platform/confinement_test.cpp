// The DOS name rules, the escaping of texts for messages, and the confinement of every change
// to the folders mapped as drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_fs.h"
#include "platform/dos_fs_listings.h"
#include "platform/dos_fs_places.h"
#include "platform/dos_names.h"
#include "platform/dos_view.h"
#include "platform/failure.h"
#include "support/temp_drive.h"
#include "support/tree_contents.h"

namespace pf = torva::platform;
namespace fs = std::filesystem;
using torva::testing::TempDrive;
using torva::testing::tree_contents;

// Runs the DOS name functions over tables of inputs, then makes file changes through DOS paths on
// a temporary folder mapped as a drive, and looks at the host's files to see what happened. The
// fixture adds a folder off the drive and a link, OUT, that leads to it; its tests expect code 5
// for a change through such a link, and compare the outside files to show that nothing got
// through. The drive mappings in the environment, the openat2 switch and the setting that ends a
// run on refusal belong to the whole process, so a test that changes one can affect the tests
// after it. The last test needs root, because it checks the owner given to new files.
TEST(dos_names, LastComponentAndFolder) {
    struct Case {
        const char *name, *last, *folder;
    };
    for (const Case &c :
         {Case{"C:\\BBS\\GFILES\\USER.LST", "USER.LST", "C:\\BBS\\GFILES\\"},
          Case{"A:NAME.DAT", "NAME.DAT", "A:"}, Case{"gfiles/x.dat", "x.dat", "gfiles/"},
          Case{"STUFF.DAT", "STUFF.DAT", ""}, Case{"C:\\BBS\\", "", "C:\\BBS\\"}}) {
        // The two parts put together give the name back. The split falls after the last backslash,
        // slash or colon, so A:NAME.DAT gives A: and NAME.DAT, and a name that ends in a backslash
        // has an empty last component.
        EXPECT_EQ(pf::last_component(c.name), c.last) << c.name;
        EXPECT_EQ(pf::folder_part(c.name), c.folder) << c.name;
    }
}

TEST(dos_names, WhichCharactersANameMayHold) {
    // Bytes from 0x80 up count as name characters. The cast to unsigned char in the message prints
    // 0xE9 as 233 even where char is signed.
    for (const char c : std::string("AZaz09!#$%&'()-@^_`{}~\x80\xE9\xFF"))
        EXPECT_TRUE(pf::is_dos_name_character(c)) << int(static_cast<unsigned char>(c));
    // The dot and the blank are refused as single characters, yet the whole names NEWS.MSG and MY
    // FILES pass below, so valid_new_name is more than this test applied to each character.
    for (const char c : std::string("\"*+,./:;<=>?[\\]| \x01\x1B\x7F"))
        EXPECT_FALSE(pf::is_dos_name_character(c)) << int(static_cast<unsigned char>(c));
    EXPECT_TRUE(pf::valid_new_name("NEWS.MSG"));
    EXPECT_TRUE(pf::valid_new_name("MY FILES")); // the DOS calls take blanks inside a name
    EXPECT_FALSE(pf::valid_new_name(""));
    EXPECT_FALSE(pf::valid_new_name("A*B"));
    EXPECT_FALSE(pf::valid_new_name("BELL\x07"));
    EXPECT_FALSE(pf::valid_new_name("DEL\x7F"));
}

TEST(dos_names, UpperCaseIsAsciiWhateverTheLocale) {
    EXPECT_EQ(pf::ascii_upper("user.lst"), "USER.LST");
    EXPECT_EQ(pf::ascii_upper("\xE9t\xE9"), "\xE9T\xE9"); // a byte above 127 is no ASCII letter
    EXPECT_TRUE(pf::is_ascii_letter('q'));
    // 0xC4 is a letter in some 8-bit character sets, which is why a locale's own test could say
    // yes here.
    EXPECT_FALSE(pf::is_ascii_letter('\xC4'));
}

// One work name for a name, whatever shape the name has; each is an 8.3 name as it stands,
// which the programs make under that very name and DOS lists as it is, beside the long name
// it belongs to.
TEST(dos_names, WorkNames) {
    struct Case {
        const char *name, *work;
    };
    // The stem ends at the first dot, is put in upper case, loses the characters that do not fit
    // and is cut to eight. The dropping comes before the cut: "My Menu+1" has nine characters, and
    // cutting first would lose the 1 of MYMENU1. The two bytes of the accented letter are dropped
    // too, although is_dos_name_character takes them, and an empty stem becomes $$$.
    const Case cases[] = {
        {"stuff.dat", "STUFF.$$$"},
        {"NOEXT", "NOEXT.$$$"},
        {"A.B.ANS", "A.$$$"},
        {"VERYLONGNAME.ANS", "VERYLONG.$$$"},
        {"NEWS.MESSAGE", "NEWS.$$$"},
        {"My Menu+1.MNU", "MYMENU1.$$$"},
        {"caf\xC3\xA9.ans", "CAF.$$$"},
        {".ANS", "$$$.$$$"},
        {"TVSETUP.001", "TVSETUP.$$$"},
        {"BACKUP", "BACKUP.$$$"},
        {"USER.$$$", "USER.$$$"},
    };
    TempDrive drive;
    fs::create_directories(drive.home() / "AFILES");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pf::work_name(c.name), c.work);
        EXPECT_TRUE(pf::is_work_name(pf::work_name(c.name)));
        EXPECT_EQ(pf::work_path(std::string("C:\\BBS\\AFILES\\") + c.name),
                  std::string("C:\\BBS\\AFILES\\") + c.work);
        TempDrive::write(drive.home() / "AFILES" / c.name, "data");
        pf::FileHandle work;
        // In the USER.$$$ row the work file and the file it belongs to are one path, which already
        // exists, and the call must still return 0.
        ASSERT_EQ(pf::create_work_file(pf::work_path(std::string("AFILES\\") + c.name),
                                       std::string("AFILES\\") + c.name, work),
                  0);
        ASSERT_EQ(pf::close_file(work), 0);
        EXPECT_TRUE(fs::exists(drive.home() / "AFILES" / c.work));
        const pf::PathView view = pf::view_path(std::string("AFILES\\") + c.work);
        ASSERT_TRUE(view.complete);
        EXPECT_TRUE(view.steps.back().valid_83);
        EXPECT_EQ(view.steps.back().host_name, c.work);
        const auto listed = pf::find_entries(pf::work_name_mask("AFILES\\"));
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                                [&](const pf::DirEntry &e) { return e.name == c.work; }));
        // The folder is emptied after each row, so that the existence check and the listing can be
        // met only by the work file of the row at hand.
        fs::remove_all(drive.home() / "AFILES");
        fs::create_directories(drive.home() / "AFILES");
    }
    EXPECT_EQ(pf::work_path("sysop.DIR"), "SYSOP.$$$");
    EXPECT_EQ(pf::work_path("C:\\BBS.OLD\\USER.LST"), "C:\\BBS.OLD\\USER.$$$");
    EXPECT_EQ(pf::work_path("A:NAMES.LST"), "A:NAMES.$$$");
    // Only the last component is searched for a dot. Taking the last dot of the whole path would
    // cut at BBS.OLD and give C:\BBS.$$$.
    EXPECT_EQ(pf::work_path("C:\\BBS.OLD\\NOEXT"), "C:\\BBS.OLD\\NOEXT.$$$");
    EXPECT_FALSE(pf::is_work_name("USER.LST"));
    // The bare $$$ has no extension and so is no work name; work_name gives $$$.$$$ for an empty
    // stem.
    EXPECT_FALSE(pf::is_work_name("$$$"));
    EXPECT_TRUE(pf::is_work_name("C:\\BBS\\A.B.$$$")); // an older run's work file all the same
}

TEST(escape_controls, EveryControlCharacterAndNothingElse) {
    // Backslashes are left single so that paths stay readable; the escaped text therefore cannot
    // be turned back with certainty.
    EXPECT_EQ(pf::escape_controls("C:\\BBS\\G\n\x1b[2J\\"), "C:\\BBS\\G\\x0A\\x1B[2J\\");
    // The length is given because a string built from the bare literal would end at its leading
    // zero byte and be empty.
    EXPECT_EQ(pf::escape_controls(std::string("\0\x1F\x7F", 3)), "\\x00\\x1F\\x7F");
    EXPECT_EQ(pf::escape_controls("Caf\xC3\xA9 \x80 ~"), "Caf\xC3\xA9 \x80 ~");
}

// A folder on the drive that is a link to a folder off every drive, and the change each
// operation would make through it.
class LinkOffTheDrive : public ::testing::Test {
protected:
    LinkOffTheDrive() {
        std::string pattern = (fs::temp_directory_path() / "torva-off-XXXXXX").string();
        // mkdtemp writes the final name over the X's in the string's own buffer. Fatal gtest
        // assertions cannot be used in a constructor, so a failure here aborts.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        outside = pattern;
        TempDrive::write(outside / "USER.LST", "outside");
        fs::create_directory(outside / "SUB");
        fs::create_symlink(outside, drive.home() / "OUT");
        TempDrive::write(drive.home() / "USER.$$$", "work");
        TempDrive::write(drive.home() / "INSIDE.DAT", "inside");
    }
    ~LinkOffTheDrive() override {
        std::error_code ec;
        // The overload with an error code is used because an exception leaving a destructor would
        // end the whole test program.
        fs::remove_all(outside, ec);
    }
    TempDrive drive;
    fs::path outside;
};

TEST_F(LinkOffTheDrive, EveryChangeIsRefusedAndNamesTheLink) {
    struct Case {
        const char *what;
        std::function<int()> change;
    };
    // The cases share this one handle by reference, so a refused operation that left it open would
    // show in the check after it.
    pf::FileHandle file;
    const Case cases[] = {
        {"create", [&] { return pf::create_file("OUT\\NEW.DAT", file); }},
        {"truncate", [&] { return pf::create_file("OUT\\USER.LST", file); }},
        {"open for writing",
         [&] { return pf::open_file("OUT\\USER.LST", pf::OpenMode::read_write, file); }},
        {"work file", [&] { return pf::create_work_file("OUT\\USER.$$$", "OUT\\USER.LST", file); }},
        {"copy", [&] { return pf::create_copy_file("OUT\\COPY.DAT", "INSIDE.DAT", file); }},
        {"replace", [&] { return pf::replace_file("USER.$$$", "OUT\\USER.LST"); }},
        {"rename into", [&] { return pf::rename_file("INSIDE.DAT", "OUT\\INSIDE.DAT"); }},
        {"rename out of", [&] { return pf::rename_file("OUT\\USER.LST", "MINE.DAT"); }},
        {"link", [&] { return pf::link_file("INSIDE.DAT", "OUT\\INSIDE.DAT"); }},
        {"delete", [&] { return pf::delete_file("OUT\\USER.LST"); }},
        {"make directory", [&] { return pf::make_directory("OUT\\NEWDIR"); }},
        {"remove directory", [&] { return pf::remove_directory("OUT\\SUB"); }},
        {"file time",
         [&] {
             return pf::set_file_time("OUT\\USER.LST", pf::FileTime{1, 0});
         }},
        {"check", [&] { return pf::check_create("OUT\\USER.LST"); }},
        {"check work file", [&] { return pf::check_create_work_file("OUT\\USER.$$$"); }},
        {"check folder", [&] { return pf::check_on_drives("OUT"); }},
    };
    // Both trees are recorded, since a change could also leave its mark on the drive: "rename out
    // of" would add MINE.DAT there and "replace" would use up USER.$$$.
    const auto before = tree_contents(outside);
    const auto drive_before = tree_contents(drive.root());
    for (const Case &c : cases) {
        EXPECT_EQ(c.change(), 5) << c.what;
        // The reason is read straight after the change it belongs to, because a later operation
        // replaces or clears it.
        EXPECT_EQ(pf::refusal_reason(), "the link " + (drive.home() / "OUT").string() +
                                            " leads to " + outside.string() +
                                            ", outside the folders mapped as drives")
            << c.what;
        EXPECT_FALSE(file.is_open()) << c.what;
    }
    EXPECT_EQ(tree_contents(outside), before);
    EXPECT_EQ(tree_contents(drive.root()), drive_before);

    // Reading goes through; a change that is refused for another cause names no link.
    ASSERT_EQ(pf::open_file("OUT\\USER.LST", pf::OpenMode::read_only, file), 0);
    pf::close_file(file);
    fs::permissions(drive.home() / "INSIDE.DAT", fs::perms::owner_read);
    // A POSIX unlink asks for write permission on the folder, not on the file, so this 5 comes
    // from the DOS layer treating a file without its write bit as read-only.
    EXPECT_EQ(pf::delete_file("INSIDE.DAT"), 5);
    // The loop above left a reason behind; the empty text shows that a new operation clears it.
    EXPECT_EQ(pf::refusal_reason(), "");
}

TEST_F(LinkOffTheDrive, LinkPutInPlaceAfterTheCheckIsRefusedAtTheChange) {
    fs::create_directory(drive.home() / "GFILES");
    // The check passes while GFILES is a real folder. The folder is then swapped for a link, so
    // the 5s below can come only from a test made again at the change itself.
    ASSERT_EQ(pf::check_create("GFILES\\USER.LST"), 0);
    fs::remove(drive.home() / "GFILES");
    fs::create_symlink(outside, drive.home() / "GFILES");
    pf::FileHandle file;
    EXPECT_EQ(pf::create_work_file("GFILES\\USER.$$$", "GFILES\\USER.LST", file), 5);
    EXPECT_EQ(pf::replace_file("USER.$$$", "GFILES\\USER.LST"), 5);
    EXPECT_EQ(TempDrive::read(outside / "USER.LST"), "outside");
    EXPECT_FALSE(fs::exists(outside / "USER.$$$"));
}

// In a program a refusal at the change itself ends the run with its report: a step that makes
// directories quietly or a move that reports only "Move failed" must not go on past it.
TEST_F(LinkOffTheDrive, InAProgramARefusalAtTheChangeEndsTheRun) {
    struct Case {
        const char *what, *report;
        std::function<int()> change;
    };
    // The reports are regular expressions: the dot in OUT.NEWDIR stands for the backslash, and the
    // leading .* takes in whatever path comes before it.
    const Case cases[] = {
        {"make directory", "cannot make the directory .*OUT.NEWDIR: access denied",
         [] { return pf::make_directory("OUT\\NEWDIR"); }},
        {"remove directory", "cannot remove the directory .*OUT.SUB: access denied",
         [] { return pf::remove_directory("OUT\\SUB"); }},
        {"check before a move", "cannot replace .*OUT.USER.LST: access denied",
         [] { return pf::check_create("OUT\\USER.LST"); }},
    };
    const auto before = tree_contents(outside);
    for (const Case &c : cases) {
        // The statement runs in a child process, so the setting made there does not reach this
        // one, while its file changes would. A change that merely returned would reach exit(0) and
        // fail the test, which expects exit code 5.
        EXPECT_EXIT(
            {
                pf::end_run_on_refusal(true);
                (void)c.change();
                std::exit(0);
            },
            ::testing::ExitedWithCode(5),
            std::string(c.report) + " .*the link [^ ]*OUT leads to [^ ]*, outside the folders")
            << c.what;
    }
    EXPECT_EQ(tree_contents(outside), before);
    // A check before the run, and an open for reading and writing (a move's source), give
    // the code for their callers to report.
    pf::end_run_on_refusal(true);
    EXPECT_EQ(pf::check_on_drives("OUT"), 5);
    pf::FileHandle file;
    EXPECT_EQ(pf::open_file("OUT\\USER.LST", pf::OpenMode::read_write, file), 5);
    // The setting holds for the process, and the other tests need refusals returned as codes.
    pf::end_run_on_refusal(false);
}

TEST_F(LinkOffTheDrive, LinksThatStayOnADriveWork) {
    // Into another folder of the same drive, by an absolute or a relative link, and into
    // another mapped drive.
    fs::create_directories(drive.root() / "SHARED");
    fs::create_directories(drive.root() / "D" / "FILES");
    fs::create_symlink(drive.root() / "SHARED", drive.home() / "ABS");
    // A relative target is read from the folder that holds the link, so this one leads from the
    // home folder to SHARED beside it.
    fs::create_symlink("../SHARED", drive.home() / "REL");
    fs::create_symlink(drive.root() / "D" / "FILES", drive.home() / "TOD");
    ::setenv("TORVA_DRIVE_D", (drive.root() / "D").c_str(), 1);
    for (const char *folder : {"ABS", "REL", "TOD"}) {
        const std::string name = std::string(folder) + "\\NEW.DAT";
        pf::FileHandle file;
        EXPECT_EQ(pf::check_on_drives(folder), 0) << folder;
        ASSERT_EQ(pf::create_file(name, file), 0) << folder;
        pf::close_file(file);
        EXPECT_EQ(pf::delete_file(name), 0) << folder;
    }
    ::unsetenv("TORVA_DRIVE_D");
}

// Without openat2 the folder is opened one component at a time; deep folders and links that
// stay on the drive work the same, and a link off it is refused the same.
TEST_F(LinkOffTheDrive, FolderWalkWithoutOpenat2) {
    pf::places::use_openat2(false);
    fs::create_directories(drive.home() / "A" / "B");
    fs::create_symlink(drive.home() / "A", drive.home() / "TOA");
    pf::FileHandle file;
    for (const char *name : {"A\\B\\NEW.DAT", "TOA\\B\\LINKED.DAT"}) {
        ASSERT_EQ(pf::create_file(name, file), 0) << name;
        pf::close_file(file);
    }
    // The file was made through the link TOA, so finding it under A shows that the link was
    // followed to the right folder.
    EXPECT_TRUE(fs::exists(drive.home() / "A" / "B" / "LINKED.DAT"));
    EXPECT_EQ(pf::make_directory("TOA\\B\\C"), 0);
    EXPECT_EQ(pf::remove_directory("A\\B\\C"), 0);
    // SUB exists in the outside folder, so the refusal is due to the link on the way and not to a
    // missing path.
    EXPECT_EQ(pf::create_file("OUT\\SUB\\NEW.DAT", file), 5);
    EXPECT_FALSE(fs::exists(outside / "SUB" / "NEW.DAT"));
    pf::places::use_openat2(true);
}

// A run keeps its drives' folders open from its first change on; a link planted between two
// changes of the run, at a folder on the way or at the name itself, is still refused, with
// openat2 and without.
TEST_F(LinkOffTheDrive, LinkPlantedDuringARunThatKeepsItsDrives) {
    // The destructor puts both settings back even when a failed assertion returns from the middle
    // of the test.
    struct KeptForTheRun {
        KeptForTheRun() { pf::listings::enable(); }
        ~KeptForTheRun() {
            pf::places::use_openat2(true);
            pf::listings::disable();
        }
    } run;
    for (const bool openat2 : {true, false}) {
        pf::places::use_openat2(openat2);
        fs::create_directories(drive.home() / "GFILES" / "SUB");
        pf::FileHandle file;
        // This first change must succeed, so that the run already holds its folders open when the
        // links are planted.
        ASSERT_EQ(pf::create_file("GFILES\\SUB\\NEW.DAT", file), 0) << openat2;
        pf::close_file(file);
        ASSERT_EQ(pf::create_file("GFILES\\STRING.DAT", file), 0) << openat2;
        pf::close_file(file);
        fs::remove(drive.home() / "GFILES" / "STRING.DAT");
        fs::create_symlink(outside / "USER.LST", drive.home() / "GFILES" / "STRING.DAT");
        // Creating over an existing name empties the file, so following the link here would wipe
        // the outside USER.LST.
        EXPECT_EQ(pf::create_file("GFILES\\STRING.DAT", file), 5) << openat2;
        EXPECT_EQ(pf::open_file("GFILES\\STRING.DAT", pf::OpenMode::read_write, file), 5)
            << openat2;
        fs::remove_all(drive.home() / "GFILES" / "SUB");
        fs::create_symlink(outside / "SUB", drive.home() / "GFILES" / "SUB");
        EXPECT_EQ(pf::create_file("GFILES\\SUB\\NEW.DAT", file), 5) << openat2;
        EXPECT_EQ(pf::make_directory("GFILES\\SUB\\NEWDIR"), 5) << openat2;
        EXPECT_FALSE(file.is_open());
        EXPECT_EQ(TempDrive::read(outside / "USER.LST"), "outside");
        EXPECT_TRUE(fs::is_empty(outside / "SUB"));
        // remove_all deletes a link itself and does not follow it, so the outside files are intact
        // for the next round.
        fs::remove_all(drive.home() / "GFILES");
    }
}

TEST_F(LinkOffTheDrive, DriveWhoseFolderIsMissingIsNoLink) {
    ::setenv("TORVA_DRIVE_D", (outside / "GONE").c_str(), 1);
    // A missing folder is not a way off the drives, so the check gives 0; the change then fails
    // with 3, the DOS code for a path not found.
    EXPECT_EQ(pf::check_on_drives("D:\\GFILES"), 0);
    EXPECT_EQ(pf::make_directory("D:\\GFILES"), 3);
    ::unsetenv("TORVA_DRIVE_D");
}

TEST_F(LinkOffTheDrive, WithoutAMappingForCTheWholeHostIsTheDrive) {
    ::unsetenv("TORVA_DRIVE_C");
    pf::FileHandle file;
    // This is the same link that is refused while C is mapped; with the whole host as the drive,
    // its target lies on the drive.
    ASSERT_EQ(pf::create_file("OUT\\NEW.DAT", file), 0);
    pf::close_file(file);
    EXPECT_TRUE(fs::exists(outside / "NEW.DAT"));
}

TEST(root_run, NewFilesAndDirectoriesTakeTheOwnerOfTheirFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    TempDrive drive;
    // The user and group numbers differ, so a swap of the two would show.
    ASSERT_EQ(::chown(drive.home().c_str(), 4321, 4322), 0);
    pf::FileHandle file;
    ASSERT_EQ(pf::create_file("NEW.DAT", file), 0);
    pf::close_file(file);
    ASSERT_EQ(pf::make_directory("NEWDIR"), 0);
    // NONE.DAT does not exist, so there is no existing file to take the access from and the
    // requested owner_and_group decides it.
    ASSERT_EQ(pf::create_work_file("NEW.$$$", "NONE.DAT", file, pf::NewFileAccess::owner_and_group),
              0);
    pf::close_file(file);
    for (const char *name : {"NEW.DAT", "NEWDIR", "NEW.$$$"}) {
        struct stat st;
        ASSERT_EQ(::stat((drive.home() / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u) << name;
        EXPECT_EQ(st.st_gid, 4322u) << name;
    }
    struct stat st;
    ASSERT_EQ(::stat((drive.home() / "NEW.$$$").c_str(), &st), 0);
    // The lowest three bits are the rights of others: a mode of 0660 gives 0 here, while 0664
    // would give 4.
    EXPECT_EQ(st.st_mode & 07, 0u);
}
