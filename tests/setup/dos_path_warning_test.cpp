// TVSETUP names each path that DOS will not find where the host has it, once the nine paths are
// confirmed and before anything is made, and goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "setup/setup_test_support.h"

namespace torva::testing {
namespace {

TEST(DosPathWarning, ALongFolderOnTheWayIsNamedWithWhatDosShows) {
    TempDrive drive("MYBBS-HOME/BBS");
    std::string keys = "1";
    keys += accept_all_paths();
    const ProgramResult result =
        run_program(TORVA_TVSETUP, {}, keys, {"TORVA_DRIVE_C=" + drive.root().string()});
    ASSERT_EQ(result.exit_code, 0) << result.out;
    const auto lines = transcript_lines(result.out);
    const int first = find_line(lines, "Warning: GFILES path C:\\MYBBS-HOME\\BBS\\GFILES\\: DOS "
                                       "shows MYBBS-HOME as MYBBS-~1");
    ASSERT_GE(first, 0) << result.out;
    // One line per path, all nine, before the first directory is made.
    const int created = find_line(lines, "Creating Torva directory paths");
    for (const char *label : {"MSGS", "MENUS", "TFILES", "AFILES", "TRAP", "TEMP", "SWAP"}) {
        const int at = find_line(lines, std::string("Warning: ") + label + " path C:\\MYBBS-HOME");
        EXPECT_GT(at, first) << label;
        EXPECT_LT(at, created) << label;
    }
    const int stuff = find_line(lines, "Warning: Stuff path C:\\MYBBS-HOME\\BBS: DOS shows "
                                       "MYBBS-HOME as MYBBS-~1");
    EXPECT_GT(stuff, first);
    EXPECT_LT(stuff, created);
    EXPECT_TRUE(std::filesystem::is_regular_file(drive.home() / "GFILES" / "USER.LST"));
}

TEST(DosPathWarning, DriveCWithoutAMappingAndNothingForSoundPaths) {
    TempDrive drive;
    // The home on D:, the SWAP path typed on drive C:, which no variable maps.
    std::string keys = "1";
    for (int i = 0; i < 7; ++i)
        keys += enter;
    keys += "C:\\TMP" + enter + enter;
    const ProgramResult result = run_program(
        TORVA_TVSETUP, {}, keys, {"TORVA_DRIVE_C=", "TORVA_DRIVE_D=" + drive.root().string()});
    ASSERT_EQ(result.exit_code, 0) << result.out;
    const auto lines = transcript_lines(result.out);
    EXPECT_GE(find_line(lines, "Warning: SWAP path C:\\TMP: drive C: is unmapped: the host's "
                               "root /"),
              0)
        << result.out;
    EXPECT_EQ(find_line(lines, "Warning: GFILES"), -1) << result.out;
}

} // namespace
} // namespace torva::testing
