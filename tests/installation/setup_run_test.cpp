// TVSETUP over an existing installation keeps what it replaces in BACKUP\TVSETUP.nnn: a kill at
// any file operation of a re-initialization is put back by the next run, a failure that ends
// it puts everything back at once, and --undo restores the installation before it.
#include <gtest/gtest.h>

#include <algorithm>

#include "fault_walk.h"
#include "installation/release.h"
#include "platform/dos_names.h"
#include "platform/fault_points.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

const std::string tvsetup = TORVA_TVSETUP;

// TVSETUP under faketime at one fixed moment, so that the times it writes (SHORTMSG.DAT) are
// the same in every run; none when faketime is not installed.
std::vector<std::string> fixed_time() {
    return fixed_time_environment("2026-12-23 10:00:00");
}
// "[1] Initialize BBS", Yes over the existing installation, the nine paths as offered.
const std::string reinitialize = "1y" + std::string(9, '\r');

// The files with a work name on the drive, outside the backup folders, as DOS names them.
std::vector<std::string> work_files_on(const fs::path &root) {
    std::vector<std::string> found;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        if (!entry.is_regular_file() || relative.find("BACKUP") != std::string::npos) continue;
        if (!platform::is_work_name(relative)) continue;
        std::string name = "C:\\" + relative;
        std::replace(name.begin(), name.end(), '/', '\\');
        found.push_back(platform::ascii_upper(name));
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A tree whose numbered kept files (KEPT0001.DAT) go by what they hold: which name of the
// home gets which number follows the order in which its folder lists them, which a roll-back
// changes.
Tree numbered_by_contents(Tree tree) {
    Tree numbered;
    for (auto it = tree.begin(); it != tree.end();) {
        const fs::path path(it->first);
        if (it->first.find("BACKUP") != std::string::npos &&
            path.filename().string().rfind("KEPT", 0) == 0) {
            numbered[(path.parent_path() / "KEPT").string() + " " + it->second] = it->second;
            it = tree.erase(it);
        } else {
            ++it;
        }
    }
    tree.merge(numbered);
    return tree;
}

class SetupRun : public ::testing::Test, OnMemoryDisk {
protected:
    void SetUp() override {
        TempDrive::write(drive.home() / "MAIN.MNU", "menu");
        TempDrive::write(drive.home() / "WELCOME.ANS", "ansi");
        ASSERT_EQ(run_program(tvsetup, {}, "1" + std::string(9, '\r')).exit_code, 0);
        // The BBS has run since: a user file of its own.
        TempDrive::write(drive.home() / "GFILES" / "USER.LST", std::string(1786, 'u'));
        TempDrive::write(drive.home() / "NEWMENU.MNU", "another menu");
        add_files();
        installed = tree_of(drive.root());
    }
    // Files of the SysOp's own put in the home for the re-initialization to move.
    virtual void add_files() {}
    void reset() {
        for (const auto &entry : fs::directory_iterator(drive.root()))
            if (entry.path() != drive.home()) fs::remove_all(entry.path());
        for (const auto &entry : fs::directory_iterator(drive.home()))
            fs::remove_all(entry.path());
        for (const auto &[path, bytes] : installed) {
            const fs::path where = drive.root() / path;
            if (bytes.rfind("<dir", 0) == 0)
                fs::create_directories(where);
            else
                TempDrive::write(where, bytes);
        }
    }
    // A kill at every `stride`th file operation of a re-initialization from `first`: the next
    // run puts the installation back as it was before, or the run had finished. Whatever a
    // kill leaves, the release detection (and so tvcheck) names as a leftover.
    void walk_kills(long first, long stride) {
        if (!platform::fault_points_enabled()) GTEST_SKIP() << "needs TORVA_FAULT_POINTS";
        const auto time = fixed_time();
        if (time.empty()) GTEST_SKIP() << "needs faketime";
        const long operations = count_operations(tvsetup, {}, reinitialize, time);
        const Tree after = tree_of(drive.root());
        ASSERT_GT(operations, 50);
        ASSERT_EQ(work_files_on(drive.root()), std::vector<std::string>{});
        RecordProperty("file_operations", static_cast<int>(operations));
        reset();
        for (long at = first; at <= operations; at += stride) {
            const ProgramResult killed =
                run_with_fault(tvsetup, {}, reinitialize, at, "kill", time);
            ASSERT_EQ(killed.exit_code, 137) << "operation " << at;
            if (const auto left = work_files_on(drive.root()); !left.empty()) {
                const installation::ReleaseReport report = installation::detect_release();
                for (const std::string &work : left)
                    EXPECT_NE(std::find(report.work_files.begin(), report.work_files.end(), work),
                              report.work_files.end())
                        << "operation " << at << ": " << work << " is no leftover to tvcheck";
            }
            const ProgramResult next = run_after_kill(tvsetup, drive.home(), 0, "kill", "3");
            const Tree now = tree_of(drive.root());
            if (now == installed) continue;
            ASSERT_EQ(differences(numbered_by_contents(now), numbered_by_contents(after)), "")
                << "operation " << at << ", against the tree before the run:\n"
                << differences(now, installed) << next.out;
            reset();
        }
    }
    // A failure at every `stride`th file operation from `first`: one that ends the run puts
    // everything back at once; a move that fails is shown and the run goes on, as always.
    void walk_failures(long first, long stride) {
        if (!platform::fault_points_enabled()) GTEST_SKIP() << "needs TORVA_FAULT_POINTS";
        const long operations = count_operations(tvsetup, {}, reinitialize);
        ASSERT_GT(operations, 50);
        RecordProperty("file_operations", static_cast<int>(operations));
        reset();
        for (long at = first; at <= operations; at += stride) {
            const ProgramResult run = run_with_fault(tvsetup, {}, reinitialize, at, "101");
            if (run.exit_code == 0) {
                reset();
                continue;
            }
            ASSERT_EQ(differences(tree_of(drive.root()), installed), "")
                << "operation " << at << "\n" << run.out;
        }
    }
    TempDrive drive;
    Tree installed;
};

TEST_F(SetupRun, ReinitializationKeepsABackupThatUndoRestores) {
    const ProgramResult run = run_program(tvsetup, {}, reinitialize);
    ASSERT_EQ(run.exit_code, 0) << run.out;
    EXPECT_NE(run.out.find("Keeping the files this run changes in C:\\BBS\\BACKUP\\TVSETUP.001"),
              std::string::npos)
        << run.out;
    const fs::path backup = drive.home() / "BACKUP" / "TVSETUP.001";
    EXPECT_EQ(TempDrive::read(backup / "USER.LST"), std::string(1786, 'u'));
    EXPECT_NE(TempDrive::read(drive.home() / "GFILES" / "USER.LST"), std::string(1786, 'u'));

    const ProgramResult undo = run_program(tvsetup, {"--undo"}, "Y");
    EXPECT_EQ(undo.exit_code, 0) << undo.out << undo.err;
    EXPECT_EQ(differences(without_backup_folders(tree_of(drive.root())), installed), "");
}

// The walks over a re-initialization, which has some hundreds of file operations: a failure
// at every one of them and a kill at every third, in shards of a few seconds each that run
// side by side. A shard takes the operations from its number on, one shard count apart.
constexpr int failure_shards = 64;
constexpr int kill_shards = 24;
constexpr int kill_stride = 3;

class SetupKillWalk : public SetupRun, public ::testing::WithParamInterface<int> {};
class SetupFailureWalk : public SetupRun, public ::testing::WithParamInterface<int> {};

TEST_P(SetupKillWalk, AKillAtAFileOperationOfAReinitializationIsPutBackByTheNextRun) {
    walk_kills(1 + GetParam() * kill_stride, kill_shards * kill_stride);
}

TEST_P(SetupFailureWalk, AFailureThatEndsAReinitializationPutsEverythingBack) {
    walk_failures(1 + GetParam(), failure_shards);
}

INSTANTIATE_TEST_SUITE_P(Shards, SetupKillWalk, ::testing::Range(0, kill_shards));
INSTANTIATE_TEST_SUITE_P(Shards, SetupFailureWalk, ::testing::Range(0, failure_shards));

// A home whose names take a work name other than a cut at their last dot (A.B.ANS is made as
// AFILES\A.$$$, .ANS as AFILES\$$$.$$$, MY MENU.MNU as MENUS\MYMENU.$$$), and pairs of names
// with one work name in one destination (A.B.ANS and A.C.ANS, NOTES.ANS and NOTES.MSG,
// USER.DIR beside USER.LST in GFILES). Every operation of the re-initialization is walked, a
// kill and a failure at each.
constexpr int odd_name_shards = 32;

class OddNames : public SetupRun {
protected:
    void add_files() override {
        for (const char *name :
             {"A.B.ANS", "A.C.ANS", ".ANS", "NOTES.ANS", "NOTES.MSG", "USER.DIR", "MY MENU.MNU",
              "A+B.ANS", "VERYLONGNAME.ANS", "VERYLONGNAMEX.ANS"})
            TempDrive::write(drive.home() / name, std::string("the SysOp's ") + name);
    }
};

class OddNamesKillWalk : public OddNames, public ::testing::WithParamInterface<int> {};
class OddNamesFailureWalk : public OddNames, public ::testing::WithParamInterface<int> {};


TEST_P(OddNamesKillWalk, AKillAtAnyOperationIsPutBackWithNoWorkFileLeftAnywhere) {
    walk_kills(1 + GetParam(), odd_name_shards);
}

TEST_P(OddNamesFailureWalk, AFailureAtAnyOperationPutsEverythingBack) {
    walk_failures(1 + GetParam(), odd_name_shards);
}

// Two long names of the home that DOS cuts to one (VERYLONG.ANS): the backup keeps each under
// a name of its own, so that each is put back with what it held.
class LongNames : public SetupRun {
protected:
    void add_files() override {
        for (const char *name : {"VERYLONGNAME.ANS", "VERYLONGNAMEX.ANS", "LONGMENUNAME.MNU"})
            TempDrive::write(drive.home() / name, std::string("the SysOp's ") + name);
    }
};

TEST_F(LongNames, TheBackupKeepsEachFileUnderANameOfItsOwn) {
    const ProgramResult run = run_program(tvsetup, {}, reinitialize);
    ASSERT_EQ(run.exit_code, 0) << run.out;
    const fs::path backup = drive.home() / "BACKUP" / "TVSETUP.001";
    const auto journal =
        installation::parse_journal(TempDrive::read(backup / "JOURNAL.TXT")).journal;
    ASSERT_TRUE(journal);
    int long_names = 0;
    for (const installation::KeptFile &file : journal->files) {
        SCOPED_TRACE(file.path);
        ASSERT_EQ(file.path.rfind("C:\\", 0), 0u);
        std::string relative = file.path.substr(3);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const auto before = installed.find(relative);
        ASSERT_NE(before, installed.end());
        EXPECT_EQ(TempDrive::read(backup / file.kept), before->second);
        long_names += relative.find("LONG") != std::string::npos;
    }
    EXPECT_EQ(long_names, 3);
}

// The undo puts each back under its own long name, not under the one name DOS cuts both to,
// where the second would take the place of the first.
TEST_F(LongNames, UndoPutsEachBackUnderItsOwnName) {
    ASSERT_EQ(run_program(tvsetup, {}, reinitialize).exit_code, 0);
    const ProgramResult undo = run_program(tvsetup, {"--undo"}, "Y");
    EXPECT_EQ(undo.exit_code, 0) << undo.out << undo.err;
    EXPECT_EQ(differences(without_backup_folders(tree_of(drive.root())), installed), "")
        << undo.out;
}

INSTANTIATE_TEST_SUITE_P(Shards, OddNamesKillWalk, ::testing::Range(0, odd_name_shards));
INSTANTIATE_TEST_SUITE_P(Shards, OddNamesFailureWalk, ::testing::Range(0, odd_name_shards));

} // namespace
} // namespace torva::testing
