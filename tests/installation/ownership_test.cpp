// Who may read what the programs write: work files and backup copies never have a wider mode
// than the file they stand for, and a run as root leaves files of the home's own account.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "installation/release_installations.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;
using R = Release;

constexpr uid_t bbs_uid = 4321;
constexpr gid_t bbs_gid = 4322;

struct stat stat_of(const fs::path &path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

void give_to_bbs_account(const fs::path &root) {
    ASSERT_EQ(::lchown(root.c_str(), bbs_uid, bbs_gid), 0);
    for (const auto &entry : fs::recursive_directory_iterator(root))
        ASSERT_EQ(::lchown(entry.path().c_str(), bbs_uid, bbs_gid), 0);
}

// Every entry under the folder that does not belong to the BBS's account.
std::vector<std::string> not_of_bbs_account(const fs::path &root) {
    std::vector<std::string> out;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        const struct stat st = stat_of(entry.path());
        if (st.st_uid != bbs_uid || st.st_gid != bbs_gid) out.push_back(entry.path().string());
    }
    return out;
}

#define SKIP_UNLESS_ROOT()                                                                         \
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another account"

TEST(RootRun, NewInstallationBelongsToTheHomesAccountAndKeepsPasswordsPrivate) {
    SKIP_UNLESS_ROOT();
    ReleaseHome home;
    fs::remove(home.gfiles());
    give_to_bbs_account(home.home());
    ASSERT_EQ(home.run_tvsetup().exit_code, 0);
    EXPECT_EQ(not_of_bbs_account(home.home()), std::vector<std::string>{});
    for (const fs::path &file : {home.home() / "STUFF.DAT", home.gfiles() / "USER.LST"})
        EXPECT_EQ(stat_of(file).st_mode & 07, 0u) << file;
}

// The mode of every regular file below a folder, by its path from there.
std::map<std::string, unsigned> modes(const fs::path &root) {
    std::map<std::string, unsigned> out;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && !entry.is_symlink())
            out[fs::relative(entry.path(), root).string()] = stat_of(entry.path()).st_mode & 07777;
    return out;
}

struct ConversionCase {
    Release release;
    std::string program;
    std::string keys;
};

class RootConversion : public ::testing::TestWithParam<ConversionCase> {};

// Each file a conversion rewrites, renames or keeps a copy of has no wider mode than before
// (password files 0600, the others 0640), and every file and folder belongs to the home's
// account.
TEST_P(RootConversion, LeavesFilesOfTheHomesAccountNoWiderThanBefore) {
    SKIP_UNLESS_ROOT();
    const ConversionCase &c = GetParam();
    ReleaseHome home;
    home.build(c.release);
    give_to_bbs_account(home.home());
    for (const auto &[name, mode] : modes(home.home())) {
        const bool passwords =
            name == "STATUS.DAT" || name == "STUFF.DAT" || name == "GFILES/USER.LST";
        ASSERT_EQ(::chmod((home.home() / name).c_str(), passwords ? 0600 : 0640), 0);
    }
    const auto before = modes(home.home());
    ASSERT_EQ(home.run(c.program, c.keys).exit_code, 0);
    EXPECT_EQ(not_of_bbs_account(home.home()), std::vector<std::string>{});
    for (const auto &[name, mode] : modes(home.home())) {
        // A backup copy stands for the file of its name in the home or in GFILES.
        const std::string base = fs::path(name).filename().string();
        std::string original = name.rfind("BACKUP/", 0) == 0 ? base : name;
        if (original == "STUFF.DAT" && !before.contains(original)) original = "STATUS.DAT";
        if (!before.contains(original)) original = "GFILES/" + base;
        if (!before.contains(original)) continue; // a file the run made new
        EXPECT_EQ(mode & ~before.at(original), 0u) << name << " wider than " << original;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryConversion, RootConversion,
                         ::testing::Values(ConversionCase{R::telegard_25, TORVA_TGCONV, "Y1\r"},
                                           ConversionCase{R::release_1, TORVA_CONV10TO12, "Y"},
                                           ConversionCase{R::release_11, TORVA_CONV11TO12, "Y"},
                                           ConversionCase{R::release_12, TORVA_CONV12TO13, "Y"}),
                         [](const ::testing::TestParamInfo<ConversionCase> &param) {
                             return fs::path(param.param.program).filename().string();
                         });

// The work file of a large USER.LST, watched while conv12to13 writes it and after a kill.
TEST(WorkFile, NeverWiderThanTheUserListWhileItIsWrittenAndAfterAKill) {
    SKIP_UNLESS_ROOT();
    ReleaseHome home;
    home.build(R::release_12);
    auto user = df::zeroed<df::UserRecord>();
    user.user_name = "CALLER";
    user.extra_flags.insert_range(0, 9);
    TempDrive::write(home.gfiles() / "USER.LST", records(user, 20000));
    give_to_bbs_account(home.home());
    ASSERT_EQ(::chmod((home.gfiles() / "USER.LST").c_str(), 0600), 0);
    const fs::path work = home.gfiles() / "USER.$$$";
    const std::string drive = "TORVA_DRIVE_C=" + home.home().parent_path().string();

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::putenv(const_cast<char *>(drive.c_str()));
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 1);
        ::dup2(in, 2);
        int keys[2];
        if (::pipe(keys) != 0) ::_exit(126);
        if (::write(keys[1], "Y", 1) != 1) ::_exit(126);
        ::close(keys[1]);
        ::dup2(keys[0], 0);
        ::execl(TORVA_CONV12TO13, TORVA_CONV12TO13, static_cast<char *>(nullptr));
        ::_exit(127);
    }
    // Watch the work file from its first appearance, then kill the run in the middle.
    bool seen = false;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (!seen && !ended && std::chrono::steady_clock::now() < deadline) {
        struct stat st;
        if (::lstat(work.c_str(), &st) != 0) {
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
            continue;
        }
        seen = true;
        EXPECT_EQ(st.st_mode & 077, 0u);
        EXPECT_EQ(st.st_uid, bbs_uid);
        EXPECT_EQ(st.st_gid, bbs_gid);
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(seen) << "the run ended before its work file was seen";
    if (fs::exists(work)) {
        EXPECT_EQ(stat_of(work).st_mode & 077, 0u);
        EXPECT_EQ(stat_of(work).st_uid, bbs_uid);
    }
    // The next run takes no leftover for its work file and leaves none.
    ASSERT_EQ(home.run(TORVA_CONV12TO13, "YY").exit_code, 0);
    EXPECT_FALSE(fs::exists(work));
    EXPECT_EQ(stat_of(home.gfiles() / "USER.LST").st_mode & 0777, 0600u);
}

// A work file a killed run left behind (a copy of every password, readable by everyone) goes
// with the checks at the start, also when a later check stops the run.
TEST(WorkFile, LeftoverOfAnEarlierRunGoesAtTheStart) {
    ReleaseHome home;
    home.build(R::release_12);
    const fs::path leftover = home.gfiles() / "USER.$$$";
    TempDrive::write(leftover, "every password");
    ASSERT_EQ(::chmod(leftover.c_str(), 0644), 0);
    fs::remove_all(home.temp());
    fs::create_symlink("/", home.temp()); // a later check refuses this
    EXPECT_EQ(home.run(TORVA_CONV12TO13, "Y").exit_code, 5);
    EXPECT_FALSE(fs::exists(leftover));
}

} // namespace
} // namespace torva::testing
