// Every conversion program is all or nothing on a tiny installation: a failure or a kill at each
// of its file operations leaves the whole drive as it was before, or, after the next run's
// roll-back, as it was before; or, when it came after the last change, as the finished run
// leaves it. --undo takes a finished run back to the installation before it, byte for byte,
// TEMP tree included.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <random>

#include "convert/installation.h"
#include "fault_walk.h"
#include "platform/fault_points.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

struct Conversion {
    const char *name;
    const char *path;
    const char *answers; // to the questions of a whole run
    void (*write)(const fs::path &home);
    // Where a run that gets round a failed operation may end otherwise than a clean run: the
    // work directories that conv12to13 makes and removes without minding a failure.
    const char *quiet_steps_under = nullptr;
};

// The differences between two trees outside `quiet` (a path prefix; none when null).
std::string differences_outside(const Tree &now, const Tree &expected, const char *quiet) {
    if (quiet == nullptr) return differences(now, expected);
    auto outside = [quiet](Tree tree) {
        std::erase_if(tree, [quiet](const auto &entry) { return entry.first.starts_with(quiet); });
        return tree;
    };
    return differences(outside(now), outside(expected));
}

void write_release_12_sources(const fs::path &home) {
    RandomBytes random(12);
    fs::create_directories(home / "GFILES");
    TempDrive::write(home / "STATUS.DAT",
                     system_record(random, "C:\\BBS\\GFILES\\", "C:\\BBS\\TEMP\\"));
    TempDrive::write(home / "GFILES" / "STRING.DAT", random.bytes(3647));
    TempDrive::write(home / "GFILES" / "POLIST.DAT", random.bytes(2 * 768));
    TempDrive::write(home / "GFILES" / "USER.LST", random.bytes(2 * 893));
}

const Conversion conversions[] = {
    {"tgconv", TORVA_TGCONV, "Y1\n",
     [](const fs::path &home) {
         RandomBytes random(25);
         TelegardFiles files;
         files.fill(random, 2);
         fs::create_directories(home / "GFILES");
         files.write_installation(home);
     }},
    {"conv10to12", TORVA_CONV10TO12, "Y", write_release_12_sources},
    {"conv11to12", TORVA_CONV11TO12, "Y", write_release_12_sources},
    {"conv12to13", TORVA_CONV12TO13, "Y",
     [](const fs::path &home) {
         RandomBytes random(13);
         fs::create_directories(home / "GFILES");
         for (const char *n : {"1", "2", "3", "4"})
             fs::create_directories(home / "TEMP" / n / "1");
         TempDrive::write(home / "STUFF.DAT",
                          system_record(random, "C:\\BBS\\GFILES\\", "C:\\BBS\\TEMP\\"));
         TempDrive::write(home / "GFILES" / "nodes.dat", std::string("1\0A\0", 4));
         TempDrive::write(home / "GFILES" / "user.lst", random.bytes(2 * 893));
     },
     "BBS/TEMP/"},
};

// One program, one way of stopping, and every `shards`th file operation from `first`: the walks
// are cut into parts that run side by side.
struct Walk {
    const Conversion *conversion;
    bool kill;
    int first;
    int shards;
};

class ConversionWalk : public ::testing::TestWithParam<Walk>, OnMemoryDisk {
protected:
    void SetUp() override {
        if (!platform::fault_points_enabled())
            GTEST_SKIP() << "needs a build with TORVA_FAULT_POINTS";
        reset();
        before = tree_of(drive.root());
    }
    const Conversion &conversion() const { return *GetParam().conversion; }
    void reset() {
        for (const auto &entry : fs::directory_iterator(drive.home()))
            fs::remove_all(entry.path());
        conversion().write(drive.home());
    }
    // The drive a finished run leaves, and the number of its file operations.
    std::pair<Tree, long> finished_run() {
        TempDrive other;
        conversion().write(other.home());
        const long operations = count_operations(conversion().path, {}, conversion().answers);
        return {tree_of(other.root()), operations};
    }
    TempDrive drive;
    Tree before;
};

TEST_P(ConversionWalk, EveryFileOperationIsWhollyBeforeOrWhollyAfter) {
    const auto [after, operations] = finished_run();
    ASSERT_GT(operations, 10);
    RecordProperty("file_operations", static_cast<int>(operations));
    const Walk walk = GetParam();
    for (long at = walk.first; at <= operations; at += walk.shards) {
        const std::string code = walk.kill ? "kill" : (at % 2 != 0 ? "5" : "101");
        const ProgramResult run =
            run_with_fault(conversion().path, {}, conversion().answers, at, code);
        std::string how = run.out;
        if (walk.kill) {
            ASSERT_EQ(run.exit_code, 137) << "operation " << at << "\n" << run.out;
            how += run_after_kill(conversion().path, drive.home()).out;
        } else if (run.exit_code != 0) {
            ASSERT_EQ(run.exit_code, std::stoi(code)) << "operation " << at << "\n" << run.out;
        }
        const Tree now = tree_of(drive.root());
        if (now == before) continue;
        if (!walk.kill && run.exit_code == 0) {
            // A failure the run got round: a link that became a copy, a quiet directory step.
            ASSERT_NE(run.out.find("Conversion complete."), std::string::npos) << run.out;
            ASSERT_EQ(differences_outside(now, after, conversion().quiet_steps_under), "")
                << "operation " << at << "\n" << how;
        } else {
            ASSERT_EQ(differences(now, after), "") << "operation " << at << "\n" << how;
        }
        reset();
    }
}

std::vector<Walk> walks() {
    std::vector<Walk> out;
    for (const Conversion &c : conversions)
        for (bool kill : {false, true})
            for (int first = 1; first <= 5; ++first)
                out.push_back({&c, kill, first, 5});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Programs, ConversionWalk, ::testing::ValuesIn(walks()),
                         [](const auto &p) {
                             return std::string(p.param.conversion->name) +
                                    (p.param.kill ? "_kill_" : "_fail_") +
                                    std::to_string(p.param.first);
                         });

class ConversionUndo : public ::testing::TestWithParam<Conversion> {};

TEST_P(ConversionUndo, PutsBackTheInstallationBeforeTheRunAndMarksItsFolder) {
    TempDrive drive;
    GetParam().write(drive.home());
    const Tree before = tree_of(drive.root());
    const ProgramResult run = run_program(GetParam().path, {}, GetParam().answers);
    ASSERT_EQ(run.exit_code, 0) << run.out;
    ASSERT_NE(run.out.find("Conversion complete."), std::string::npos);

    const ProgramResult undo = run_program(GetParam().path, {"--undo"}, "Y");
    EXPECT_EQ(undo.exit_code, 0) << undo.out << undo.err;
    EXPECT_NE(undo.out.find("Undo it(Y/N)? Y"), std::string::npos) << undo.out;
    EXPECT_EQ(differences(without_backup_folders(tree_of(drive.root())), before), "") << undo.out;

    const ProgramResult again = run_program(GetParam().path, {"--undo"}, "Y");
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_NE(again.out.find("There is no finished run of"), std::string::npos) << again.out;
    // The installation is back at its release: the conversion runs again as the first time,
    // without asking whether to convert again.
    const ProgramResult rerun = run_program(GetParam().path, {}, GetParam().answers);
    EXPECT_EQ(rerun.exit_code, 0) << rerun.out;
    EXPECT_EQ(rerun.out.find("Convert again"), std::string::npos) << rerun.out;
}

TEST_P(ConversionUndo, AskedAndAnsweredNChangesNothing) {
    TempDrive drive;
    GetParam().write(drive.home());
    ASSERT_EQ(run_program(GetParam().path, {}, GetParam().answers).exit_code, 0);
    const Tree converted = tree_of(drive.root());
    const ProgramResult undo = run_program(GetParam().path, {"--undo"}, "N");
    EXPECT_EQ(undo.exit_code, 0);
    EXPECT_EQ(differences(tree_of(drive.root()), converted), "");
}

// A run that rolls back the one cut short and then is declined has changed files: its last line
// must not say that nothing was changed.
TEST(ConversionRollBack, DeclinedAfterARollBackSaysNothingElseChanged) {
    if (!platform::fault_points_enabled()) GTEST_SKIP() << "needs a build with TORVA_FAULT_POINTS";
    const Conversion &conversion = conversions[3];
    long operations = 0;
    {
        TempDrive counted;
        conversion.write(counted.home());
        operations = count_operations(conversion.path, {}, conversion.answers);
    }
    TempDrive drive;
    conversion.write(drive.home());
    const Tree before = tree_of(drive.root());
    ASSERT_EQ(run_with_fault(conversion.path, {}, conversion.answers, operations - 3, "kill")
                  .exit_code,
              137);
    ASSERT_NE(tree_of(drive.root()), before);
    const ProgramResult declined = run_program(conversion.path, {}, "YN");
    EXPECT_EQ(declined.exit_code, 0);
    EXPECT_NE(declined.out.find("Rolled back: the installation is as it was before that run."),
              std::string::npos)
        << declined.out;
    EXPECT_TRUE(declined.out.ends_with("Nothing else has been changed.\n")) << declined.out;
    EXPECT_EQ(differences(tree_of(drive.root()), before), "");
}

// Undoing an earlier run under a later one would take the later run's files from under it.
TEST(ConversionUndoOrder, AnEarlierRunIsUndoneOnlyAfterTheLaterOne) {
    TempDrive drive;
    write_release_12_sources(drive.home());
    TempDrive::write(drive.home() / "GFILES" / "nodes.dat", std::string("1\0", 2));
    fs::create_directories(drive.home() / "TEMP" / "1" / "1");
    const Tree before = tree_of(drive.root());
    ASSERT_EQ(run_program(TORVA_CONV10TO12, {}, "Y").exit_code, 0);
    ASSERT_EQ(run_program(TORVA_CONV12TO13, {}, "Y").exit_code, 0);
    const Tree converted = tree_of(drive.root());

    const ProgramResult refused = run_program(TORVA_CONV10TO12, {"--undo"}, "Y");
    EXPECT_EQ(refused.exit_code, 5);
    EXPECT_NE(refused.out.find("came after it: undo that one first."), std::string::npos)
        << refused.out;
    EXPECT_EQ(differences(tree_of(drive.root()), converted), "");

    ASSERT_EQ(run_program(TORVA_CONV12TO13, {"--undo"}, "Y").exit_code, 0);
    ASSERT_EQ(run_program(TORVA_CONV10TO12, {"--undo"}, "Y").exit_code, 0);
    EXPECT_EQ(differences(without_backup_folders(tree_of(drive.root())), before), "");
}

INSTANTIATE_TEST_SUITE_P(Programs, ConversionUndo, ::testing::ValuesIn(conversions),
                         [](const auto &p) { return std::string(p.param.name); });

// Ctrl+C or SIGTERM at a random moment of conv12to13 on a large user file: the run ends within
// a fraction of a second with 128 + the signal and the installation as it was, or, when the
// signal came after the end, finished.
TEST(ConversionSignals, Conv12to13EndsAtOnceWithTheInstallationAsItWas) {
    OnMemoryDisk memory;
    TempDrive drive;
    RandomBytes random(300);
    const Bytes users = random.bytes(24000 * 893);
    auto write = [&] {
        conversions[3].write(drive.home());
        TempDrive::write(drive.home() / "GFILES" / "user.lst", users);
    };
    write();
    const Tree before = tree_of(drive.root());
    std::mt19937 draw(13);
    int interrupted = 0;
    long slowest = 0;
    for (int trial = 0; trial < 6; ++trial) {
        const int signal = trial % 2 == 0 ? SIGINT : SIGTERM;
        const SignalledRun run = run_and_signal(
            TORVA_CONV12TO13, "Y", "Keeping", std::chrono::microseconds(draw() % 30000), signal);
        if (run.exit_code == 0) {
            for (const auto &entry : fs::directory_iterator(drive.home()))
                fs::remove_all(entry.path());
            write();
            continue;
        }
        ++interrupted;
        slowest = std::max<long>(slowest, run.latency.count());
        EXPECT_EQ(run.exit_code, 128 + signal);
        EXPECT_LT(run.latency.count(), 1000) << "signal " << signal;
        ASSERT_EQ(differences(tree_of(drive.root()), before), "") << "trial " << trial;
    }
    EXPECT_GT(interrupted, 2);
    RecordProperty("slowest_end_ms", static_cast<int>(slowest));
}

} // namespace
} // namespace torva::testing
