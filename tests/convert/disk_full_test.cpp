// A write that the disk cannot take, on a small file system: the run ends with code 101 and every
// data file is wholly as before or wholly converted, with no work file left behind.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include "convert/installation.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// The home directory on a tmpfs of 64 KiB (only root may mount one).
class FullDisk : public ::testing::Test {
public:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
        if (::mount("tmpfs", drive.home().c_str(), "tmpfs", 0, "size=64k") != 0)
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
    ASSERT_EQ(file_bytes(gfiles, "user.lst"), users) << "the installation does not fit";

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
    ASSERT_EQ(file_bytes(gfiles, "USER.LST"), users) << "the installation does not fit";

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

// tgconv fails at its fourth step, the first pass over the user file, after STATUS.DAT, the
// modem file and the event list are converted (the backup's links hold the old versions).
TEST_F(FullDisk, EveryFileOfTgconvIsWhollyOldOrWhollyNew) {
    Bytes status = random.bytes(5666);
    put_text(status, 0, "C:\\BBS\\GFILES\\");
    const Bytes modem = random.bytes(242);
    const Bytes events = random.bytes(2 * 63);
    const Bytes users = random.bytes(24 * 893);
    const Bytes strings = random.bytes(3647);
    const Bytes protocols = random.bytes(2 * 768);
    TempDrive::write(drive.home() / "STATUS.DAT", status);
    TempDrive::write(gfiles / "MODEM.DAT", modem);
    TempDrive::write(gfiles / "EVENTS.DAT", events);
    TempDrive::write(gfiles / "USER.LST", users);
    TempDrive::write(gfiles / "STRING.DAT", strings);
    TempDrive::write(gfiles / "POLIST.DAT", protocols);
    ASSERT_EQ(file_bytes(gfiles, "POLIST.DAT"), protocols) << "the installation does not fit";

    const ProgramResult result = run_program(TORVA_TGCONV, {}, "Y1\n");
    EXPECT_EQ(result.exit_code, 101) << result.out << result.err;
    EXPECT_EQ(runtime_error_of(result).substr(0, 17), "Runtime error 101");
    EXPECT_TRUE(work_files(drive.home()).empty()) << "STATUS.$$$ or EVENTS.TMP left behind";
    // The first change was made: the failure came after it.
    const Bytes status_now = file_bytes(drive.home(), "STATUS.DAT");
    EXPECT_EQ(status_now.size(), 6349u);
    EXPECT_EQ(status_now.substr(1000, 15), status.substr(0, 15)); // gfiles_path moved
    const Bytes modem_now = file_bytes(gfiles, "MODEM1.DAT");
    EXPECT_TRUE(modem_now == "<missing>" || modem_now.size() == 252);
    const Bytes events_now = file_bytes(gfiles, "EVENTS.DAT");
    EXPECT_TRUE(events_now == events || events_now.size() == 2 * 64);
    EXPECT_EQ(file_bytes(gfiles, "MODEM.DAT"), modem);
    EXPECT_EQ(file_bytes(gfiles, "USER.LST"), users);
    EXPECT_EQ(file_bytes(gfiles, "STRING.DAT"), strings);
    EXPECT_EQ(file_bytes(gfiles, "POLIST.DAT"), protocols);
    EXPECT_FALSE(has_entry(drive.home(), "STUFF.DAT"));
    EXPECT_EQ(file_bytes(drive.home() / "BACKUP" / "TGCONV.001", "STATUS.DAT"), status);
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
