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

TEST_F(FullDisk, UserFileOfConv12to13StaysWhole) {
    TempDrive::write(drive.home() / "STUFF.DAT",
                     system_record(random, "C:\\BBS\\GFILES\\", "C:\\BBS\\TEMP\\"));
    TempDrive::write(gfiles / "nodes.dat", Bytes("1\0", 2));
    const Bytes users = random.bytes(40 * 893);
    TempDrive::write(gfiles / "user.lst", users);
    // The new user file does not get its last page.
    ASSERT_NO_FATAL_FAILURE(leave_room(pages_of(users.size()) - 1));

    const ProgramResult result = run_program(TORVA_CONV12TO13, {}, "Y");
    EXPECT_EQ(result.exit_code, 101) << result.out << result.err;
    EXPECT_EQ(runtime_error_of(result).substr(0, 17), "Runtime error 101");
    EXPECT_NE(result.err.find("USER.$$$: disk full"), std::string::npos) << result.err;
    EXPECT_EQ(file_bytes(gfiles, "user.lst"), users);
    EXPECT_TRUE(work_files(drive.home()).empty());
}

TEST_F(FullDisk, EveryFileOfConv10to12IsWhollyOldOrWhollyNew) {
    const Bytes status = system_record(random, "C:\\BBS\\GFILES\\", "C:\\BBS\\TEMP\\");
    const Bytes strings = random.bytes(3647);
    const Bytes protocols = random.bytes(3 * 768);
    const Bytes users = random.bytes(32 * 893);
    TempDrive::write(drive.home() / "STATUS.DAT", status);
    TempDrive::write(gfiles / "STRING.DAT", strings);
    TempDrive::write(gfiles / "POLIST.DAT", protocols);
    TempDrive::write(gfiles / "USER.LST", users);
    // The new string table and protocol list fit; the new user file lacks its last page.
    ASSERT_NO_FATAL_FAILURE(
        leave_room(pages_of(3647) + pages_of(3 * 166) + pages_of(users.size()) - 1));

    const ProgramResult result = run_program(TORVA_CONV10TO12, {}, "Y");
    EXPECT_EQ(result.exit_code, 101) << result.out << result.err;
    EXPECT_EQ(runtime_error_of(result).substr(0, 17), "Runtime error 101");
    EXPECT_TRUE(work_files(drive.home()).empty());
    // Old, or of the converted size with the old content where the conversion keeps it.
    const Bytes string_now = file_bytes(gfiles, "STRING.DAT");
    EXPECT_TRUE(string_now == strings || (string_now.size() == 3647 &&
                                          string_now.substr(0, 3080) == strings.substr(0, 3080)));
    const Bytes protocols_now = file_bytes(gfiles, "POLIST.DAT");
    EXPECT_TRUE(protocols_now == protocols || protocols_now.size() == 3 * 166);
    const Bytes users_now = file_bytes(gfiles, "USER.LST");
    EXPECT_EQ(users_now.size(), users.size());
    bool all_stamped = true;
    for (std::size_t k = 0; k < 32; ++k)
        all_stamped = all_stamped && users_now.substr(k * 893 + 839, 2) == "\xFF\x03";
    EXPECT_TRUE(users_now == users || all_stamped);
    const bool renamed = !has_entry(drive.home(), "STATUS.DAT");
    EXPECT_EQ(file_bytes(drive.home(), renamed ? "STUFF.DAT" : "STATUS.DAT"), status);
}

// tgconv fails at its last step, the one pass over the user file, after every other file is
// converted (the backup's links hold the old versions).
TEST_F(FullDisk, EveryFileOfTgconvIsWhollyOldOrWhollyNew) {
    TelegardFiles old;
    old.fill(random, 24);
    old.write_installation(drive.home());
    // Room for the new STATUS.DAT, MODEM1.DAT, EVENTS.DAT, STRING.DAT and POLIST.DAT, none for
    // a new user file.
    ASSERT_NO_FATAL_FAILURE(leave_room(pages_of(6349) + pages_of(252) + pages_of(2 * 64) +
                                       pages_of(3647) + pages_of(2 * 166)));

    const ProgramResult result = run_program(TORVA_TGCONV, {}, "Y1\n");
    EXPECT_EQ(result.exit_code, 101) << result.out << result.err;
    EXPECT_EQ(runtime_error_of(result).substr(0, 17), "Runtime error 101");
    EXPECT_NE(result.err.find("USER.$$$: disk full"), std::string::npos) << result.err;
    EXPECT_TRUE(work_files(drive.home()).empty()) << "USER.$$$ left behind";
    EXPECT_FALSE(has_entry(drive.home(), "STATUS.DAT"));
    const Bytes status_now = file_bytes(drive.home(), "STUFF.DAT");
    EXPECT_EQ(status_now.size(), 6349u);
    EXPECT_EQ(status_now.substr(1000, 15), old.status.substr(0, 15)); // gfiles_path moved
    EXPECT_EQ(file_bytes(gfiles, "MODEM1.DAT").size(), 252u);
    EXPECT_EQ(file_bytes(gfiles, "EVENTS.DAT").size(), 2 * 64u);
    EXPECT_EQ(file_bytes(gfiles, "MODEM.DAT"), old.modem);
    EXPECT_EQ(file_bytes(gfiles, "USER.LST"), old.users);
    EXPECT_EQ(file_bytes(gfiles, "STRING.DAT").size(), 3647u);
    EXPECT_EQ(file_bytes(gfiles, "POLIST.DAT").size(), 2 * 166u);
    const fs::path backup = drive.home() / "BACKUP" / "TGCONV.001";
    EXPECT_EQ(file_bytes(backup, "STATUS.DAT"), old.status);
    EXPECT_EQ(file_bytes(backup, "EVENTS.DAT"), old.events);
    EXPECT_EQ(file_bytes(backup, "USER.LST"), old.users);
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
