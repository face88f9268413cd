// A sync that the disk fails is a failed write: at each place where a program puts a file or a
// directory on the disk before it goes on (a move's copy before its source goes, a data file's
// work file before it takes the data file's name, a directory after a rename), the run ends
// with code 101 and the report of a failed write, and nothing is left that looks finished.
// The sync is made to fail by the preloaded library of support/failing_sync.cpp.
#include <gtest/gtest.h>

#include "fault_walk.h"
#include "support/release_files.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

const std::string tvsetup = TORVA_TVSETUP;
// "[1] Initialize BBS" with the nine paths as offered, on a new and on an existing installation.
const std::string initialize = "1" + std::string(9, '\r');
const std::string reinitialize = "1y" + std::string(9, '\r');

// The environment that makes every sync of the host file or directory `path` fail.
std::vector<std::string> failing_sync_of(const fs::path &path) {
    std::vector<std::string> environment{"TORVA_FAIL_SYNC=" + path.string()};
    add_preload(environment, TORVA_FAILING_SYNC);
    return environment;
}

void write_sysop_files(const fs::path &home) {
    TempDrive::write(home / "WELCOME.ANS", "ansi");
    TempDrive::write(home / "MAIN.MNU", "menu");
}

void write_installed(const fs::path &home) {
    write_sysop_files(home);
    if (run_program(tvsetup, {}, initialize).exit_code != 0) ADD_FAILURE() << "TVSETUP failed";
    TempDrive::write(home / "GFILES" / "USER.LST", std::string(1786, 'u'));
}

void write_release_12(const fs::path &home) {
    write_release_installation(home, Release::release_12);
}

void write_release_12_with_backups(const fs::path &home) {
    write_release_12(home);
    fs::create_directory(home / "BACKUP");
}

void write_release_1(const fs::path &home) {
    write_release_installation(home, Release::release_1);
}

struct FailingSync {
    const char *name;
    void (*write)(const fs::path &home);
    const std::string *program;
    std::string keys;
    const char *failing;  // the file or directory whose syncs fail, under the home directory
    const char *reported; // the DOS name of the failed write
    // Under the home directory: the files that still hold what they held before the run, and
    // those that must not be there. With neither, the whole drive is as it was.
    std::vector<const char *> kept;
    std::vector<const char *> absent;
};

void PrintTo(const FailingSync &c, std::ostream *out) {
    *out << c.name;
}

const std::string conv12to13 = TORVA_CONV12TO13;
const std::string conv10to12 = TORVA_CONV10TO12;

const FailingSync cases[] = {
    // One copy is synced on its own before its source is deleted.
    {"MoveOfOneFile", write_sysop_files, &tvsetup, initialize, "AFILES/WELCOME.$$$",
     "C:\\BBS\\AFILES\\WELCOME.ANS", {"WELCOME.ANS"}, {"AFILES/WELCOME.ANS", "AFILES/WELCOME.$$$"}},
    // The many copies into GFILES are synced with the whole file system of the folder.
    {"MovesOfManyFiles", write_sysop_files, &tvsetup, initialize, "GFILES",
     "C:\\BBS\\GFILES\\USER.LST", {}, {"GFILES/USER.LST", "GFILES/USER.$$$"}},
    // The folder the copies were renamed in, synced before any source goes.
    {"MoveDestinationFolder", write_sysop_files, &tvsetup, initialize, "AFILES",
     "C:\\BBS\\AFILES", {"WELCOME.ANS"}, {}},
    {"NewDataFile", write_sysop_files, &tvsetup, initialize, "USER.$$$", "C:\\BBS\\USER.LST",
     {"WELCOME.ANS"}, {"USER.LST", "USER.$$$", "GFILES/USER.LST"}},
    {"NewDataFileOverAnInstallation", write_installed, &tvsetup, reinitialize, "USER.$$$",
     "C:\\BBS\\USER.LST", {}, {}},
    {"ConversionWorkFile", write_release_12, &conv12to13, "Y", "GFILES/USER.$$$",
     "C:\\BBS\\GFILES\\USER.$$$", {}, {}},
    // The backup folder, synced with the names of the kept files before it takes its name; and
    // its journal's last line, which makes the run finished.
    {"BackupFolder", write_release_12, &conv12to13, "Y", "BACKUP.$$$/CONV1213.001",
     "C:\\BBS\\BACKUP.$$$\\CONV1213.001", {}, {}},
    // The backup folder's name, once it has it, is on the disk before the run changes anything:
    // in a BACKUP folder the run makes (its sync is the home directory's), and in one that is
    // there already.
    {"BackupFolderName", write_release_12, &conv12to13, "Y", "", "C:\\BBS\\BACKUP", {}, {}},
    {"BackupFolderNameInBackup", write_release_12_with_backups, &conv12to13, "Y", "BACKUP",
     "C:\\BBS\\BACKUP\\CONV1213.001", {}, {}},
    // A file the run renames lives on under its new name, so only a copy of it is kept; the
    // copy is synced before the run goes on.
    {"BackupCopy", write_release_1, &conv10to12, "Y", "BACKUP.$$$/CONV1012.001/STATUS.DAT",
     "C:\\BBS\\BACKUP.$$$\\CONV1012.001\\STATUS.DAT", {}, {}},
    {"FinishedJournal", write_release_12, &conv12to13, "Y", "BACKUP/CONV1213.001/JOURNAL.TXT",
     "C:\\BBS\\BACKUP\\CONV1213.001\\JOURNAL.TXT", {}, {}},
};

// A table's case on a drive of its own.
template <typename Case> class OnItsOwnDrive : public ::testing::TestWithParam<Case>, OnMemoryDisk {
protected:
    TempDrive drive;
};

using FailedSync = OnItsOwnDrive<FailingSync>;

TEST_P(FailedSync, EndsTheRunAsAFailedWriteAndLeavesNothingThatLooksFinished) {
    const FailingSync &c = GetParam();
    c.write(drive.home());
    const Tree before = tree_of(drive.root());
    const ProgramResult run =
        run_program(*c.program, {}, c.keys, failing_sync_of(drive.home() / c.failing));
    EXPECT_EQ(run.exit_code, 101) << run.out << run.err;
    EXPECT_NE(run.out.find("Runtime error 101 at "), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(std::string("cannot write ") + c.reported), std::string::npos)
        << run.err;
    if (c.kept.empty() && c.absent.empty()) {
        EXPECT_EQ(differences(tree_of(drive.root()), before), "") << run.out;
        return;
    }
    for (const char *name : c.kept)
        EXPECT_EQ(TempDrive::read(drive.home() / name), before.at(std::string("BBS/") + name))
            << name;
    for (const char *name : c.absent)
        EXPECT_FALSE(fs::exists(drive.home() / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Places, FailedSync, ::testing::ValuesIn(cases),
                         [](const auto &p) { return std::string(p.param.name); });

// A roll-back or an undo is finished only once what it put back is on the disk. GFILES, whose
// sync fails, is the directory of the converted files, synced after each takes its name: the
// run fails there, and its roll-back cannot sync GFILES either. The backup folder stays with its
// journal and the program says what it could not finish, never that it rolled back or undid the
// run; the next run offers to roll back and finishes it.
struct FailedPutBack {
    const char *name;
    void (*write)(const fs::path &home);
    const std::string *program;
    bool undo; // of a finished run, else the roll-back of the failed run
};

void PrintTo(const FailedPutBack &c, std::ostream *out) {
    *out << c.name;
}

const FailedPutBack put_backs[] = {
    {"RollBack", write_release_1, &conv10to12, false},
    {"Undo", write_release_12, &conv12to13, true},
};

using FailedSyncOfAPutBack = OnItsOwnDrive<FailedPutBack>;

TEST_P(FailedSyncOfAPutBack, KeepsTheBackupForTheNextRunToFinish) {
    const FailedPutBack &c = GetParam();
    c.write(drive.home());
    const Tree before = tree_of(drive.root());
    if (c.undo) {
        ASSERT_EQ(run_program(*c.program, {}, "Y").exit_code, 0);
    }
    const std::vector<std::string> arguments =
        c.undo ? std::vector<std::string>{"--undo"} : std::vector<std::string>{};
    const ProgramResult run =
        run_program(*c.program, arguments, "Y", failing_sync_of(drive.home() / "GFILES"));
    EXPECT_EQ(run.exit_code, c.undo ? 5 : 101) << run.out << run.err;
    if (!c.undo) {
        // The directory that failed, not the work file, which has its data file's name now.
        EXPECT_NE(run.err.find("cannot write C:\\BBS\\GFILES: "), std::string::npos) << run.err;
    }
    EXPECT_NE(run.out.find("Could not put back:"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Rolled back"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Undone"), std::string::npos) << run.out;

    // Y to the roll-back, N to the conversion.
    const ProgramResult next = run_program(*c.program, {}, "YN");
    EXPECT_EQ(next.exit_code, 0) << next.out << next.err;
    EXPECT_NE(next.out.find("Rolled back: the installation is as it was before that run."),
              std::string::npos)
        << next.out;
    const Tree now = tree_of(drive.root());
    EXPECT_EQ(differences(c.undo ? without_backup_folders(now) : now, before), "") << next.out;
}

INSTANTIATE_TEST_SUITE_P(Runs, FailedSyncOfAPutBack, ::testing::ValuesIn(put_backs),
                         [](const auto &p) { return std::string(p.param.name); });

// The folder the sources leave is synced once a batch of moves has deleted them, the home
// directory last of all after the last batch: a failure there is a failed write too, and the
// run does not end as if finished.
TEST(FailedSyncOfTheSourceFolder, AfterTheLastMoveEndsTheRunAsAFailedWrite) {
    OnMemoryDisk memory;
    long syncs = 0;
    {
        TempDrive counted;
        write_sysop_files(counted.home());
        const fs::path tally = counted.root() / "SYNCS";
        auto environment = failing_sync_of(counted.home());
        environment.push_back("TORVA_FAIL_SYNC_AFTER=1000000");
        environment.push_back("TORVA_SYNC_TALLY=" + tally.string());
        ASSERT_EQ(run_program(tvsetup, {}, initialize, environment).exit_code, 0);
        const std::string text = TempDrive::read(tally);
        ASSERT_FALSE(text.empty());
        syncs = std::stol(text);
    }
    TempDrive drive;
    write_sysop_files(drive.home());
    auto environment = failing_sync_of(drive.home());
    environment.push_back("TORVA_FAIL_SYNC_AFTER=" + std::to_string(syncs - 1));
    const ProgramResult run = run_program(tvsetup, {}, initialize, environment);
    EXPECT_EQ(run.exit_code, 101) << run.out << run.err;
    EXPECT_NE(run.out.find("Runtime error 101 at "), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("cannot write C:\\BBS"), std::string::npos) << run.err;
}

// Each of the three calls fails for the named file and for no other: sync(1) makes one at a
// time (fsync; fdatasync with -d; syncfs, of the file system the file is on, with -f).
TEST(FailingSyncLibrary, FailsEachCallForTheNamedFileOnly) {
    const std::string sync = "/usr/bin/sync";
    if (!fs::exists(sync)) GTEST_SKIP() << "needs sync(1) (coreutils)";
    TempDrive drive;
    const fs::path named = drive.home() / "NAMED", other = drive.home() / "OTHER";
    TempDrive::write(named, "named");
    TempDrive::write(other, "other");
    for (const std::vector<std::string> &options :
         {std::vector<std::string>{}, std::vector<std::string>{"-d"},
          std::vector<std::string>{"-f"}}) {
        const std::string shown = options.empty() ? "fsync" : options[0];
        auto with = [&](const fs::path &file) {
            std::vector<std::string> arguments = options;
            arguments.push_back(file.string());
            return run_program(sync, arguments, {}, failing_sync_of(named));
        };
        const ProgramResult failed = with(named);
        EXPECT_EQ(failed.exit_code, 1) << shown;
        EXPECT_NE(failed.err.find("Input/output error"), std::string::npos) << shown << failed.err;
        EXPECT_EQ(with(other).exit_code, 0) << shown;
    }
}

// The library fails only the syncs of the path it is given: the same runs with another path
// named finish as they always do.
TEST(FailingSyncLibrary, LeavesTheSyncsOfOtherFilesAlone) {
    OnMemoryDisk memory;
    TempDrive drive;
    write_sysop_files(drive.home());
    const ProgramResult run =
        run_program(tvsetup, {}, initialize, failing_sync_of(drive.home() / "OTHER.$$$"));
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(TempDrive::read(drive.home() / "AFILES" / "WELCOME.ANS"), "ansi");
}

} // namespace
} // namespace torva::testing
