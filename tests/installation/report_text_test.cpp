// Texts from a data file or a host name in messages: control characters are shown escaped, so
// a report stays one line and no byte of a damaged file reaches the terminal as a control.
#include <gtest/gtest.h>

#include "installation/release_installations.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// A release 1.2 installation whose STUFF.DAT names `gfiles` as its GFILES path.
void write_system_record(const ReleaseHome &home, const std::string &gfiles) {
    auto system = df::zeroed<df::SystemConfig>();
    system.gfiles_path = gfiles;
    system.temp_path = "C:\\BBS\\TEMP\\";
    TempDrive::write(home.home() / "STUFF.DAT", record_bytes(system));
}

TEST(ReportText, DamagedPathInStuffDatGivesOneEscapedLine) {
    ReleaseHome home;
    home.build(Release::release_12);
    write_system_record(home, "C:\\BBS\\G\n\x1b[2J\\");
    const ProgramResult result = home.run(TORVA_CONV12TO13, "Y");
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.err, "cannot open C:\\BBS\\G\\x0A\\x1B[2J\\NODES.DAT: path not found (host "
                          "path " +
                              (home.home() / "G\\x0A\\x1B[2J").string() +
                              ", drive C: from TORVA_DRIVE_C)\n");
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << result.out;
}

TEST(ReportText, NodeLineShowsAHostNameEscaped) {
    ReleaseHome home;
    home.build(Release::release_12, " 1");
    const std::string gfiles = "G\x1b[31m";
    fs::rename(home.gfiles(), home.home() / gfiles);
    write_system_record(home, "C:\\BBS\\" + gfiles + "\\");
    const ProgramResult result = home.run(TORVA_CONV12TO13, "Y");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("Node character 32 in C:\\BBS\\G\\x1B[31M\\NODES.DAT"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << result.out;
}

} // namespace
} // namespace torva::testing
