// A backup folder's journal is outside input: one planted, damaged, cut before its READY line
// or naming what no run of the installation could have written is named and passed over by the
// programs, refused by --undo and failed by tvcheck, and changes nothing; a kept file that is
// not as it was kept is never put back; what the BBS put into a run's directories stays; a
// FINISHED line the disk did not keep leaves a run to roll back.
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

#include "fault_walk.h"
#include "installation/crc32.h"
#include "platform/fault_points.h"
#include "support/release_files.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

const std::string conv12to13 = TORVA_CONV12TO13;
const std::string conv10to12 = TORVA_CONV10TO12;
const std::string tvcheck = TORVA_TVCHECK;

std::string crc_text(const std::string &bytes) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", installation::crc32(0, bytes.data(), bytes.size()));
    return text;
}

// The output without the line breaks the line console makes at its 80th column.
std::string unwrapped(std::string text) {
    std::erase(text, '\n');
    return text;
}

const std::string head = "TORVA RUN JOURNAL 2\r\nSTARTED 2026-12-23 14:30:05\r\n";
const std::string ready = "READY 2026-12-23 14:30:05\r\n";
const std::string finished = "FINISHED 2026-12-23 14:30:06\r\n";

std::string journal(const std::string &program, const std::string &lines,
                    const std::string &end = ready) {
    std::string text = head;
    text.insert(text.find("STARTED"), "PROGRAM " + program + "\r\n");
    return text + lines + end;
}

struct PlantedJournal {
    const char *name;
    const char *folder; // under BACKUP
    std::string text;
    std::string kept;         // bytes of a file KEPT.DAT planted beside the journal
    const char *said;         // part of why the programs pass it over; none for a quiet one
    bool door_folder = false; // an empty C:\BBS\DOORS is there before the journal
};

void PrintTo(const PlantedJournal &c, std::ostream *out) {
    *out << c.name;
}

const std::string planted_users = "planted users";

const PlantedJournal planted[] = {
    {"NoFileOverTheUserFile", "CONV1213.001",
     journal("conv12to13", "NO-FILE C:\\BBS\\GFILES\\USER.LST\r\n"), {}, "held no file"},
    {"PlantedFileOverTheUserFile", "CONV1213.001",
     journal("conv12to13", "FILE KEPT.DAT 13 CRC " + crc_text(planted_users) +
                               " C:\\BBS\\GFILES\\USER.LST\r\n"),
     planted_users, "a file that is not the one there"},
    {"SetUidDirectory", "CONV1213.001", journal("conv12to13", "DIRECTORY 7777 C:\\BBS\\DOORS\r\n"),
     {}, "which is gone, but its folder has not changed"},
    {"NoDirectoryOverAnEmptyFolder", "CONV1213.001",
     journal("conv12to13", "NO-DIRECTORY C:\\BBS\\DOORS\r\n"), {}, "was not there", true},
    {"ModeInHexadecimal", "CONV1213.001", journal("conv12to13", "DIRECTORY 0x55 C:\\BBS\\TEMP\r\n"),
     {}, "is not four octal digits"},
    {"LeftSizeNotANumber", "CONV1213.001",
     journal("conv12to13", "NO-FILE C:\\BBS\\GFILES\\USER.$$$\r\n",
             ready + "LEFT abc 1.000000000 C:\\BBS\\GFILES\\USER.$$$\r\n" + finished),
     {}, "LEFT without a size"},
    {"LeftSizeTooLarge", "CONV1213.001",
     journal("conv12to13", "NO-FILE C:\\BBS\\GFILES\\USER.$$$\r\n",
             ready + "LEFT 999999999999999999999 1.000000000 C:\\BBS\\GFILES\\USER.$$$\r\n" +
                 finished),
     {}, "LEFT without a size"},
    {"ControlBytesInTheProgramName", "CONV1213.001",
     journal("conv12to13\x1b[2J\rRoll back", ""), {}, "a control character"},
    {"AnotherProgramsFolder", "TGCONV.001", journal("conv12to13", ""), {},
     "whose backup folders are BACKUP\\CONV1213.nnn"},
    {"NoProgramOfOurs", "CONV1213.001", journal("rm", ""), {}, "keeps no backup folders"},
    {"NameOutsideTheInstallation", "CONV1213.001",
     journal("conv12to13", "NO-FILE C:\\ETC\\PASSWD\r\n"), {}, "outside the home directory"},
    {"RelativeName", "CONV1213.001", journal("conv12to13", "NO-FILE GFILES\\USER.LST\r\n"), {},
     "not a full DOS name"},
    {"NameUpTheTree", "CONV1213.001",
     journal("conv12to13", "NO-FILE C:\\BBS\\..\\USER.LST\r\n"), {}, "not a full DOS name"},
    {"KeptNameWithAFolder", "CONV1213.001",
     journal("conv12to13", "FILE ..\\..\\GFILES\\USER.LST 1 CRC 00000000 C:\\BBS\\STUFF.DAT\r\n"),
     {}, "no name in the folder"},
    {"UnknownLine", "CONV1213.001", journal("conv12to13", "DELETE C:\\BBS\\GFILES\\USER.LST\r\n"),
     {}, "is no journal line"},
    {"StateOutOfOrder", "CONV1213.001", journal("conv12to13", "", "UNDONE 2026-12-23 14:30:05\r\n"),
     {}, "cannot follow"},
    {"CutBeforeReady", "CONV1213.001", journal("conv12to13", "NO-FILE C:\\BBS\\GFILES\\USER.LST\r\n", ""),
     {}, nullptr},
};

class PlantedJournals : public ::testing::TestWithParam<PlantedJournal>, OnMemoryDisk {
protected:
    TempDrive drive;
};

TEST_P(PlantedJournals, ChangeNothingAndEndNoProgramWithASignal) {
    const PlantedJournal &c = GetParam();
    write_release_installation(drive.home(), Release::release_12);
    const fs::path folder = drive.home() / "BACKUP" / c.folder;
    fs::create_directories(folder);
    if (c.door_folder) fs::create_directory(drive.home() / "DOORS");
    if (!c.kept.empty()) TempDrive::write(folder / "KEPT.DAT", c.kept);
    // The journal is written after everything it speaks of, as a run's would be, and visibly
    // later than the host's clock steps.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    TempDrive::write(folder / "JOURNAL.TXT", c.text);
    const Tree before = tree_of(drive.root());

    // N to the conversion's own question: a roll-back question would come first.
    const ProgramResult run = run_program(conv12to13, {}, "N");
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("Roll back"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    if (c.said != nullptr) {
        const std::string said = unwrapped(run.out);
        EXPECT_NE(said.find("Passed over: the journal in C:\\BBS\\BACKUP\\" +
                            std::string(c.folder)),
                  std::string::npos)
            << run.out;
        EXPECT_NE(said.find(c.said), std::string::npos) << run.out;
    }
    EXPECT_EQ(differences(tree_of(drive.root()), before), "") << run.out;

    const ProgramResult undo = run_program(conv12to13, {"--undo"}, "Y");
    EXPECT_LT(undo.exit_code, 128) << undo.out << undo.err;
    EXPECT_EQ(undo.out.find("Undone"), std::string::npos) << undo.out;
    if (c.said != nullptr && std::string(c.folder).starts_with("CONV1213")) {
        EXPECT_EQ(undo.exit_code, 5) << undo.out;
    }
    EXPECT_EQ(differences(tree_of(drive.root()), before), "") << undo.out;

    const ProgramResult check = run_program(tvcheck, {}, "");
    EXPECT_LT(check.exit_code, 128) << check.out << check.err;
    EXPECT_EQ(check.out.find('\x1b'), std::string::npos) << check.out;
    const std::string line = std::string(c.said != nullptr ? "FAIL " : "WARN ") +
                             "C:\\BBS\\BACKUP\\" + c.folder + ": ";
    EXPECT_NE(check.out.find(line), std::string::npos) << check.out;
    EXPECT_EQ(differences(tree_of(drive.root()), before), "") << check.out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlantedJournals, ::testing::ValuesIn(planted),
                         [](const auto &p) { return std::string(p.param.name); });

// Journal files no run writes, which the next run must neither wait for nor read without end:
// far too large (sparse, so that it costs no room), a FIFO, the endless /dev/zero, a directory.
struct PlantedJournalFile {
    const char *name;
    void (*plant)(const fs::path &journal);
    const char *said;
};

void PrintTo(const PlantedJournalFile &c, std::ostream *out) {
    *out << c.name;
}

const PlantedJournalFile planted_files[] = {
    {"TwoGigabytes",
     [](const fs::path &journal_file) {
         TempDrive::write(journal_file, journal("conv12to13", ""));
         fs::resize_file(journal_file, 2ull << 30);
     },
     "more than any run writes"},
    {"Fifo", [](const fs::path &journal_file) { ::mkfifo(journal_file.c_str(), 0600); },
     "JOURNAL.TXT is a FIFO, not a file"},
    {"LinkToDevZero",
     [](const fs::path &journal_file) { fs::create_symlink("/dev/zero", journal_file); },
     "JOURNAL.TXT is a character device, not a file"},
    {"Directory", [](const fs::path &journal_file) { fs::create_directory(journal_file); },
     "JOURNAL.TXT is a directory, not a file"},
};

class PlantedJournalFiles : public ::testing::TestWithParam<PlantedJournalFile>, OnMemoryDisk {
protected:
    TempDrive drive;
};

TEST_P(PlantedJournalFiles, ArePassedOverWithinASecond) {
    const PlantedJournalFile &c = GetParam();
    write_release_installation(drive.home(), Release::release_12);
    const fs::path folder = drive.home() / "BACKUP" / "CONV1213.001";
    fs::create_directories(folder);
    c.plant(folder / "JOURNAL.TXT");
    const Tree before = tree_of(drive.root() / "BBS" / "GFILES");
    for (const std::string &program : {conv12to13, tvcheck}) {
        const auto start = std::chrono::steady_clock::now();
        const ProgramResult run = run_program("/usr/bin/timeout", {"10", program}, "N");
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(run.exit_code, 124) << program << "\n" << run.out << run.err;
        EXPECT_NE(unwrapped(run.out).find(c.said), std::string::npos)
            << program << "\n" << run.out << run.err;
        EXPECT_LT(took, std::chrono::seconds(1)) << program;
    }
    EXPECT_EQ(differences(tree_of(drive.root() / "BBS" / "GFILES"), before), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlantedJournalFiles, ::testing::ValuesIn(planted_files),
                         [](const auto &p) { return std::string(p.param.name); });

// A finished run whose backup folder lost a kept file, or holds one that is no longer what the
// run kept: --undo puts nothing back and says why, and the run stays finished, so no program
// loops on it.
struct DamagedKeptFile {
    const char *name;
    const std::string *program;
    Release release;
    const char *kept; // in BACKUP\<folder>.001
    void (*damage)(const fs::path &kept);
};

void PrintTo(const DamagedKeptFile &c, std::ostream *out) {
    *out << c.name;
}

const DamagedKeptFile damaged_kept[] = {
    {"LinkRemoved", &conv12to13, Release::release_12, "CONV1213.001/USER.LST",
     [](const fs::path &kept) { fs::remove(kept); }},
    {"LinkReplacedByACopy", &conv12to13, Release::release_12, "CONV1213.001/USER.LST",
     [](const fs::path &kept) {
         const std::string bytes = TempDrive::read(kept);
         fs::remove(kept);
         TempDrive::write(kept, bytes);
     }},
    {"CopyWithAByteChanged", &conv10to12, Release::release_1, "CONV1012.001/STATUS.DAT",
     [](const fs::path &kept) {
         std::string bytes = TempDrive::read(kept);
         bytes[100] = static_cast<char>(bytes[100] ^ 1);
         TempDrive::write(kept, bytes);
     }},
    {"CopyRemoved", &conv10to12, Release::release_1, "CONV1012.001/STATUS.DAT",
     [](const fs::path &kept) { fs::remove(kept); }},
};

class DamagedKeptFiles : public ::testing::TestWithParam<DamagedKeptFile>, OnMemoryDisk {
protected:
    TempDrive drive;
};

TEST_P(DamagedKeptFiles, AreNotPutBackAndTheUndoSaysWhy) {
    const DamagedKeptFile &c = GetParam();
    write_release_installation(drive.home(), c.release);
    ASSERT_EQ(run_program(*c.program, {}, "Y").exit_code, 0);
    c.damage(drive.home() / "BACKUP" / c.kept);
    const Tree after = tree_of(drive.root());

    const ProgramResult undo = run_program(*c.program, {"--undo"}, "Y");
    EXPECT_EQ(undo.exit_code, 5) << undo.out << undo.err;
    EXPECT_NE(undo.out.find("Could not put back:"), std::string::npos) << undo.out;
    EXPECT_EQ(undo.out.find("Undone"), std::string::npos) << undo.out;
    EXPECT_NE(undo.out.find("Nothing has been changed."), std::string::npos) << undo.out;
    EXPECT_EQ(differences(tree_of(drive.root()), after), "") << undo.out;

    // Still a finished run: the next program asks no roll-back question.
    const ProgramResult next = run_program(*c.program, {}, "NN");
    EXPECT_EQ(next.out.find("Roll back"), std::string::npos) << next.out;
    EXPECT_EQ(differences(tree_of(drive.root()), after), "") << next.out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedKeptFiles, ::testing::ValuesIn(damaged_kept),
                         [](const auto &p) { return std::string(p.param.name); });

// The directories conv12to13 made hold, since, a file the BBS put there: the undo puts
// everything else back, names that file, leaves it and its directory, and is done.
TEST(UndoAfterTheBBSRan, LeavesFilesInTheRunsDirectoriesAndIsDone) {
    OnMemoryDisk memory;
    TempDrive drive;
    write_release_installation(drive.home(), Release::release_12);
    const Tree before = tree_of(drive.root());
    ASSERT_EQ(run_program(conv12to13, {}, "Y").exit_code, 0);
    std::string made;
    for (const auto &[path, contents] : tree_of(drive.root()))
        if (contents.starts_with("<dir") && before.count(path) == 0 &&
            path.find("BACKUP") == std::string::npos)
            made = path;
    ASSERT_FALSE(made.empty());
    TempDrive::write(drive.root() / made / "CALLER.TMP", "the BBS's");

    const ProgramResult undo = run_program(conv12to13, {"--undo"}, "Y");
    EXPECT_EQ(undo.exit_code, 0) << undo.out << undo.err;
    EXPECT_NE(undo.out.find("CALLER.TMP"), std::string::npos) << undo.out;
    EXPECT_NE(undo.out.find("Undone: the installation is as it was before that run, but for the "
                            "files above."),
              std::string::npos)
        << undo.out;
    Tree expected = before;
    expected[made + "/CALLER.TMP"] = "the BBS's";
    for (fs::path up = made; !up.empty() && before.count(up.string()) == 0; up = up.parent_path())
        expected[up.string()] = tree_of(drive.root()).at(up.string());
    EXPECT_EQ(differences(without_backup_folders(tree_of(drive.root())), expected), "") << undo.out;

    // Done: no program offers to roll it back, and --undo has nothing more to undo.
    const ProgramResult next = run_program(conv12to13, {}, "N");
    EXPECT_EQ(next.out.find("Roll back"), std::string::npos) << next.out;
    EXPECT_NE(run_program(conv12to13, {"--undo"}, "").out.find("There is no finished run"),
              std::string::npos);
}

// The disk does not keep the FINISHED line: wherever the run is stopped after that, the next
// run finds a run to roll back and puts the installation back as it was. Stopped before the
// sync is even asked, the run is as finished as any whose FINISHED line was written last.
TEST(FinishedLineNotOnTheDisk, LeavesARunThatTheNextRunRollsBack) {
    if (!platform::fault_points_enabled()) GTEST_SKIP() << "needs a build with TORVA_FAULT_POINTS";
    OnMemoryDisk memory;
    Tree finished_tree;
    {
        TempDrive other;
        write_release_installation(other.home(), Release::release_12);
        ASSERT_EQ(run_program(conv12to13, {}, "Y").exit_code, 0);
        finished_tree = tree_of(other.root());
    }
    TempDrive drive;
    write_release_installation(drive.home(), Release::release_12);
    const Tree before = tree_of(drive.root());
    std::vector<std::string> failing{"TORVA_FAIL_SYNC=" +
                                     (drive.home() / "BACKUP/CONV1213.001/JOURNAL.TXT").string()};
    add_preload(failing, TORVA_FAILING_SYNC);
    const fs::path tally = drive.root() / "TALLY";
    std::vector<std::string> counted = failing;
    counted.push_back("TORVA_FAULT_TALLY=" + tally.string());
    ASSERT_EQ(run_program(conv12to13, {}, "Y", counted).exit_code, 101);
    const long operations = std::stol(TempDrive::read(tally));
    fs::remove(tally);
    ASSERT_EQ(differences(tree_of(drive.root()), before), "");

    // The tally is written before the roll-back of the exit procedures, which the walk goes
    // on into until a run ends without being stopped.
    for (long at = 1;; ++at) {
        ASSERT_LT(at, operations + 1000);
        const ProgramResult run = run_with_fault(conv12to13, {}, "Y", at, "kill", failing);
        if (run.exit_code == 101) {
            ASSERT_GT(at, operations);
            ASSERT_EQ(differences(tree_of(drive.root()), before), "") << run.out;
            break;
        }
        ASSERT_EQ(run.exit_code, 137) << "operation " << at << "\n" << run.out;
        const std::string how = run.out + run_after_kill(conv12to13, drive.home()).out;
        const Tree now = tree_of(drive.root());
        if (now == finished_tree) {
            for (const auto &entry : fs::directory_iterator(drive.home()))
                fs::remove_all(entry.path());
            write_release_installation(drive.home(), Release::release_12);
            ASSERT_EQ(differences(tree_of(drive.root()), before), "");
            continue;
        }
        ASSERT_EQ(differences(now, before), "") << "operation " << at << "\n" << how;
    }
}

} // namespace
} // namespace torva::testing

namespace torva::testing {
namespace {

// A home folder whose host name holds control bytes: the roll-back question and tvcheck show
// them escaped, and nothing of the name reaches the terminal as a control code.
TEST(HomeNameWithControlBytes, IsShownEscaped) {
    OnMemoryDisk memory;
    TempDrive drive("B\aB\bS");
    write_release_installation(drive.home(), Release::release_12);
    const fs::path folder = drive.home() / "BACKUP" / "CONV1213.001";
    fs::create_directories(folder);
    TempDrive::write(folder / "JOURNAL.TXT", journal("conv12to13", ""));
    const ProgramResult run = run_program(conv12to13, {}, "N");
    EXPECT_NE(run.out.find("Roll back(Y/N)? "), std::string::npos) << run.out;
    EXPECT_NE(unwrapped(run.out).find("C:\\B\\x07B\\x08S\\BACKUP\\CONV1213.001"),
              std::string::npos)
        << run.out;
    const ProgramResult check = run_program(tvcheck, {}, "");
    for (const ProgramResult *shown : {&run, &check})
        for (const char control : {'\a', '\b'})
            EXPECT_EQ((shown->out + shown->err).find(control), std::string::npos)
                << shown->out << shown->err;
}

} // namespace
} // namespace torva::testing

namespace torva::testing {
namespace {

// A journal of the first version, as version 1.3.0 wrote it (its FILE lines without size or
// check): the run it tells of is still undone.
TEST(FirstVersionJournal, IsStillUndone) {
    OnMemoryDisk memory;
    TempDrive drive;
    write_release_installation(drive.home(), Release::release_12);
    const Tree before = tree_of(drive.root());
    ASSERT_EQ(run_program(conv12to13, {}, "Y").exit_code, 0);
    const fs::path journal_file = drive.home() / "BACKUP" / "CONV1213.001" / "JOURNAL.TXT";
    std::string text = TempDrive::read(journal_file);
    text.replace(text.find("JOURNAL 2"), 9, "JOURNAL 1");
    // "FILE USER.LST 9003 LINK 2049:131077 C:\..." -> "FILE USER.LST C:\..."
    for (std::size_t at = text.find("\nFILE "); at != std::string::npos;
         at = text.find("\nFILE ", at + 1)) {
        const std::size_t kept_end = text.find(' ', at + 6);
        const std::size_t path = text.find(" C:\\", kept_end);
        text.erase(kept_end, path - kept_end);
    }
    TempDrive::write(journal_file, text);
    ASSERT_TRUE(installation::parse_journal(text).journal) << text;

    const ProgramResult undo = run_program(conv12to13, {"--undo"}, "Y");
    EXPECT_EQ(undo.exit_code, 0) << undo.out << undo.err;
    EXPECT_NE(undo.out.find("Undone: the installation is as it was before that run."),
              std::string::npos)
        << undo.out;
    EXPECT_EQ(differences(without_backup_folders(tree_of(drive.root())), before), "");
}

} // namespace
} // namespace torva::testing
