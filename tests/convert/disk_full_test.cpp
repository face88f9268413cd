// A write that the disk cannot take, on a small file system: the run ends with code 101 and every
// data file is wholly as before or wholly converted, with no work file left behind.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "convert/installation.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// The home directory on a tmpfs (only root may mount one). A test writes its installation, then
// leaves room for a given number of pages more: tmpfs counts what files hold in whole pages.
class FullDisk : public ::testing::Test {
public:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
        if (::mount("tmpfs", drive.home().c_str(), "tmpfs", 0, size_option(256).c_str()) != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        mounted = true;
        fs::current_path(drive.home());
        fs::create_directories(gfiles);
    }
    void TearDown() override {
        if (!mounted) return;
        fs::current_path(drive.root());
        ::umount(drive.home().c_str());
    }

    static std::size_t page() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }
    static std::size_t pages_of(std::size_t bytes) { return (bytes + page() - 1) / page(); }
    static std::string size_option(std::size_t pages) {
        return "size=" + std::to_string(pages * page());
    }

    // Shrinks the file system to what it holds now and `pages` more.
    void leave_room(std::size_t pages) {
        struct statvfs now {};
        ASSERT_EQ(::statvfs(drive.home().c_str(), &now), 0);
        const std::size_t used = (now.f_blocks - now.f_bfree) * now.f_frsize / page();
        ASSERT_EQ(::mount("tmpfs", drive.home().c_str(), "tmpfs", MS_REMOUNT,
                          size_option(used + pages).c_str()),
                  0);
    }

    TempDrive drive;
    fs::path gfiles = drive.home() / "GFILES";
    bool mounted = false;
    RandomBytes random{101};
};

// A run refused for want of room: code 101, the line that says how much it needs and how much
// there is, and not a byte of the installation changed.
void expect_refused_for_room(const ProgramResult &result, const Snapshot &before,
                             const fs::path &home) {
    EXPECT_EQ(result.exit_code, 101) << result.out << result.err;
    EXPECT_NE(result.out.find("This run needs "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("; there are "), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Keeping the files"), std::string::npos) << result.out;
    EXPECT_TRUE(snapshot(home) == before) << "the installation changed";
}

TEST_F(FullDisk, Conv12to13WithoutRoomForTheNewUserFileChangesNothing) {
    TempDrive::write(drive.home() / "STUFF.DAT",
                     system_record(random, "C:\\BBS\\GFILES\\", "C:\\BBS\\TEMP\\"));
    TempDrive::write(gfiles / "nodes.dat", Bytes("1\0", 2));
    TempDrive::write(gfiles / "user.lst", random.bytes(40 * 893));
    // The new user file would not get its last page.
    ASSERT_NO_FATAL_FAILURE(leave_room(pages_of(40 * 893) - 1));
    const Snapshot before = snapshot(drive.home());
    expect_refused_for_room(run_program(TORVA_CONV12TO13, {}, "Y"), before, drive.home());
}

TEST_F(FullDisk, Conv10to12WithoutRoomForItsCopyAndWorkFilesChangesNothing) {
    TempDrive::write(drive.home() / "STATUS.DAT",
                     system_record(random, "C:\\BBS\\GFILES\\", "C:\\BBS\\TEMP\\"));
    TempDrive::write(gfiles / "STRING.DAT", random.bytes(3647));
    TempDrive::write(gfiles / "POLIST.DAT", random.bytes(3 * 768));
    TempDrive::write(gfiles / "USER.LST", random.bytes(32 * 893));
    // The new string table and protocol list fit; the new user file lacks its last page.
    ASSERT_NO_FATAL_FAILURE(
        leave_room(pages_of(3647) + pages_of(3 * 166) + pages_of(32 * 893) - 1));
    const Snapshot before = snapshot(drive.home());
    expect_refused_for_room(run_program(TORVA_CONV10TO12, {}, "Y"), before, drive.home());
}

// Room for every new file but the user file: tgconv used to fail at its last step with the
// other files converted; it is refused before the first.
TEST_F(FullDisk, TgconvWithoutRoomForTheNewUserFileChangesNothing) {
    TelegardFiles old;
    old.fill(random, 24);
    old.write_installation(drive.home());
    ASSERT_NO_FATAL_FAILURE(leave_room(pages_of(6349) + pages_of(252) + pages_of(2 * 64) +
                                       pages_of(3647) + pages_of(2 * 166)));
    const Snapshot before = snapshot(drive.home());
    expect_refused_for_room(run_program(TORVA_TGCONV, {}, "Y1\n"), before, drive.home());
}

// GFILES on a file system of its own: no hard link reaches the backup folder in the home
// directory, so the old user file is kept as a copy.
TEST_F(FullDisk, BackupOnAnotherFileSystemIsACopy) {
    const fs::path other = drive.root() / "OTHER";
    fs::create_directories(other);
    ASSERT_EQ(::mount("tmpfs", other.c_str(), "tmpfs", 0, "size=1m"), 0);
    TempDrive::write(drive.home() / "STUFF.DAT",
                     system_record(random, "C:\\OTHER\\", "C:\\BBS\\TEMP\\"));
    TempDrive::write(other / "nodes.dat", Bytes("1\0", 2));
    const Bytes users = random.bytes(3 * 893);
    TempDrive::write(other / "user.lst", users);
    const ProgramResult result = run_program(TORVA_CONV12TO13, {}, "Y");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(file_bytes(drive.home() / "BACKUP" / "CONV1213.001", "USER.LST"), users);
    EXPECT_NE(file_bytes(other, "user.lst"), users);
    ::umount(other.c_str());
}

} // namespace
} // namespace torva::testing
