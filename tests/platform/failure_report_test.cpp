/*
 * Runs the probe program as a child process and compares its exit status, standard output and
 * standard error with what a failed DOS operation must leave behind. The environment selects the
 * operation and file, since the probe itself takes no arguments. For a failed operation, the
 * numeric code appears both as the exit status and in the runtime error line on standard output,
 * while the cause goes to standard error. The last tests cover endings that come before any
 * operation is run.
 */
#include "platform/failure.h"

#include <gtest/gtest.h>
#include <regex>

#include "support/run_program.h"
#include "support/temp_drive.h"

using torva::testing::run_program;
using torva::testing::TempDrive;

TEST(runtime_error_line, ThreeDigitCode) {
    // The code is padded with zeros to three digits, so 2 becomes 002 while 101 stays as it is.
    EXPECT_EQ(torva::platform::runtime_error_line(2, "0001:00A0"),
              "Runtime error 002 at 0001:00A0.");
    EXPECT_EQ(torva::platform::runtime_error_line(101, "0001:0000"),
              "Runtime error 101 at 0001:0000.");
}

TEST(failure_report, EndsTheProgramWithTheCodeAndNamesTheFile) {
    TempDrive drive;
    std::filesystem::create_directory(drive.home() / "GFILES");
    // With ten-byte records, 25 bytes hold two whole ones and five bytes over, so the probe's
    // endless read loop can end only through the failure.
    TempDrive::write(drive.home() / "GFILES" / "SHORT.DAT", std::string(25, 'x'));
    // A folder off the drive that a link on it leads to.
    const std::filesystem::path outside = drive.root().string() + "-outside";
    // This is a sibling of the drive's root, not a folder below it, so following the link really
    // leaves the mapped drive.
    std::filesystem::create_directory(outside);
    TempDrive::write(outside / "USER.LST", "outside");
    std::filesystem::create_symlink(outside, drive.home() / "OUT");
    struct Case {
        const char *operation;
        const char *file;
        int code;
        std::string description;
    };
    // After the cause, where the name led on the host, or the variable its drive lacks.
    const std::string gfiles = (drive.home() / "GFILES").string();
    // Relative names are reported from C:\BBS and in capitals. A missing file in an existing
    // folder gives 2, a missing folder 3, and then the host path stops at the folder that was not
    // found. Control bytes appear as \x0A and \x1B, which keeps the report on one line.
    const Case cases[] = {
        {"open", "GFILES\\STRING.DAT", 2,
         "cannot open C:\\BBS\\GFILES\\STRING.DAT: file not found (host path " + gfiles +
             "/STRING.DAT, drive C: from TORVA_DRIVE_C)"},
        {"open", "NOPE\\STRING.DAT", 3,
         "cannot open C:\\BBS\\NOPE\\STRING.DAT: path not found (host path " +
             (drive.home() / "NOPE").string() + ", drive C: from TORVA_DRIVE_C)"},
        {"open", "OUT\\USER.LST", 5,
         "cannot open C:\\BBS\\OUT\\USER.LST: access denied (host path " +
             (drive.home() / "OUT" / "USER.LST").string() +
             ", drive C: from TORVA_DRIVE_C; the link " + (drive.home() / "OUT").string() +
             " leads to " + outside.string() + ", outside the folders mapped as drives)"},
        // A step that passes over a failed operation is ended all the same by a refusal.
        {"make-directory-quietly", "OUT\\NEWDIR", 5,
         "cannot make the directory C:\\BBS\\OUT\\NEWDIR: access denied (host path " +
             (drive.home() / "OUT" / "NEWDIR").string() +
             ", drive C: from TORVA_DRIVE_C; the link " + (drive.home() / "OUT").string() +
             " leads to " + outside.string() + ", outside the folders mapped as drives)"},
        {"open", "G\n\x1b[2J\\X.DAT", 3,
         "cannot open C:\\BBS\\G\\x0A\\x1B[2J\\X.DAT: path not found (host path " +
             (drive.home() / "G\\x0A\\x1B[2J").string() + ", drive C: from TORVA_DRIVE_C)"},
        {"read-past-end", "gfiles\\short.dat", 100,
         "cannot read C:\\BBS\\GFILES\\SHORT.DAT: read past end of file (host path " + gfiles +
             "/SHORT.DAT, drive C: from TORVA_DRIVE_C)"},
        {"open", "Q:\\STRING.DAT", 3,
         "cannot open Q:\\STRING.DAT: path not found (drive Q: is not mapped: TORVA_DRIVE_Q)"},
    };
    for (const auto &c : cases) {
        const auto result = run_program(
            TORVA_FAILURE_PROBE, {}, {},
            {std::string("TORVA_PROBE=") + c.operation, std::string("TORVA_PROBE_FILE=") + c.file});
        EXPECT_EQ(result.exit_code, c.code) << c.file;
        char code_text[4];
        std::snprintf(code_text, sizeof code_text, "%03d", c.code);
        // The whole output has to match, so any extra text fails; only the form of the address is
        // checked, not its value.
        EXPECT_TRUE(
            std::regex_match(result.out, std::regex(std::string("Runtime error ") + code_text +
                                                    " at [0-9A-F]{4}:[0-9A-F]{4}\\.\n")))
            << result.out;
        EXPECT_EQ(result.err, c.description + "\n");
    }
    // Must come before the clean-up below, which would make this check pass whatever the probe
    // did.
    EXPECT_FALSE(std::filesystem::exists(outside / "NEWDIR"));
    std::filesystem::remove_all(outside);
}

// A disk that takes no more bytes: the file may grow to no more than 512 bytes (the shell's
// "ulimit -f 1"), and it already holds 510.
TEST(failure_report, WriteTheDiskCannotTake) {
    TempDrive drive;
    TempDrive::write(drive.home() / "FULL.DAT", std::string(510, 'x'));
    // Ignoring XFSZ survives the exec; otherwise the signal would kill the probe before it could
    // report. Adding ten bytes to 510 would need 520, past the limit of 512. The shell's $0 is the
    // probe's path.
    const auto result = run_program(
        "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\"", TORVA_FAILURE_PROBE}, {},
        {"TORVA_PROBE=write-full", "TORVA_PROBE_FILE=C:\\BBS\\FULL.DAT"});
    EXPECT_EQ(result.exit_code, 101) << result.err;
    EXPECT_EQ(result.out.substr(0, 18), "Runtime error 101 ");
    EXPECT_EQ(result.err, "cannot write C:\\BBS\\FULL.DAT: disk full or write failed (host path " +
                              (drive.home() / "FULL.DAT").string() +
                              ", drive C: from TORVA_DRIVE_C)\n");
}

TEST(program_entry, TakesNoArguments) {
    TempDrive drive;
    // The probe's own code returns 9 when no operation is named, so 64 shows that start_program
    // ended it first.
    const auto refused = run_program(TORVA_FAILURE_PROBE, {"/srv/bbs"});
    EXPECT_EQ(refused.exit_code, 64); // never one of the failure report's DOS codes
    EXPECT_NE(refused.err.find("takes no arguments"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
    const auto extra = run_program(TORVA_FAILURE_PROBE, {"--help", "extra"});
    EXPECT_EQ(extra.exit_code, 64);
    EXPECT_NE(extra.err.find("unexpected argument 'extra'"), std::string::npos) << extra.err;

    const auto version = run_program(TORVA_FAILURE_PROBE, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    // The tools' version, then what the program says of itself.
    EXPECT_EQ(version.out.rfind("torva-tools 1.", 0), 0u) << version.out;
    EXPECT_TRUE(version.out.ends_with("; writes nothing\n")) << version.out;

    const auto help = run_program(TORVA_FAILURE_PROBE, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("Runs one record-file operation"), std::string::npos);
}

TEST(program_entry, StopsOnAWorkingDirectoryOnNoDrive) {
    TempDrive drive;
    std::filesystem::create_directory(drive.root() / "elsewhere");
    // The child inherits this directory, which lies beside the folder mapped as C: and not inside
    // it. Status 1 then comes from program entry, before the open is tried.
    std::filesystem::current_path(drive.root() / "elsewhere");
    const auto result = run_program(TORVA_FAILURE_PROBE, {}, {},
                                    {"TORVA_DRIVE_C=" + (drive.root() / "BBS").string(),
                                     "TORVA_PROBE=open", "TORVA_PROBE_FILE=X"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("TORVA_DRIVE_C"), std::string::npos);
}
