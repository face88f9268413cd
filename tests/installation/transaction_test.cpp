// The installation layer on a run of its own (run_probe): the journal's text, the roll-back
// after a failure or a kill at every file operation, a kill during the roll-back itself, the
// undo of a finished run and the room check.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sys/mount.h>

#include "fault_walk.h"
#include "installation/journal.h"
#include "installation/transaction.h"
#include "platform/fault_points.h"

namespace {

using namespace torva::testing;
namespace in = torva::installation;
namespace fs = std::filesystem;

const std::string probe = TORVA_RUN_PROBE;

void write_installation(const fs::path &home) {
    fs::create_directories(home / "GFILES");
    fs::create_directories(home / "TEMP" / "1");
    fs::permissions(home / "TEMP" / "1", fs::perms(0750));
    TempDrive::write(home / "STATUS.DAT", std::string(700, 'S'));
    TempDrive::write(home / "GFILES" / "USER.LST", std::string(9000, 'U') + "end");
}

TEST(JournalText, ReadsBackWhatItWroteAndTakesATornLastLineAsUnwritten) {
    in::Journal journal;
    journal.program = "conv12to13";
    journal.started = "2026-12-23 14:30:05";
    journal.made_parent = true;
    journal.files = {{"USER.LST", "C:\\BBS\\GFILES\\USER.LST", 9003,
                      torva::platform::FileIdentity{2049, 131077}, std::nullopt},
                     {"STATUS.DAT", "C:\\BBS\\MY FILES\\STATUS.DAT", 700, std::nullopt,
                      0x1A2B3C4Du}};
    journal.absent_files = {"C:\\BBS\\GFILES\\USER.$$$"};
    journal.directories = {{0750, "C:\\BBS\\TEMP\\1"}};
    journal.absent_directories = {"C:\\BBS\\TEMP\\A"};
    const std::string text = in::journal_text(journal);

    const auto ready = in::parse_journal(text).journal;
    ASSERT_TRUE(ready) << in::parse_journal(text).problem;
    EXPECT_EQ(ready->state, in::RunState::ready);
    EXPECT_TRUE(ready->made_parent);
    EXPECT_EQ(ready->files.at(0).kept, "USER.LST");
    EXPECT_EQ(ready->files.at(0).path, "C:\\BBS\\GFILES\\USER.LST");
    EXPECT_EQ(ready->files.at(0).size, 9003u);
    EXPECT_EQ(ready->files.at(0).identity, (torva::platform::FileIdentity{2049, 131077}));
    EXPECT_EQ(ready->files.at(1).path, "C:\\BBS\\MY FILES\\STATUS.DAT");
    EXPECT_EQ(ready->files.at(1).crc, 0x1A2B3C4Du);
    EXPECT_EQ(ready->directories.at(0).mode, 0750u);
    EXPECT_EQ(ready->absent_directories.at(0), "C:\\BBS\\TEMP\\A");
    EXPECT_EQ(ready->absent_files.at(0), "C:\\BBS\\GFILES\\USER.$$$");

    const std::string left = "LEFT 1786 1798000000.000012345 C:\\BBS\\MY FILES\\STATUS.DAT\r\n"
                             "LEFT-NO-FILE C:\\BBS\\GFILES\\USER.$$$\r\n";
    const auto finished = in::parse_journal(
        text + left + in::state_line(in::RunState::finished, "2026-12-23 14:30:06")).journal;
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->state, in::RunState::finished);
    EXPECT_EQ(finished->state_time, "2026-12-23 14:30:06");
    EXPECT_EQ(finished->left,
              (std::vector<in::LeftFile>{
                  {"C:\\BBS\\MY FILES\\STATUS.DAT", true, 1786, 1798000000, 12345},
                  {"C:\\BBS\\GFILES\\USER.$$$", false, 0, 0, 0}}));

    // A power cut in the middle of the FINISHED write: the run did not finish.
    for (const std::string &torn : {text + "FINISHED 2026-12", text + left,
                                    text + left.substr(0, 20)}) {
        const auto journal_read = in::parse_journal(torn).journal;
        ASSERT_TRUE(journal_read) << torn;
        EXPECT_EQ(journal_read->state, in::RunState::ready);
        EXPECT_TRUE(journal_read->left.empty());
    }

    EXPECT_FALSE(in::parse_journal("USER.LST\r\n").journal);
    EXPECT_FALSE(in::parse_journal("").journal);
}

class ProbeRun : public ::testing::Test, OnMemoryDisk {
protected:
    void SetUp() override {
        if (!torva::platform::fault_points_enabled())
            GTEST_SKIP() << "needs a build with TORVA_FAULT_POINTS";
        write_installation(drive.home());
        before = tree_of(drive.root());
    }
    // The installation as it was before any run; the home stays the working directory.
    void reset() {
        for (const auto &entry : fs::directory_iterator(drive.home()))
            fs::remove_all(entry.path());
        write_installation(drive.home());
    }
    // The file operations of a run on an installation of its own, so that this one stays.
    long count(const std::vector<std::string> &arguments, const std::string &input,
               bool after_a_run = false) {
        TempDrive other;
        write_installation(other.home());
        if (after_a_run) {
            EXPECT_EQ(run_program(probe, {}, "Y").exit_code, 0);
        }
        return count_operations(probe, arguments, input);
    }
    Tree finished_tree() {
        TempDrive other;
        write_installation(other.home());
        EXPECT_EQ(run_program(probe, {}, "Y").exit_code, 0);
        return tree_of(other.root());
    }
    TempDrive drive;
    Tree before;
};

TEST_F(ProbeRun, AFailureAtAnyFileOperationLeavesTheInstallationAsItWas) {
    const long operations = count({}, "Y");
    ASSERT_GT(operations, 20);
    RecordProperty("file_operations", static_cast<int>(operations));
    const Tree after = finished_tree();
    for (long at = 1; at <= operations; ++at) {
        // Access denied and a full disk by turns.
        const std::string code = at % 2 != 0 ? "5" : "101";
        const ProgramResult result = run_with_fault(probe, {}, "Y", at, code);
        const Tree now = tree_of(drive.root());
        if (result.exit_code == 0) {
            // A failure the run gets round (a link that becomes a copy) lets it finish.
            ASSERT_EQ(differences(now, after), "") << "operation " << at << result.out;
            reset();
            continue;
        }
        ASSERT_EQ(result.exit_code, std::stoi(code)) << "operation " << at << result.out;
        ASSERT_EQ(differences(now, before), "") << "operation " << at << "\n" << result.out;
    }
}

TEST_F(ProbeRun, AKillAtAnyFileOperationIsRolledBackByTheNextRun) {
    const long operations = count({}, "Y");
    const Tree after = finished_tree();
    int rolled_back = 0;
    for (long at = 1; at <= operations; ++at) {
        const ProgramResult killed = run_with_fault(probe, {}, "Y", at, "kill");
        ASSERT_EQ(killed.exit_code, 128 + 9) << "operation " << at;
        const ProgramResult next = run_after_kill(probe, drive.home());
        if (next.out.find("Roll back(Y/N)? Y") != std::string::npos) {
            ++rolled_back;
            EXPECT_NE(next.out.find("Rolled back: the installation is as it was before that run."),
                      std::string::npos);
        }
        const Tree now = tree_of(drive.root());
        if (now == before) continue;
        ASSERT_EQ(differences(now, after), "") << "operation " << at << "\n" << next.out;
        // A finished run stays finished; the tree is put back for the next operation.
        reset();
    }
    EXPECT_GT(rolled_back, 5);
}

TEST_F(ProbeRun, AKillDuringTheRollBackIsFinishedByTheRunAfterIt) {
    // Killed late in its run: the user file replaced, STATUS.DAT renamed, NEW.DAT written.
    const long kill_at = count({}, "Y") - 6;
    ASSERT_EQ(run_with_fault(probe, {}, "Y", kill_at, "kill").exit_code, 137);
    const long rollback_operations = count_operations(probe, {}, "YN");
    ASSERT_EQ(differences(tree_of(drive.root()), before), "");
    for (long at = 1; at <= rollback_operations; ++at) {
        reset();
        ASSERT_EQ(run_with_fault(probe, {}, "Y", kill_at, "kill").exit_code, 137);
        run_with_fault(probe, {}, "YN", at, "kill");
        const ProgramResult last = run_after_kill(probe, drive.home());
        ASSERT_EQ(last.exit_code, 0) << last.out;
        ASSERT_EQ(differences(tree_of(drive.root()), before), "")
            << "roll-back operation " << at << "\n"
            << last.out;
    }
}

TEST_F(ProbeRun, UndoPutsBackTheNewestFinishedRunAndMarksItsFolder) {
    ASSERT_EQ(run_program(probe, {}, "Y").exit_code, 0);
    EXPECT_NE(tree_of(drive.root()), before);
    ASSERT_TRUE(in::latest_backup("PROBE"));

    const ProgramResult undo = run_program(probe, {"--undo"}, "Y");
    EXPECT_EQ(undo.exit_code, 0) << undo.out;
    EXPECT_NE(undo.out.find("BACKUP\\PROBE.001.\nUndo it(Y/N)? Y"), std::string::npos) << undo.out;
    EXPECT_EQ(differences(without_backup_folders(tree_of(drive.root())), before), "");
    EXPECT_FALSE(in::latest_backup("PROBE"));

    const ProgramResult again = run_program(probe, {"--undo"}, "Y");
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_NE(again.out.find("There is no finished run of run_probe to undo"), std::string::npos);
    EXPECT_EQ(differences(without_backup_folders(tree_of(drive.root())), before), "");
}

// A week of the BBS after the run: the user file rewritten in place at its size, a second
// later, and the file the run created grown. The undo names both before its question.
TEST_F(ProbeRun, UndoNamesTheFilesChangedSinceTheRunAndNChangesNothing) {
    ASSERT_EQ(run_program(probe, {}, "Y").exit_code, 0);
    const fs::path users = drive.home() / "GFILES" / "USER.LST";
    const auto time = fs::last_write_time(users);
    std::string text = TempDrive::read(users);
    text[100] = static_cast<char>(~text[100]);
    TempDrive::write(users, text);
    fs::last_write_time(users, time + std::chrono::seconds(1));
    TempDrive::write(drive.home() / "GFILES" / "NEW.DAT", "newer");
    const Tree week = tree_of(drive.root());

    const ProgramResult no = run_program(probe, {"--undo"}, "N");
    EXPECT_EQ(no.exit_code, 0) << no.out;
    const std::string named = "These files have changed since that run ended; undoing it loses "
                              "those changes:\n";
    const auto list = no.out.find(named);
    ASSERT_NE(list, std::string::npos) << no.out;
    const std::string lines = no.out.substr(list + named.size());
    EXPECT_EQ(lines.substr(0, lines.find("Undo it(Y/N)? ")),
              "  C:\\BBS\\GFILES\\USER.LST\n  C:\\BBS\\GFILES\\NEW.DAT\n")
        << no.out;
    EXPECT_TRUE(no.out.ends_with("Undo it(Y/N)? N\nNothing has been changed.\n")) << no.out;
    EXPECT_EQ(differences(tree_of(drive.root()), week), "");

    const ProgramResult yes = run_program(probe, {"--undo"}, "Y");
    EXPECT_EQ(yes.exit_code, 0) << yes.out;
    EXPECT_NE(yes.out.find("GFILES\\USER.LST\n"), std::string::npos) << yes.out;
    EXPECT_EQ(differences(without_backup_folders(tree_of(drive.root())), before), "");
}

TEST_F(ProbeRun, AnUndoCutShortIsFinishedByTheNextRun) {
    const long operations = count({"--undo"}, "Y", true);
    ASSERT_EQ(run_program(probe, {}, "Y").exit_code, 0);
    ASSERT_EQ(run_with_fault(probe, {"--undo"}, "Y", operations - 3, "kill").exit_code, 137);
    const ProgramResult next = run_after_kill(probe, drive.home());
    EXPECT_NE(next.out.find("An undo of the run_probe run kept in"), std::string::npos) << next.out;
    EXPECT_EQ(differences(without_backup_folders(tree_of(drive.root())), before), "");
    EXPECT_FALSE(in::latest_backup("PROBE"));
}

// Ctrl+C or SIGTERM while a long file is rewritten: the run ends within a fraction of a second
// with 128 + the signal, everything put back; or, after its end, finished.
TEST(ProbeSignals, ASignalDuringALongRewriteEndsTheRunAtOnceWithNothingChanged) {
    // In memory, so that what is measured is the program's answer and not the disk's.
    OnMemoryDisk memory;
    TempDrive drive;
    const auto fresh_installation = [&] {
        for (const auto &entry : fs::directory_iterator(drive.home()))
            fs::remove_all(entry.path());
        write_installation(drive.home());
        TempDrive::write(drive.home() / "GFILES" / "USER.LST", std::string(24 << 20, 'U'));
    };
    fresh_installation();
    const Tree before = tree_of(drive.root());
    // One whole run shows how long the rewrite takes in this build and what a finished run
    // leaves; the signals then come within its first half, whatever the build's speed.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(run_program(probe, {}, "Y").exit_code, 0);
    const auto whole_run = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    const Tree after = without_backup_folders(tree_of(drive.root()));
    fresh_installation();
    std::mt19937 random(10);
    int interrupted = 0;
    // The start of a run is part of the whole run's time: a run that finished before its signal
    // halves the time the next signals may wait.
    long longest_delay = std::max<long>(whole_run.count() / 2, 1);
    for (int trial = 0; trial < 6; ++trial) {
        const int signal = trial % 2 == 0 ? SIGINT : SIGTERM;
        const auto delay =
            std::chrono::microseconds(random() % static_cast<unsigned long>(longest_delay));
        const SignalledRun run = run_and_signal(probe, "Y", "Keeping", delay, signal);
        const Tree now = tree_of(drive.root());
        if (run.exit_code == 0) {
            EXPECT_EQ(differences(without_backup_folders(now), after), "") << "trial " << trial;
            longest_delay = std::max<long>(longest_delay / 2, 1);
            fresh_installation();
            continue;
        }
        ++interrupted;
        EXPECT_EQ(run.exit_code, 128 + signal);
        EXPECT_LT(run.latency.count(), 1000) << "signal " << signal;
        ASSERT_EQ(differences(now, before), "") << "trial " << trial;
    }
    EXPECT_GT(interrupted, 2);
}

// The user file on a second file system (tmpfs, so root only), GFILES\USER.LST a link to it:
// each replacement of it goes through a hidden copy beside it (".USER.LST.3FA2C1"), which a kill
// leaves behind. The next run's roll-back removes it with the rest, at every point of the run.
TEST(ProbeAcrossFileSystems, AKillWhileACopyCrossesLeavesNothingAfterTheNextRun) {
    if (!torva::platform::fault_points_enabled())
        GTEST_SKIP() << "needs a build with TORVA_FAULT_POINTS";
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a second file system needs root";
    OnMemoryDisk memory;
    TempDrive drive;
    const fs::path other = drive.root() / "OTHER";
    fs::create_directories(other);
    if (::system(("mount -t tmpfs -o size=4m tmpfs " + other.string() + " 2>/dev/null").c_str()) !=
        0)
        GTEST_SKIP() << "no tmpfs to mount";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount(at.c_str()); }
    } unmount{other};
    const fs::path users = drive.home() / "GFILES" / "USER.LST";
    const auto fresh_installation = [&] {
        for (const fs::path &folder : {drive.home(), other})
            for (const auto &entry : fs::directory_iterator(folder))
                fs::remove_all(entry.path());
        write_installation(drive.home());
        fs::copy_file(users, other / "USER.LST");
        fs::remove(users);
        fs::create_symlink(other / "USER.LST", users);
    };
    const auto hidden_copies = [&] {
        int found = 0;
        for (const auto &entry : fs::directory_iterator(other))
            found += entry.path().filename().string().rfind(".USER.LST.", 0) == 0 ? 1 : 0;
        return found;
    };
    fresh_installation();
    const Tree before = tree_of(drive.root());
    const long operations = count_operations(probe, {}, "Y");
    ASSERT_GT(operations, 20);
    const Tree after = tree_of(drive.root());
    fresh_installation();
    int left_behind = 0;
    for (long at = 1; at <= operations; ++at) {
        ASSERT_EQ(run_with_fault(probe, {}, "Y", at, "kill").exit_code, 137) << "operation " << at;
        left_behind += hidden_copies();
        const ProgramResult next = run_after_kill(probe, drive.home());
        ASSERT_EQ(hidden_copies(), 0) << "operation " << at << "\n" << next.out;
        const Tree now = tree_of(drive.root());
        if (now == before) continue;
        ASSERT_EQ(differences(now, after), "") << "operation " << at << "\n" << next.out;
        fresh_installation();
    }
    EXPECT_GT(left_behind, 0);
}

// A small disk of its own (tmpfs, so root only): a run that cannot have the room it needs is
// refused before its backup, saying how much it needs and how much there is.
TEST(ProbeRoom, ARunWithoutTheRoomItNeedsChangesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    TempDrive drive;
    const fs::path disk = drive.home();
    if (::system(("mount -t tmpfs -o size=1m tmpfs " + disk.string() + " 2>/dev/null").c_str()) !=
        0)
        GTEST_SKIP() << "no tmpfs to mount";
    fs::current_path(disk);
    write_installation(disk);
    TempDrive::write(disk / "GFILES" / "USER.LST", std::string(600 << 10, 'U'));
    const Tree before = tree_of(drive.root());
    const ProgramResult run = run_program(probe, {}, "Y");
    const Tree after = tree_of(drive.root());
    fs::current_path(drive.root());
    ::umount(disk.c_str());
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_NE(run.out.find("This run needs "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" bytes free on C:; there are "), std::string::npos) << run.out;
    EXPECT_EQ(differences(after, before), "");
}

} // namespace
