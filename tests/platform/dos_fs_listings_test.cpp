#include "platform/dos_fs_listings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/dos_fs.h"
#include "support/temp_drive.h"

namespace pf = torva::platform;
namespace fs = std::filesystem;
using torva::testing::TempDrive;

namespace {

// The listings kept for the length of one test, as a program keeps them for its run.
struct KeptListings {
    KeptListings() { pf::listings::enable(); }
    ~KeptListings() { pf::listings::disable(); }
};

std::string upper(std::string text) {
    for (char &c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The host entry a DOS name in `folder` should lead to, read from the host as it is now: the
// upper-case name if it is there, else the first byte-wise of the names equal without case.
std::string expected_entry(const fs::path &folder, const std::string &dos_name) {
    std::string found;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (upper(name) == dos_name && (found.empty() || name < found)) found = name;
    }
    return found;
}

// Every name of the list resolves to what the host holds at this moment.
void expect_current(const fs::path &folder, const std::string &dos_folder,
                    const std::vector<std::string> &names) {
    for (const auto &name : names) {
        const pf::HostName where = pf::resolve(dos_folder + name);
        const std::string expected = expected_entry(folder, name);
        EXPECT_EQ(where.exists, !expected.empty()) << name;
        EXPECT_EQ(where.host.filename().string(), expected.empty() ? name : expected) << name;
    }
}

} // namespace

// Each change a run makes through the DOS calls is in the kept listing at once, the case rule
// included: among names that differ only in case, the first byte-wise is found, and when it
// goes, the next one.
TEST(KeptListings, EveryChangeOfTheRunIsSeenAtOnce) {
    TempDrive drive;
    TempDrive::write(drive.home() / "welcome.ans", "w");
    TempDrive::write(drive.home() / "menu.mnu", "m");
    TempDrive::write(drive.home() / "mEnu.mnu", "M");
    KeptListings kept;
    const std::vector<std::string> names{"WELCOME.ANS", "MENU.MNU", "NEW.TXT", "MOVED.TXT",
                                         "LINK.TXT",    "WORK.$$$", "DIR",     "NEWS.MES"};
    const fs::path &home = drive.home();
    expect_current(home, "", names);

    struct Step {
        const char *what;
        int (*change)();
    };
    const Step steps[] = {
        {"create",
         [] {
             pf::FileHandle file;
             return pf::create_file("new.txt", file);
         }},
        {"rename", [] { return pf::rename_file("welcome.ans", "MOVED.TXT"); }},
        {"link", [] { return pf::link_file("moved.txt", "LINK.TXT"); }},
        {"delete the first of two", [] { return pf::delete_file("MENU.MNU"); }},
        {"work file",
         [] {
             pf::FileHandle file;
             return pf::create_work_file("WORK.$$$", "NEW.TXT", file);
         }},
        {"replace", [] { return pf::replace_file("WORK.$$$", "NEW.TXT"); }},
        {"make a directory", [] { return pf::make_directory("DIR"); }},
        {"a long name cut to 8.3",
         [] {
             pf::FileHandle file;
             return pf::create_file("NEWS.MESSAGE", file);
         }},
        {"remove a directory", [] { return pf::remove_directory("DIR"); }},
        {"delete the last of two", [] { return pf::delete_file("menu.mnu"); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_EQ(step.change(), 0);
        expect_current(home, "", names);
    }
    EXPECT_TRUE(fs::exists(home / "NEWS.MES"));
}

// A directory removed and made again (its number on the disk may be used again) starts with
// nothing in it, whatever the listing of the old one held.
TEST(KeptListings, RemadeDirectoryIsEmpty) {
    TempDrive drive;
    KeptListings kept;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(pf::make_directory("TEMP"), 0);
        EXPECT_FALSE(pf::entry_exists("TEMP\\node.dat"));
        pf::FileHandle file;
        ASSERT_EQ(pf::create_file("TEMP\\node.dat", file), 0);
        pf::close_file(file);
        EXPECT_TRUE(pf::entry_exists("TEMP\\NODE.DAT"));
        ASSERT_EQ(pf::delete_file("TEMP\\NODE.DAT"), 0);
        EXPECT_FALSE(pf::entry_exists("TEMP\\NODE.DAT"));
        ASSERT_EQ(pf::remove_directory("TEMP"), 0);
    }
}

// Names another process adds or removes are found once the directory's times show a change;
// a listing reached through another drive over the same folder is the same listing.
TEST(KeptListings, ChangesFromOutsideAndOtherDrivesAreSeen) {
    TempDrive drive;
    fs::create_directories(drive.home() / "gfiles");
    ::setenv("TORVA_DRIVE_D", (drive.home() / "gfiles").c_str(), 1);
    KeptListings kept;
    EXPECT_FALSE(pf::entry_exists("GFILES\\user.lst"));
    TempDrive::write(drive.home() / "gfiles" / "user.lst", "u");
    // The change shows in the times even within one clock tick once the time is a new one.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (drive.home() / "gfiles").c_str(), times, 0), 0);
    EXPECT_TRUE(pf::entry_exists("GFILES\\USER.LST"));
    EXPECT_TRUE(pf::entry_exists("D:\\USER.LST"));
    ASSERT_EQ(pf::delete_file("D:\\USER.LST"), 0);
    EXPECT_FALSE(pf::entry_exists("GFILES\\USER.LST"));
    ::unsetenv("TORVA_DRIVE_D");
}

// What one operation learns of the host lasts for that operation only: the working directory
// is taken anew by the next (a test moves between runs), and so are a folder's times, so that a
// change another process made in the meantime is seen; an operation's own change is seen in it.
TEST(KeptListings, EachOperationTakesTheWorkingDirectoryAndTheFoldersAnew) {
    TempDrive drive;
    fs::create_directories(drive.home() / "GFILES");
    KeptListings kept;
    EXPECT_EQ(pf::full_path("X"), "C:\\BBS\\X");
    fs::current_path(drive.home() / "GFILES");
    EXPECT_EQ(pf::full_path("X"), "C:\\BBS\\GFILES\\X");
    fs::current_path(drive.home());
    EXPECT_EQ(pf::full_path("X"), "C:\\BBS\\X");
    {
        const pf::listings::Operation operation;
        EXPECT_FALSE(pf::entry_exists("GFILES\\USER.LST"));
        pf::FileHandle file;
        ASSERT_EQ(pf::create_file("GFILES\\user.lst", file), 0);
        pf::close_file(file);
        EXPECT_TRUE(pf::entry_exists("GFILES\\USER.LST"));
        ASSERT_TRUE(fs::remove(drive.home() / "GFILES" / "USER.LST"));
        const struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (drive.home() / "GFILES").c_str(), times, 0), 0);
    }
    EXPECT_FALSE(pf::entry_exists("GFILES\\USER.LST"));
}
