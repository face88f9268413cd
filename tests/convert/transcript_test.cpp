// A conversion's transcript besides the line console on the terminal: on standard output when
// that is a pipe (`tgconv | tee convert.log`) and in the file --transcript names. Typed with a
// slip and Backspace at a real terminal, or written by a script, the record is the same.
#include <gtest/gtest.h>

#include <string>

#include "convert/installation.h"
#include "support/tmux_pane.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// The node number 2, typed as 12, two Backspaces, 2.
const std::string script_keys = "Y12\b\b2\r";

// A Telegard installation in C:\BBS, the same one each time.
struct TelegardHome : TelegardFiles {
    TelegardHome() {
        RandomBytes random{2505};
        fill(random, 3);
        fs::create_directory(drive.home() / "GFILES");
        write_installation(drive.home());
    }
    TempDrive drive;
};

TEST(ConversionTranscript, FileHoldsWhatStandardOutputGets) {
    TelegardHome home;
    const fs::path log = home.drive.root() / "convert.log";
    const ProgramResult result =
        run_program(TORVA_TGCONV, {"--transcript", log.string()}, script_keys);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(fs::exists(home.drive.home() / "GFILES" / "MODEM2.DAT"));
    EXPECT_NE(result.out.find("<Note: Will Load Old MODEM.DAT>\n2\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(TempDrive::read(log), result.out);
}

TEST(ConversionTranscript, OfKeysTypedAtTheTerminalIsThatOfTheScript) {
    if (!TmuxPane::available()) GTEST_SKIP() << "no tmux";
    std::string piped;
    {
        TelegardHome home;
        const ProgramResult result = run_program(TORVA_TGCONV, {}, script_keys);
        ASSERT_EQ(result.exit_code, 0) << result.err;
        piped = result.out;
    }
    for (const std::string how : {"--transcript", "| tee"}) {
        SCOPED_TRACE(how);
        TelegardHome home;
        const fs::path log = home.drive.root() / "convert.log";
        const fs::path status = home.drive.root() / "status";
        const std::string tail = how == "| tee" ? " | tee '" + log.string() + "' >/dev/null"
                                                : " --transcript '" + log.string() + "'";
        TmuxPane pane("cd '" + home.drive.home().string() + "' && TORVA_DRIVE_C='" +
                      home.drive.root().string() + "' '" TORVA_TGCONV "'" + tail + "; echo $? > '" +
                      status.string() + "'; sleep 30");
        pane.wait_for("Continue(Y/N)?");
        pane.keys("Y");
        pane.wait_for("<Note: Will Load Old MODEM.DAT>");
        pane.keys("1 2 BSpace BSpace 2 Enter");
        pane.wait_for("Conversion complete.");
        EXPECT_EQ(file_once_it_ends_with(status, "\n"), "0\n");
        EXPECT_EQ(TempDrive::read(log), piped);
        EXPECT_TRUE(fs::exists(home.drive.home() / "GFILES" / "MODEM2.DAT"));
    }
}

} // namespace
} // namespace torva::testing
