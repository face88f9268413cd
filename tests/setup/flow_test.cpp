// TVSETUP end to end around the paths: the menu, the overwrite warning, the values the SysOp
// types, and what STUFF.DAT keeps of them.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datafiles/system_config.h"
#include "setup_test_support.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// Where the GFILES path starts in STUFF.DAT, counted in bytes from the beginning of the file.
// TypedGfilesPath reads the stored value here, so the number has to follow any change in the
// layout of the record.
constexpr std::size_t gfiles_path_offset = 1000;

// Asks the shell whether faketime can be found. The exit status alone answers, and both output
// streams are discarded so that nothing shows up in the test log.
bool have_faketime() {
    return std::system("command -v faketime >/dev/null 2>&1") == 0;
}

// The program under faketime at 06/15/91, so that STUFF.DAT's date stamps are known.
std::vector<std::string> fixed_date_environment() {
    // The day here and the "06/15/91" given to new_system_config in the byte comparison are the
    // same date written twice: change both together.
    return fixed_time_environment("1991-06-15 12:34:56");
}

// One menu choice and the record it must leave behind. The initializers of paths follow the field
// order of InstallationPaths, which is not the order of the prompts: AFILES, for example, comes
// right after GFILES here but is the fifth path asked for.
struct StuffCase {
    const char *name;
    const char *keys;
    datafiles::InstallationPaths paths; // what STUFF.DAT must hold
};

// GoogleTest finds this overload through the namespace of the type. Without it a failing case
// would be printed as the raw bytes of the struct instead of its name.
void PrintTo(const StuffCase &c, std::ostream *os) {
    *os << c.name;
}

// Both choices are given the same answers, and the two records differ in the first path alone:
// choice 2 keeps "C:\BBS" as it was offered, choice 1 stores "C:\BBS\".
const StuffCase stuff_cases[] = {
    {"RecreateKeepsTheValuesAsEdited",
     "2",
     {"C:\\BBS", "C:\\BBS\\GFILES\\", "C:\\BBS\\AFILES\\", "C:\\BBS\\MENUS\\", "C:\\BBS\\TRAP\\",
      "C:\\BBS\\MSGS\\", "C:\\BBS\\TFILES\\", "C:\\BBS\\TEMP\\", "C:\\BBS\\SWAP\\"}},
    {"InitializeEndsEveryPathInOneBackslash",
     "1",
     {"C:\\BBS\\", "C:\\BBS\\GFILES\\", "C:\\BBS\\AFILES\\", "C:\\BBS\\MENUS\\", "C:\\BBS\\TRAP\\",
      "C:\\BBS\\MSGS\\", "C:\\BBS\\TFILES\\", "C:\\BBS\\TEMP\\", "C:\\BBS\\SWAP\\"}},
};

class StuffDatOfChoice : public SetupHome, public ::testing::WithParamInterface<StuffCase> {};

TEST_P(StuffDatOfChoice, IsTheNewSystemRecordByteForByte) {
    // Without faketime the record would carry the real day and could not match a fixed
    // expectation, so the test is skipped rather than failed. An empty environment counts as
    // faketime missing too.
    const auto environment = fixed_date_environment();
    if (!have_faketime() || environment.empty()) GTEST_SKIP() << "faketime is not installed";
    // The keys are one stream: first the menu choice, then the answers to the path prompts. No
    // STUFF.DAT exists yet, so no warning comes between them to take a key.
    run(std::string(GetParam().keys) + accept_all_paths(), environment);
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;

    const auto expected = datafiles::new_system_config(GetParam().paths, "06/15/91");
    const std::string written = TempDrive::read(home("STUFF.DAT"));
    // Checked before the contents, so that a file cut short or too long is reported by its size
    // and not as a dump of two long binary strings.
    ASSERT_EQ(written.size(), sizeof expected);
    // The file has to equal the memory image of the structure, so its field order, sizes and
    // packing are part of the file format.
    EXPECT_EQ(written, std::string(reinterpret_cast<const char *>(&expected), sizeof expected));
    if (std::string(GetParam().keys) == "2") {
        // Recreating touches nothing else: no directory, no other file.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto &entry : fs::directory_iterator(home()))
            ++entries;
        // The single entry is STUFF.DAT itself, which was read above.
        EXPECT_EQ(entries, 1u);
        EXPECT_TRUE(contains(result.out, "Torva BBS installed and initialized successfully!"));
    }
}

// The name of each case becomes part of the test name, where GoogleTest accepts letters, digits
// and underscores only, and each name once. New cases must keep to that.
INSTANTIATE_TEST_SUITE_P(Choices, StuffDatOfChoice, ::testing::ValuesIn(stuff_cases),
                         [](const auto &case_info) { return std::string(case_info.param.name); });

class Flow : public SetupHome {};

TEST_F(Flow, HelpFitsTheConsole) {
    const ProgramResult help = run_program(TORVA_TVSETUP, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    std::size_t start = 0;
    // Each pass measures one line without its newline: for "abc\n" at the start of the text, end
    // is 3 and the length 3. The next line begins just after the newline, and the loop ends when
    // no newline is left.
    for (std::size_t end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << help.out.substr(start, end - start);
    EXPECT_TRUE(contains(help.out, "recreates STUFF.DAT alone.")) << help.out;
}

// Choice 3 leaves at once, so the output is little more than the banner and the menu. find_line
// gives the index of a row and a negative number when there is none.
TEST_F(Flow, BannerAndMenu) {
    run("3");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(contains(result.out, "Torva v1.2zJ Initialization Utility"));
    for (const char *line : {"[1] Initialize BBS", "[2] Recreate STUFF.DAT", "[3] Exit"})
        EXPECT_GE(find_line(lines, line), 0) << line;
}

// Every fixed text of a run over an existing installation, in the order the SysOp reads them,
// with the default each prompt offers. Empty lines are left out: the transcript keeps only the
// rows that held text when they scrolled away.
const char *const main_flow_texts[] = {
    "[1] Initialize BBS",
    "[2] Recreate STUFF.DAT",
    "[3] Exit",
    "Choice: 2",
    "WARNING!!  \"STUFF.DAT\" file already exists..",
    "Torva BBS has already been initialized!",
    "If you proceed, ALL DATA FILES WILL BE ERASED AND INITIALIZED!!!",
    "Proceed? Yes",
    "You will now be prompted several times for names of directorys",
    "that will be used by Torva.  Each directory will be created",
    "and the appropriate files will be moved there-in if needbe.",
    "GFILES pathname.  This is the directory where the Torva data",
    "files and miscellaneous Torva text files will be located.",
    "GFILES pathname: C:\\BBS\\GFILES\\",
    "MSGS pathname.  This directory should contain all the message",
    "files (*.BRD, *.MIX, *.TRE) used by Torva for both private",
    "and public messages.",
    "MSGS pathname: C:\\BBS\\MSGS\\",
    "MENUS pathname.  This is the directory where the Torva menu",
    "files will be located.",
    "MENUS pathname: C:\\BBS\\MENUS\\",
    "TFILES pathname.  This is the directory where the Torva",
    "\"text file section\" text files will be located in.",
    "TFILES pathname: C:\\BBS\\TFILES\\",
    "AFILES pathname.  This is the directory where the Torva",
    "menu help files, ANSI displays, etc. will be located.",
    "AFILES pathname: C:\\BBS\\AFILES\\",
    "TRAP pathname.  This is the directory where Torva will",
    "output all User Audit traps, chat conversations (CHAT.MSG),",
    "and SysOp logs (SYSOP*.LOG).",
    "TRAP pathname: C:\\BBS\\TRAP\\",
    "TEMP pathname.  Torva uses this directory to convert between",
    "archive formats, receive batch uploads, and allow users to",
    "decompress archives to download single files, etc.",
    "TEMP pathname: C:\\BBS\\TEMP\\",
    "SWAP pathname.  This is the directory where Torva's swap",
    "shell function will store its memory image file (if it cannot",
    "swap to EMS memory).",
    "SWAP pathname: C:\\BBS\\SWAP\\",
    "Stuff pathname.  This is the directory where the stuff that",
    "Torva BBS runs - <PKUNZIP.EXE and such>",
    "Stuff pathname: C:\\BBS",
    // Over an older installation the file it replaces is kept first.
    "Keeping the files this run changes in C:\\BBS\\BACKUP\\TVSETUP.001",
    "\xe2\x96\xa0 Torva BBS installed and initialized successfully!",
    "\xe2\x96\xa0 This program, \"TVSETUP.EXE\", can now be deleted.",
    "\xe2\x96\xa0 Thanks for trying Torva!",
};

// The file written first brings up the overwrite warning, so the keys need a "y" between the menu
// choice and the paths. It is also what makes the run announce the BACKUP directory.
TEST_F(Flow, EveryTextOfTheMainFlowInOrder) {
    TempDrive::write(home("STUFF.DAT"), "an older installation");
    run("2y" + accept_all_paths());
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;

    ASSERT_FALSE(lines.empty());
    // rfind with position 0 can match only at the very start, so this tests the beginning of the
    // row, blanks included, and leaves open what follows it.
    EXPECT_EQ(lines[0].rfind("         Torva v1.2zJ Initialization Utility", 0), 0u) << lines[0];
    std::vector<std::string> shown; // below the two banner rows
    for (std::size_t i = 2; i < lines.size(); ++i)
        if (!lines[i].empty()) shown.push_back(lines[i]);
    // Equal counts are required before the rows are compared: an extra row would otherwise index
    // past the end of main_flow_texts, and a missing last row would go unnoticed.
    ASSERT_EQ(shown.size(), std::size(main_flow_texts)) << result.out;
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], main_flow_texts[i]) << "text " << i;
}

// An extended key arrives as two bytes, the first of them zero. If the menu dropped the zero
// alone, Alt+N would leave a plain "1" behind and start the initialization, which the empty home
// directory at the end would give away.
TEST_F(Flow, MenuPassesOverOtherKeysAndExitWritesNothing) {
    // "4", a letter, Escape, and F1 (byte 0, scan code 59), then Alt+N, whose scan code is the
    // character "1": none of them is a choice.
    run("4x" + escape + extended_key(59) + extended_key('1') + "3");
    EXPECT_EQ(result.exit_code, 0) << result.out;
    const int choice = find_line(lines, "Choice:");
    ASSERT_GE(choice, 0) << result.out;
    // The whole row is compared, so an ignored key must not be echoed after the prompt either.
    EXPECT_EQ(lines[static_cast<std::size_t>(choice)], "Choice: 3");
    // An iterator over an empty directory equals the end iterator, so this says that the home
    // directory holds nothing.
    EXPECT_EQ(fs::directory_iterator(home()), fs::directory_iterator());
}

// Enter stands beside N and n because No is the answer the warning takes by default here. The file
// is named in lower case to show that the warning finds it under any host spelling.
TEST_F(Flow, DeclinedWarningEndsWithCodeOneAndWritesNothing) {
    for (const std::string answer : {"N", "n", "\r"}) {
        SCOPED_TRACE(answer == "\r" ? "Enter" : answer);
        TempDrive::write(home("stuff.dat"), "an older installation");
        // Keys for all the paths follow the refusal, so a run that wrongly went on would not stall
        // for input but reach the prompts and be caught by the checks below.
        run("1" + answer + accept_all_paths());
        EXPECT_EQ(result.exit_code, 1) << result.out;
        EXPECT_TRUE(contains(result.out, "Proceed? No")) << result.out;
        EXPECT_FALSE(contains(result.out, "GFILES pathname"));
        EXPECT_EQ(TempDrive::read(home("stuff.dat")), "an older installation");
        EXPECT_FALSE(fs::exists(home("GFILES")));
    }
}

TEST_F(Flow, OtherKeysAtTheWarningAreIgnored) {
    TempDrive::write(home("STUFF.DAT"), "old");
    run("2x" + extended_key(59) + "y" + accept_all_paths());
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "Proceed? Yes")) << result.out;
    // The three bytes of "old" have given way to a complete record.
    EXPECT_EQ(fs::file_size(home("STUFF.DAT")), 6349u);
}

// Only the last part of a path is created, not the directories above it. NEW does not exist, so
// GFILES cannot be made below it.
TEST_F(Flow, MissingParentStopsBeforeAnyDataFile) {
    run("1" + with_gfiles("C:\\NEW\\GFILES"));
    EXPECT_EQ(result.exit_code, 1) << result.out;
    const int at = find_line(lines, "Error creating directory \"C:\\NEW\\GFILES\"");
    EXPECT_GE(at, 0) << result.out;
    EXPECT_FALSE(contains(result.out, "Creating Torva data files"));
    EXPECT_FALSE(fs::exists(home("STUFF.DAT")));
    EXPECT_FALSE(fs::exists(drive.root() / "NEW"));
    // MSGS had a usable path, yet it is not made either: the run ends at the first directory that
    // fails.
    EXPECT_FALSE(fs::exists(home("MSGS")));
}

struct TypedPathCase {
    const char *name;
    const char *typed;          // the GFILES value the SysOp types
    const char *shown;          // its expansion on the GFILES line
    const char *stored;         // gfiles_path in STUFF.DAT
    const char *host_directory; // where the data files end up, below the drive
};

void PrintTo(const TypedPathCase &c, std::ostream *os) {
    *os << c.name;
}

// What is shown is expanded and in capitals, while what is stored keeps the typed spelling and
// ends in exactly one backslash. The root "C:\" already has its one and gains no second.
const TypedPathCase typed_paths[] = {
    {"RelativeStaysRelative", "DATA", "C:\\BBS\\DATA", "DATA\\", "BBS/DATA"},
    {"TrailingBackslashesBecomeOne", "C:\\BBS\\DATA\\\\\\", "C:\\BBS\\DATA", "C:\\BBS\\DATA\\",
     "BBS/DATA"},
    {"LetterCaseStaysAsTyped", "c:\\bbs\\Data", "C:\\BBS\\DATA", "c:\\bbs\\Data\\", "BBS/DATA"},
    {"DriveRootExists", "C:\\", "C:\\", "C:\\", ""},
    {"DotsResolveInTheLine", "C:\\BBS\\TEMP\\..\\DATA", "C:\\BBS\\DATA",
     "C:\\BBS\\TEMP\\..\\DATA\\", "BBS/DATA"},
};

class TypedGfilesPath : public SetupHome, public ::testing::WithParamInterface<TypedPathCase> {};

TEST_P(TypedGfilesPath, IsShownExpandedAndStoredAsTyped) {
    const auto &c = GetParam();
    // The typed path passes through TEMP on its way back up to BBS, so for this case the directory
    // is put there before the run.
    if (std::string(c.name) == "DotsResolveInTheLine") fs::create_directory(home("TEMP"));
    run("1" + with_gfiles(c.typed));
    ASSERT_EQ(result.exit_code, 0) << result.out;
    // The closing quote and bracket belong to the text searched for, so a backslash left at the
    // end of the expanded path would not match.
    EXPECT_GE(find_line(lines, std::string("GFILES path (\"") + c.shown + "\")"), 0) << result.out;
    const std::string stuff = TempDrive::read(home("STUFF.DAT"));
    EXPECT_EQ(counted_text(stuff, gfiles_path_offset), c.stored);
    // USER.LST shows that the typed path is also used for the files themselves, not only displayed
    // and stored.
    EXPECT_EQ(fs::file_size(drive.root() / c.host_directory / "USER.LST"), 2 * 893u);
}

INSTANTIATE_TEST_SUITE_P(Values, TypedGfilesPath, ::testing::ValuesIn(typed_paths),
                         [](const auto &case_info) { return std::string(case_info.param.name); });

TEST_F(Flow, RunningTwiceCreatesNothingNewAndShowsTheSameTree) {
    run("1" + accept_all_paths());
    ASSERT_EQ(result.exit_code, 0);
    // A copy, because the next run replaces the contents of lines.
    const auto first = lines;
    // The first run left a STUFF.DAT, so this one has to answer the warning with "y".
    run("1y" + accept_all_paths());
    ASSERT_EQ(result.exit_code, 0) << result.out;
    const int a = find_line(first, "Creating Torva directory paths");
    const int b = find_line(lines, "Creating Torva directory paths");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The heading and the ten rows below it are compared relative to where each run shows them,
    // since the warning pushes the second run's heading further down.
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(first[static_cast<std::size_t>(a + i)], lines[static_cast<std::size_t>(b + i)]);
}

// A GFILES path relative to the drive, or longer than DOS names, is found again on a second run
// (and the data files reach the directory DOS makes of the name).
TEST_F(Flow, TypedGfilesPathsAreFoundAgainOnASecondRun) {
    // "C:gfiles" has no backslash after the colon and so starts from the current directory, giving
    // C:\BBS\GFILES. "gfiles-long-name" is cut to the eight characters of a DOS name, GFILES-L.
    for (const std::string typed : {"C:gfiles", "gfiles-long-name"}) {
        SCOPED_TRACE(typed);
        run("1" + with_gfiles(typed));
        ASSERT_EQ(result.exit_code, 0) << result.out;
        run("1y" + with_gfiles(typed));
        EXPECT_EQ(result.exit_code, 0) << result.out;
        EXPECT_LT(find_line(lines, "Error creating directory"), 0) << result.out;
        // The next typed value starts with a run that has no "y" among its keys. A STUFF.DAT still
        // there would bring up the warning, which would take the keys meant for the paths.
        fs::remove(home("STUFF.DAT"));
    }
    EXPECT_TRUE(fs::exists(home("GFILES") / "USER.LST"));
    EXPECT_TRUE(fs::exists(home("GFILES-L") / "USER.LST"));
}

// The test for an existing path does not ask what kind of entry it finds, so a plain file called
// TRAP is accepted and nothing is made in its place.
TEST_F(Flow, ExistingFileNamedAsADirectoryCountsAsThere) {
    TempDrive::write(home("TRAP"), "a file, not a directory");
    run("1" + accept_all_paths());
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(TempDrive::read(home("TRAP")), "a file, not a directory");
}

TEST_F(Flow, UnmappedDriveCannotBeMade) {
    for (const std::string typed : {"Q:\\GFILES", "Q:\\"}) {
        SCOPED_TRACE(typed);
        run("1" + with_gfiles(typed));
        EXPECT_EQ(result.exit_code, 1) << result.out;
        const std::string shown = typed == "Q:\\" ? "Q:\\" : "Q:\\GFILES";
        const int error = find_line(lines, "Error creating directory \"" + shown + "\"");
        // Has to stop the test on failure, because the index is used to reach the row after the
        // error.
        ASSERT_GE(error, 0) << result.out;
        // The cause follows, with the variable that would map the drive.
        const std::string cause = typed == "Q:\\" ? "(drive Q: is not mapped: TORVA_DRIVE_Q)"
                                                  : "(path not found; drive Q: is not mapped: "
                                                    "TORVA_DRIVE_Q)";
        EXPECT_EQ(lines[static_cast<std::size_t>(error + 1)], cause) << result.out;
        // The second pass relies on this as well: with a STUFF.DAT present its keys would meet the
        // overwrite warning first.
        EXPECT_FALSE(fs::exists(home("STUFF.DAT")));
    }
}

TEST_F(Flow, NameDosCannotHoldCannotBeMade) {
    run("1" + with_gfiles("a*b"));
    EXPECT_EQ(result.exit_code, 1) << result.out;
    EXPECT_GE(find_line(lines, "Error creating directory \"C:\\BBS\\A*B\""), 0) << result.out;
    EXPECT_FALSE(fs::exists(home("STUFF.DAT")));
    // A star is an ordinary character in a Linux file name, so the host would have allowed this
    // directory. The refusal must come from the DOS rules.
    EXPECT_FALSE(fs::exists(home("A*B")));
}

// TEMP as a file passes the existence test just as TRAP does, but it needs directories inside it.
// The run therefore gets as far as TEMP\1 and fails there, still before STUFF.DAT is written.
TEST_F(Flow, TempSubTreeThatCannotBeMadeStopsTheRun) {
    TempDrive::write(home("TEMP"), "a file where the TEMP directory should be");
    run("1" + accept_all_paths());
    EXPECT_EQ(result.exit_code, 1) << result.out;
    EXPECT_GE(find_line(lines, "Creating TEMP 1, 2, and 3 file paths"), 0) << result.out;
    EXPECT_GE(find_line(lines, "Error creating directory \"C:\\BBS\\TEMP\\1\""), 0) << result.out;
    EXPECT_FALSE(fs::exists(home("STUFF.DAT")));
}

// A small file system as the destination, already full: mounted as the GFILES folder below
// drive C: (only the copy finds out) and as drive D: itself (the free-space check finds out).
class FullDestination : public SetupHome {
protected:
    // A skip in here keeps the test body from running, but TearDown is still called. That is why
    // mounted is set only once the mount has succeeded.
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
        mount_point = home("GFILES");
        fs::create_directory(mount_point);
        if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
        mounted = true;
        std::ofstream filler(mount_point / "FILLER", std::ios::binary);
        const std::string chunk(1024, 'f');
        // The loop offers up to 256 KB to a file system of 64 KB and stops as soon as the stream
        // reports a failed write, so the disk is full well before the count runs out.
        for (int i = 0; i < 256 && filler; ++i)
            filler.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    void TearDown() override {
        // MNT_DETACH takes the mount out of the tree at once even if something still uses it,
        // where a plain unmount would fail as busy.
        if (mounted) ::umount2(mount_point.c_str(), MNT_DETACH);
    }
    // Failed moves do not fail the run, hence exit code 0. Each file must be reported on the row
    // after its name, with nothing left under that name in the destination. An ASSERT here leaves
    // only this function, so the tests call it as their last step.
    void expect_every_move_failed_for_space() {
        ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
        for (const char *name : {"USER.LST", "STRING.DAT", "VOTING.DAT", "SYSOP.DIR"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(contains(line_after(lines, name), "Move failed: Insufficient space!!"))
                << result.out;
            EXPECT_FALSE(fs::exists(mount_point / name));
        }
        // The sizes show that the files left at home are still complete and were not cut by the
        // failed copy.
        EXPECT_EQ(fs::file_size(home("USER.LST")), 2 * 893u);
        EXPECT_EQ(fs::file_size(home("VOTING.DAT")), 20 * 512u);
        EXPECT_EQ(fs::file_size(home("STRING.DAT")), 3647u);
    }

    fs::path mount_point;
    bool mounted = false;
};

TEST_F(FullDestination, FolderBelowTheDriveKeepsTheFilesWholeInTheHome) {
    run("1" + accept_all_paths());
    expect_every_move_failed_for_space();
}

// The same mount is reached as drive D: this time, with its root as the GFILES path, so the free
// space asked for is that of the small file system.
TEST_F(FullDestination, WholeDriveFailsTheCheckBeforeCopying) {
    run("1" + with_gfiles("D:\\"), {"TORVA_DRIVE_D=" + mount_point.string()});
    expect_every_move_failed_for_space();
}

} // namespace
} // namespace torva::testing

namespace torva::testing {
namespace {

// Root may write to a file whatever its mode, so when the tests run as root this passes only if
// TVSETUP looks at the read-only mode itself.
TEST_F(Flow, ReadOnlyStuffDatGetsTheWarningAndIsNeverReplaced) {
    TempDrive::write(home("STUFF.DAT"), "read-only installation");
    fs::permissions(home("STUFF.DAT"), fs::perms::owner_read);
    run("2n");
    EXPECT_EQ(result.exit_code, 1) << result.out;
    EXPECT_TRUE(contains(result.out, "WARNING!!"));
    EXPECT_EQ(TempDrive::read(home("STUFF.DAT")), "read-only installation");

    // Told to go on, TVSETUP still does not replace a read-only file: it stops with code 5
    // before it asks for the paths.
    run(std::string("2y") + std::string(9, '\r'));
    // Code 5 tells this refusal apart from code 1, which the declined warning gave above.
    EXPECT_EQ(result.exit_code, 5) << result.out;
    // The nine Enters would have answered all nine path prompts, so it is TVSETUP that stops here
    // and not a lack of input.
    EXPECT_FALSE(contains(result.out, "GFILES pathname")) << result.out;
    EXPECT_TRUE(contains(result.err, "cannot replace C:\\BBS\\STUFF.DAT: access denied"))
        << result.err;
    EXPECT_EQ(TempDrive::read(home("STUFF.DAT")), "read-only installation");
}

} // namespace
} // namespace torva::testing
