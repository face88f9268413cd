// tvcheck over sound installations of every release and over trees with one fault each: every
// fault is found, with its path, and the exit code follows the worst finding.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "installation/journal.h"
#include "installation/release_installations.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// Keeps the report's own order and drops the newlines. With position 0, rfind matches a level only
// at the very start of a line, so the closing count line, which holds the words WARN and FAIL
// further in, is not collected.
std::vector<std::string> lines_starting(const std::string &out, const std::string &level) {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(level, 0) == 0) found.push_back(line);
    return found;
}

// An empty list gives an empty string, so comparing the result with "" both demands that there are
// no such lines and prints the offending ones when there are.
std::string joined(const std::vector<std::string> &lines) {
    std::string out;
    for (const auto &line : lines)
        out += line + "\n";
    return out;
}

// STUFF.DAT's record with one change made through its fields.
void change_system(const fs::path &home, const std::function<void(df::SystemConfig &)> &change) {
    // The file must hold at least one whole record: the record is decoded from the front of these
    // bytes, and the substr below throws std::out_of_range when the file is shorter than that. A
    // file of exactly one record gives an empty tail, and longer files keep their extra bytes.
    const std::string bytes = TempDrive::read(home / "STUFF.DAT");
    auto system =
        df::from_bytes<df::SystemConfig>(reinterpret_cast<const std::uint8_t *>(bytes.data()));
    change(system);
    TempDrive::write(home / "STUFF.DAT", record_bytes(system) + bytes.substr(sizeof system));
}

// GoogleTest builds a new fixture object for each test, so a test may damage its home without
// disturbing the next one.
class Tvcheck : public ::testing::Test {
protected:
    // Runs tvcheck on the fixture's own home. Tests that build a second ReleaseHome, or that need
    // other drive variables, call run or run_program themselves.
    ProgramResult check(const std::vector<std::string> &arguments = {}) {
        return home.run(TORVA_TVCHECK, "", arguments);
    }
    ReleaseHome home;
};

TEST_F(Tvcheck, FreshInstallationIsSound) {
    ASSERT_EQ(home.run_tvsetup().exit_code, 0);
    // Taken after TVSETUP and before the check, so the comparison at the end shows that tvcheck
    // left STUFF.DAT byte for byte as it was.
    const auto snapshot_before = TempDrive::read(home.home() / "STUFF.DAT");
    const ProgramResult result = check();
    EXPECT_EQ(result.exit_code, 0) << result.out;
    // Exit code 0 does not rule out warnings, as DrivesAndWhereTheyCameFrom shows, so the WARN
    // lines have to be looked at as well as the FAIL lines.
    EXPECT_EQ(joined(lines_starting(result.out, "FAIL")) +
                  joined(lines_starting(result.out, "WARN")),
              "");
    EXPECT_NE(result.out.find("OK   C:\\BBS: release: a fresh TVSETUP installation"),
              std::string::npos);
    EXPECT_NE(result.out.find("OK   C:\\BBS\\GFILES\\USER.LST: 2 records of 893 bytes"),
              std::string::npos);
    EXPECT_NE(result.out.find("tvcheck: "), std::string::npos);
    // The text starts just after the number of OK findings, so that number may change without
    // breaking the test, while the two zeros are fixed.
    EXPECT_NE(result.out.find(" OK, 0 WARN, 0 FAIL; a fresh TVSETUP installation"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(TempDrive::read(home.home() / "STUFF.DAT"), snapshot_before);
}

TEST_F(Tvcheck, EveryBuiltReleaseIsSoundAndNamesItsNextStep) {
    // Releases 1 and 1.1 each have their own converter straight to 1.2, so a 1.0 home is not sent
    // through conv11to12. Release 1.3 is the end of the chain and has no next step.
    const std::pair<Release, const char *> cases[] = {
        {Release::telegard_25, "next step: run tgconv next"},
        {Release::release_1, "next step: run conv10to12 next"},
        {Release::release_11, "next step: run conv11to12 next"},
        {Release::release_12, "next step: run conv12to13 next"},
        {Release::release_13, "next step: nothing to do"},
    };
    for (const auto &[release, next] : cases) {
        SCOPED_TRACE(installation::release_name(release));
        // A new home for each pass, so the files of one release never lie among those of the next.
        ReleaseHome built;
        built.build(release);
        const ProgramResult result = built.run(TORVA_TVCHECK, "");
        EXPECT_EQ(result.exit_code, 0) << result.out;
        EXPECT_EQ(joined(lines_starting(result.out, "FAIL")), "");
        EXPECT_NE(result.out.find(next), std::string::npos) << result.out;
    }
}

// One way to break a sound installation and the finding it must cause. The expected line is
// compared as a prefix, so it may stop before wording or details that the test leaves open.
struct Fault {
    const char *what;
    std::function<void(ReleaseHome &)> make;
    std::string line; // the start of the finding's line
};

TEST_F(Tvcheck, FindsEachFault) {
    // A fault may cause several findings, but an entry names just one. That is why USER.$$$ and
    // MAIN.$$$ appear twice: once for the file's own line and once for the unfinished run it
    // points to.
    const Fault faults[] = {
        {"a long folder name on the GFILES path",
         [](ReleaseHome &h) {
             // MYBBS-HOME has ten characters, more than the eight DOS allows. The short name in
             // the expected line is its first six, "MYBBS-", followed by "~1". The data files are
             // copied along so that the new path leads to a filled folder.
             fs::create_directories(h.drive.root() / "MYBBS-HOME" / "GFILES");
             for (const auto &entry : fs::directory_iterator(h.gfiles()))
                 fs::copy(entry.path(), h.drive.root() / "MYBBS-HOME" / "GFILES");
             change_system(h.home(),
                           [](df::SystemConfig &s) { s.gfiles_path = "C:\\MYBBS-HOME\\GFILES\\"; });
         },
         "FAIL C:\\MYBBS-HOME: GFILES path: the host name \"MYBBS-HOME\" is no 8.3 DOS name; "
         "DOSBox shows it as MYBBS-~1"},
        {"a missing directory", [](ReleaseHome &h) { fs::remove_all(h.home() / "MSGS"); },
         "FAIL C:\\BBS\\MSGS: MSGS path: C:\\BBS\\MSGS does not exist"},
        {"a file where a directory belongs",
         [](ReleaseHome &h) {
             // The folder has to go first, since a plain file cannot be written under a name that
             // a directory still holds.
             fs::remove_all(h.home() / "SWAP");
             TempDrive::write(h.home() / "SWAP", "x");
         },
         "FAIL C:\\BBS\\SWAP: SWAP path is not a directory"},
        {"a drive no variable maps",
         [](ReleaseHome &h) {
             // D: without a mapping is a failure. Drive C: is treated differently: unmapped, it
             // falls back to the host's root with a warning, as DriveCWithoutAMappingIsTheHostRoot
             // checks.
             change_system(h.home(), [](df::SystemConfig &s) { s.trap_path = "D:\\TRAP\\"; });
         },
         "FAIL D:\\TRAP: TRAP path: drive D: is not mapped (TORVA_DRIVE_D)"},
        {"folders that differ only in case",
         [](ReleaseHome &h) { fs::create_directories(h.home() / "Menus"); },
         "FAIL C:\\BBS\\MENUS: MENUS path: host names that differ only in case: \"MENUS\", "
         "\"Menus\""},
        {"GFILES without its backslash",
         [](ReleaseHome &h) {
             // The path still names the existing folder; just the closing backslash is gone.
             change_system(h.home(),
                           [](df::SystemConfig &s) { s.gfiles_path = "C:\\BBS\\GFILES"; });
         },
         "FAIL C:\\BBS\\GFILES: GFILES path does not end in a backslash"},
        {"a short STUFF.DAT",
         [](ReleaseHome &h) {
             // Two bytes more than the one record: 6349 + 2 = 6351.
             TempDrive::write(h.home() / "STUFF.DAT",
                              TempDrive::read(h.home() / "STUFF.DAT") + "xx");
         },
         "FAIL C:\\BBS\\STUFF.DAT: 6351 bytes: one system record is 6349"},
        {"a trailing part",
         [](ReleaseHome &h) {
             // TVSETUP leaves two records here, so the file becomes 2 * 893 + 10 = 1796 bytes,
             // which divides into 2 records with 10 bytes over.
             TempDrive::write(h.gfiles() / "USER.LST",
                              TempDrive::read(h.gfiles() / "USER.LST") + std::string(10, 'x'));
         },
         "FAIL C:\\BBS\\GFILES\\USER.LST: 2 records of 893 bytes and a trailing part of 10 bytes"},
        {"a one-record file of two",
         [](ReleaseHome &h) {
             // Doubling the table gives 2 * 3647 = 7294 bytes, a whole number of records, so the
             // size leaves no trailing part and the finding must come from the rule that this file
             // holds exactly one.
             const std::string table = TempDrive::read(h.gfiles() / "STRING.DAT");
             TempDrive::write(h.gfiles() / "STRING.DAT", table + table);
         },
         "FAIL C:\\BBS\\GFILES\\STRING.DAT: 2 records of 3647 bytes: it holds exactly one"},
        {"a missing data file", [](ReleaseHome &h) { fs::remove(h.gfiles() / "BOARDS.DAT"); },
         "FAIL C:\\BBS\\GFILES\\BOARDS.DAT: missing"},
        {"a file the home's owner cannot write",
         [](ReleaseHome &h) { fs::permissions(h.gfiles() / "NAMES.LST", fs::perms::owner_read); },
         "FAIL C:\\BBS\\GFILES\\NAMES.LST: not writable by the account that owns the home"},
        {"data files that differ only in case",
         [](ReleaseHome &h) { TempDrive::write(h.gfiles() / "zlog.dat", std::string(45, 0)); },
         "FAIL C:\\BBS\\GFILES\\ZLOG.DAT: host files that differ only in case: \"ZLOG.DAT\", "
         "\"zlog.dat\""},
        {"a work file left over",
         [](ReleaseHome &h) { TempDrive::write(h.gfiles() / "USER.$$$", "half"); },
         "FAIL C:\\BBS\\GFILES\\USER.$$$: a work file left over"},
        {"an unfinished run",
         [](ReleaseHome &h) { TempDrive::write(h.gfiles() / "USER.$$$", "half"); },
         "FAIL C:\\BBS: unfinished run: "},
        {"a move's copy left over in AFILES",
         [](ReleaseHome &h) { TempDrive::write(h.home() / "AFILES" / "A.$$$", "half"); },
         "FAIL C:\\BBS\\AFILES\\A.$$$: a work file left over"},
        {"a move's copy left over in MENUS",
         [](ReleaseHome &h) { TempDrive::write(h.home() / "MENUS" / "MAIN.$$$", "half"); },
         "FAIL C:\\BBS\\MENUS\\MAIN.$$$: a work file left over"},
        {"an unfinished run, by a copy in MENUS",
         [](ReleaseHome &h) { TempDrive::write(h.home() / "MENUS" / "MAIN.$$$", "half"); },
         "FAIL C:\\BBS: unfinished run: "},
    };
    // One installation from TVSETUP, copied for each fault.
    ASSERT_EQ(home.run_tvsetup().exit_code, 0);
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.what);
        ReleaseHome faulty;
        // The recursive option brings the subfolders such as GFILES and MENUS along. Without
        // overwrite_existing, fs::copy would throw on a file that the new home already has.
        fs::copy(home.home(), faulty.home(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Runs after the copy, so the fault lands in the copy and the fixture's home stays sound
        // for the next pass.
        fault.make(faulty);
        const ProgramResult result = faulty.run(TORVA_TVCHECK, "");
        EXPECT_EQ(result.exit_code, 1) << result.out;
        const std::vector<std::string> fails = lines_starting(result.out, "FAIL");
        // One matching line is enough, because other failures may follow from the same fault. When
        // none matches, the failures that were found are printed.
        EXPECT_TRUE(std::any_of(fails.begin(), fails.end(), [&](const std::string &l) {
            return l.rfind(fault.line, 0) == 0;
        })) << joined(fails);
    }
}

TEST_F(Tvcheck, DriveCWithoutAMappingIsTheHostRoot) {
    ASSERT_EQ(home.run_tvsetup().exit_code, 0);
    // The home seen as D:\BBS, the SWAP path on drive C:, which no variable maps.
    change_system(home.home(), [&](df::SystemConfig &s) { s.swap_path = "C:\\TMP\\"; });
    // Calls run_program directly to set both drive variables: the empty TORVA_DRIVE_C counts as no
    // mapping, and D: takes over the folder that holds BBS. The exit code is left unchecked, since
    // paths in STUFF.DAT that still name C:\BBS now lead into the host's root.
    const ProgramResult result = run_program(
        TORVA_TVCHECK, {}, "", {"TORVA_DRIVE_C=", "TORVA_DRIVE_D=" + home.drive.root().string()});
    EXPECT_NE(result.out.find("WARN C:\\TMP: SWAP path: drive C: is not mapped, so it is the "
                              "host's root folder /"),
              std::string::npos)
        << result.out;
    // A folder that does not exist would give a FAIL line for this path, so the test relies on the
    // host's root having one that C:\TMP finds.
    EXPECT_EQ(lines_starting(result.out, "FAIL C:\\TMP"), std::vector<std::string>{});
}

// Each drive with where it came from, and a mount the programs cannot use as a warning.
TEST_F(Tvcheck, DrivesAndWhereTheyCameFrom) {
    ASSERT_EQ(home.run_tvsetup().exit_code, 0);
    const auto conf = home.drive.root() / "dosbox.conf";
    TempDrive::write(conf, "[autoexec]\nmount c /elsewhere\nmount d " + home.drive.root().string() +
                               "\nimgmount e e.img\n");
    const ProgramResult result = run_program(
        TORVA_TVCHECK, {}, "",
        {"TORVA_DOSBOX_CONF=" + conf.string(), "TORVA_DRIVE_C=" + home.drive.root().string()});
    // The worst finding here is the warning for E:, and a warning leaves the exit code at 0.
    EXPECT_EQ(result.exit_code, 0) << result.out;
    const std::string root = home.drive.root().string();
    for (const std::string &line : std::vector<std::string>{
             "OK   C:\\: drive C: is " + root + " (TORVA_DRIVE_C)",
             "OK   D:\\: drive D: is " + root + " (" + conf.string() + " line 3)",
             "WARN E:\\: drive E: is not mapped: line 4 of the emulator's configuration mounts it "
             "as a disk image, not a folder",
             "OK   emulator configuration " + conf.string() + " (DOSBox, TORVA_DOSBOX_CONF)"})
        EXPECT_NE(result.out.find(line + "\n"), std::string::npos) << line << "\n" << result.out;

    // C: mounted as an image leaves it the host's root: a warning that says why, also in the
    // drives --help lists, not an "OK" as if nothing mounted it.
    TempDrive::write(conf, "[autoexec]\nimgmount c c.img\n");
    // TORVA_DRIVE_C is emptied so that it cannot override the image mount. The report and --help
    // run with the same settings and must tell the same story about C:.
    const std::vector<std::string> image_of_c = {"TORVA_DOSBOX_CONF=" + conf.string(),
                                                 "TORVA_DRIVE_C="};
    const ProgramResult image = run_program(TORVA_TVCHECK, {}, "", image_of_c);
    EXPECT_NE(image.out.find("WARN C:\\: drive C: is the host's root folder /: line 2 of the "
                             "emulator's configuration mounts it as a disk image, not a folder\n"),
              std::string::npos)
        << image.out;
    const ProgramResult help = run_program(TORVA_TVCHECK, {"--help"}, "", image_of_c);
    EXPECT_NE(
        help.out.find("  C:  / (the host's root /, since " + conf.string() + " line 2 mounts a"),
        std::string::npos)
        << help.out;
}

TEST_F(Tvcheck, BackupFoldersAndTheirState) {
    home.build(Release::release_1);
    // The conversion has to succeed first, since it makes the BACKUP\CONV1012.001 folder that the
    // checks below look for.
    ASSERT_EQ(home.run(TORVA_CONV10TO12, "Y").exit_code, 0);
    ProgramResult result = check();
    EXPECT_EQ(result.exit_code, 0) << result.out;
    // The match stops after "begun " because the time differs from run to run. The state that
    // follows it is looked for separately.
    EXPECT_NE(
        result.out.find("OK   C:\\BBS\\BACKUP\\CONV1012.001: CONV1012 run 1 (conv10to12, begun "),
        std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("): finished "), std::string::npos) << result.out;

    // Undone by conv10to12 --undo, which marks the folder undone in its journal.
    ASSERT_EQ(home.run(TORVA_CONV10TO12, "Y", {"--undo"}).exit_code, 0);
    result = check();
    EXPECT_NE(result.out.find("): undone "), std::string::npos) << result.out;
    // After the undo the home counts as release 1 again, so the step already taken once is offered
    // anew.
    EXPECT_NE(result.out.find("next step: run conv10to12 next"), std::string::npos) << result.out;
}

TEST_F(Tvcheck, JsonHelpAndTrouble) {
    ASSERT_EQ(home.run_tvsetup().exit_code, 0);
    // One missing file gives exactly one failure, which the count in the JSON below depends on.
    fs::remove(home.gfiles() / "BOARDS.DAT");
    const ProgramResult json = check({"--json"});
    EXPECT_EQ(json.exit_code, 1);
    // Found at position 0, so nothing may be printed before the JSON object. The missing file does
    // not change the release that is named.
    EXPECT_EQ(json.out.rfind("{\n  \"release\": \"a fresh TVSETUP installation\"", 0), 0u)
        << json.out;
    // Each backslash of the DOS path is doubled by JSON and doubled again by the C++ literal,
    // hence four here for one in the path.
    EXPECT_NE(
        json.out.find("{\"level\": \"FAIL\", \"path\": \"C:\\\\BBS\\\\GFILES\\\\BOARDS.DAT\", "
                      "\"text\": \"missing: TVSETUP writes it and the BBS reads it here\"}"),
        std::string::npos)
        << json.out;
    // The closing brace pins the whole number: a count of 10 or more would not match.
    EXPECT_NE(json.out.find("\"fail\": 1}"), std::string::npos);

    const ProgramResult help = check({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("Usage: tvcheck [--json]"), std::string::npos) << help.out;
    // 64 is the customary EX_USAGE code, distinct from the 0, 1 and 2 that the other runs here
    // return.
    EXPECT_EQ(check({"--jsn"}).exit_code, 64);

    // On Linux each write to /dev/full fails as if the disk were full. The shell is needed for the
    // redirection, which leaves standard error free to carry the message.
    const ProgramResult full =
        run_program("/bin/sh", {"-c", std::string(TORVA_TVCHECK) + " > /dev/full"}, "",
                    {"TORVA_DRIVE_C=" + home.drive.root().string()});
    // BOARDS.DAT is still missing, which alone would give 1, so a report that could not be written
    // takes precedence over its findings.
    EXPECT_EQ(full.exit_code, 2) << full.err;
    EXPECT_NE(full.err.find("tvcheck: cannot write to standard output"), std::string::npos);
}

} // namespace
} // namespace torva::testing

namespace torva::testing {
namespace {

TEST(TvcheckJournal, ARunsJournalGivesItsState) {
    ReleaseHome home;
    home.build(Release::release_13);
    // The returned folder serves twice: as the path in the expected lines and as the place where
    // record_state writes the new state.
    const std::string folder = home.cut_short_run("conv12to13", "CONV1213");

    ProgramResult result = home.run(TORVA_TVCHECK, "");
    EXPECT_EQ(result.exit_code, 1) << result.out;
    EXPECT_NE(result.out.find("FAIL " + folder +
                              ": CONV1213 run 1 (conv12to13, begun 2026-12-23 14:30:05): cut "
                              "short; run conv12to13 again: it offers to roll the run back"),
              std::string::npos)
        << result.out;
    // While the run counts as cut short, this stands in place of the release, although the home
    // was built as 1.3.
    EXPECT_NE(result.out.find("release: a run cut short"), std::string::npos) << result.out;

    // Nothing but the recorded state changes between the two checks, so the move from FAIL to OK,
    // and the release being named again, come from the journal alone.
    ASSERT_EQ(installation::record_state(folder, installation::RunState::finished), 0);
    result = home.run(TORVA_TVCHECK, "");
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_NE(result.out.find("OK   " + folder +
                              ": CONV1213 run 1 (conv12to13, begun 2026-12-23 14:30:05): "
                              "finished "),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("release: release 1.3"), std::string::npos) << result.out;
}

} // namespace
} // namespace torva::testing
