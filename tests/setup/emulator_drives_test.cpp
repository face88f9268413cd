// TVSETUP with its drives from the DOS emulator's own configuration, as a SysOp who told DOSBox
// where C: is and nothing else has it; and with no mapping at all, said plainly on the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "setup_test_support.h"
#include "support/tmux_pane.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t gfiles_path_offset = 1000;

// The environment of a SysOp's shell: HOME at `home`, no drive variable, no configuration named
// (a name without "=" takes the variable away).
std::vector<std::string> sysop_environment(const fs::path &home) {
    return {"HOME=" + home.string(), "TORVA_DRIVE_C", "TORVA_DOSBOX_CONF", "XDG_CONFIG_HOME"};
}

TEST(EmulatorDrives, PathsStoredAreThoseDosFindsUnderTheMount) {
    // The BBS in /.../DOS/BBS; DOSBox's configuration mounts /.../DOS as C:.
    TempDrive drive("DOS/BBS");
    const fs::path home = drive.root() / "home";
    fs::create_directories(home / ".dosbox");
    TempDrive::write(home / ".dosbox" / "dosbox-0.74-3.conf",
                     "[sdl]\nfullscreen=false\n\n[autoexec]\n# the BBS drive\n"
                     "mount C \"" +
                         (drive.root() / "DOS").string() + "\" -t dir\nC:\n");
    const ProgramResult result =
        run_program(TORVA_TVSETUP, {}, "1" + accept_all_paths(), sysop_environment(home));
    ASSERT_EQ(result.exit_code, 0) << result.out;
    const auto lines = transcript_lines(result.out);
    EXPECT_GE(find_line(lines, "Drives: C: from ~/.dosbox/dosbox-0.74-3.conf"), 0) << result.out;
    EXPECT_EQ(find_line(lines, "host's root"), -1) << result.out;
    EXPECT_EQ(counted_text(TempDrive::read(drive.home() / "STUFF.DAT"), gfiles_path_offset),
              "C:\\BBS\\GFILES\\");
    EXPECT_TRUE(fs::is_regular_file(drive.home() / "GFILES" / "USER.LST"));

    // The variable wins: C: at the BBS folder's grandparent names the home C:\DOS\BBS.
    fs::remove(drive.home() / "STUFF.DAT");
    std::vector<std::string> environment = sysop_environment(home);
    environment.push_back("TORVA_DRIVE_C=" + drive.root().string());
    const ProgramResult again =
        run_program(TORVA_TVSETUP, {}, "1" + accept_all_paths(), environment);
    ASSERT_EQ(again.exit_code, 0) << again.out;
    EXPECT_GE(find_line(transcript_lines(again.out), "Drives: C: from TORVA_DRIVE_C"), 0)
        << again.out;
    EXPECT_EQ(counted_text(TempDrive::read(drive.home() / "STUFF.DAT"), gfiles_path_offset),
              "C:\\DOS\\BBS\\GFILES\\");
}

// DOSBox itself, started headless with the same user file, finds each of the nine directories
// at the path STUFF.DAT holds, and the user file at its place.
TEST(EmulatorDrives, DosboxFindsEveryStoredPath) {
    if (std::system("command -v dosbox >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dosbox";
    TempDrive drive("DOS/BBS");
    const fs::path home = drive.root() / "home", conf = home / ".dosbox" / "dosbox-0.74-3.conf";
    fs::create_directories(conf.parent_path());
    const std::string mount =
        "[mixer]\nnosound=true\n[autoexec]\nmount c \"" + (drive.root() / "DOS").string() + "\"\n";
    TempDrive::write(conf, mount);
    ASSERT_EQ(
        run_program(TORVA_TVSETUP, {}, "1" + accept_all_paths(), sysop_environment(home)).exit_code,
        0);
    // The checks go after the mount line, for DOSBox alone.
    const std::string stuff = TempDrive::read(drive.home() / "STUFF.DAT");
    std::string checks, expected;
    for (std::size_t offset = 920; offset <= 1560; offset += 80) {
        std::string path = counted_text(stuff, offset);
        while (path.size() > 3 && path.back() == '\\')
            path.pop_back();
        checks += "if exist " + path + "\\NUL echo " + path + ">> C:\\FOUND.TXT\n";
        expected += path + "\n";
    }
    const std::string user_list = counted_text(stuff, 1000) + "USER.LST";
    checks += "if exist " + user_list + " echo " + user_list + ">> C:\\FOUND.TXT\nexit\n";
    expected += user_list + "\n";
    TempDrive::write(conf, mount + checks);
    const std::string command = "cd '" + drive.home().string() + "' && HOME='" + home.string() +
                                "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox "
                                ">'" +
                                (drive.root() / "dosbox.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << TempDrive::read(drive.root() / "dosbox.log");
    std::string found = TempDrive::read(drive.root() / "DOS" / "FOUND.TXT");
    std::erase(found, '\r');
    EXPECT_EQ(found, expected) << checks;
    EXPECT_EQ(counted_text(stuff, 1000), "C:\\BBS\\GFILES\\");
}

// Nothing maps C:: the banner says so, and one yellow line under the menu before the paths.
TEST(EmulatorDrives, NoMappingIsSaidInYellowBeforeThePaths) {
    if (!TmuxPane::available()) GTEST_SKIP() << "no tmux";
    TempDrive drive;
    const fs::path home = drive.root() / "home";
    fs::create_directories(home);
    const std::string command = "cd '" + drive.home().string() + "' && env -u TORVA_DRIVE_C " +
                                "-u TORVA_DOSBOX_CONF -u XDG_CONFIG_HOME HOME='" + home.string() +
                                "' '" TORVA_TVSETUP "'; sleep 30";
    TmuxPane pane(command);
    auto rows = pane.wait_for("Choice:");
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(column_of(rows[1], "Drives: none mapped, so drive C: is the host's root folder /"),
              10);
    EXPECT_EQ(row_with(rows, "no TORVA_DRIVE_C"), nullptr);
    pane.keys("1");
    rows = pane.wait_for("GFILES pathname:");
    const PaneRow *said = row_with(rows, "Drive C: is the host's root /: no TORVA_DRIVE_C");
    ASSERT_NE(said, nullptr) << pane.text();
    EXPECT_EQ((*said)[0].fg, 14);
    const auto below = std::find_if(rows.begin(), rows.end(), [&](const PaneRow &row) {
        return row_text(row).find("You will now be prompted") != std::string::npos;
    });
    ASSERT_NE(below, rows.end());
    EXPECT_LT(said, &*below);
    EXPECT_GT(said, row_with(rows, "Choice: 1"));
}

} // namespace
} // namespace torva::testing
