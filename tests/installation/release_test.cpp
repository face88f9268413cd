// The release detector over installations of every release, as the tests build them and as
// TVSETUP and the conversions leave them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "convert/installation.h"
#include "installation/journal.h"
#include "installation/release.h"
#include "installation/release_guard.h"
#include "installation/release_installations.h"
#include "installation/release_plan.h"
#include "support/tree_contents.h"

namespace torva::testing {
namespace {

using installation::detect_release;
using installation::ReleaseReport;
using installation::ReleaseSet;
using R = Release;

// Puts each finding on a line of its own, "where: found", and then the undecided lines. The tests
// use the result both as a failure message and as one text to search, so a search matches a
// finding of either kind.
std::string evidence_text(const ReleaseReport &report) {
    std::string out;
    for (const auto &e : report.evidence)
        out += e.where + ": " + e.found + "\n";
    for (const auto &line : report.undecided)
        out += line + "\n";
    return out;
}

struct BuiltCase {
    Release release;
    std::string description; // what describe() says
    // The whole text of next_step(), compared for equality, so any change of wording there must be
    // made here too.
    std::string next;
};

class BuiltRelease : public ::testing::TestWithParam<BuiltCase> {};

TEST_P(BuiltRelease, IsTold) {
    ReleaseHome home;
    home.build(GetParam().release);
    // detect_release() is given no path: it looks at the drive the ReleaseHome has set up, so the
    // home has to be built first and stay alive until the report is made.
    const ReleaseReport report = detect_release();
    EXPECT_EQ(report.release, GetParam().release) << evidence_text(report);
    EXPECT_EQ(installation::describe(report), GetParam().description);
    EXPECT_EQ(installation::next_step(report), GetParam().next);
    // The report gives the path in DOS form with its closing backslash, unlike home.gfiles(),
    // which is a host path.
    EXPECT_EQ(report.gfiles_path, "C:\\BBS\\GFILES\\");
}

// The cases show which mark separates neighbours. The size of STATUS.DAT tells Telegard (5666)
// from release 1 (6349), the string table alone tells release 1 from 1.1, and the TEMP layout
// alone tells 1.2 from 1.3. Telegard's text ends without a node list or TEMP, although build()
// gets the same default nodes in every case.
INSTANTIATE_TEST_SUITE_P(
    EveryRelease, BuiltRelease,
    ::testing::Values(
        BuiltCase{R::telegard_25,
                  "Telegard 2.5 (a 5666-byte STATUS.DAT, a string table without the texts of "
                  "release 1.1, 768-byte protocol records, user records without the stamp of "
                  "release 1.2)",
                  "run tgconv next"},
        BuiltCase{R::release_1,
                  "release 1 (a 6349-byte STATUS.DAT, a string table without the texts of "
                  "release 1.1, 768-byte protocol records, user records without the stamp of "
                  "release 1.2, a node list, TEMP in the layout of release 1.2)",
                  "run conv10to12 next"},
        BuiltCase{R::release_11,
                  "release 1.1 (a 6349-byte STATUS.DAT, a string table without the texts of "
                  "release 1.2, 768-byte protocol records, user records without the stamp of "
                  "release 1.2, a node list, TEMP in the layout of release 1.2)",
                  "run conv11to12 next"},
        BuiltCase{R::release_12,
                  "release 1.2 (STUFF.DAT, a string table of release 1.2, 166-byte protocol "
                  "records, user records stamped {0..9}, a node list, TEMP in the layout of "
                  "release 1.2)",
                  "run conv12to13 next"},
        BuiltCase{R::release_13,
                  "release 1.3 (STUFF.DAT, a string table of release 1.2, 166-byte protocol "
                  "records, user records stamped {0..9}, a node list, TEMP in the layout of "
                  "release 1.3)",
                  "nothing to do"}),
    [](const ::testing::TestParamInfo<BuiltCase> &param) {
        // GoogleTest accepts only letters, digits and underscores in the name of a parameterized
        // case, and the names must differ. Dropping the rest turns a name such as "release 1.1"
        // into "release11", still distinct from "release1".
        const std::string name(installation::release_name(param.param.release));
        std::string out;
        for (char c : name)
            if (std::isalnum(static_cast<unsigned char>(c))) out += c;
        return out;
    });

TEST(ReleaseDetection, FreshTvsetupInstallation) {
    ReleaseHome home;
    // No build() comes first: TVSETUP starts from a home that holds only an empty GFILES folder,
    // so everything the detector finds is what TVSETUP wrote.
    ASSERT_EQ(home.run_tvsetup().exit_code, 0);
    const ReleaseReport report = detect_release();
    EXPECT_EQ(report.release, R::fresh_setup) << evidence_text(report);
    EXPECT_EQ(installation::describe(report),
              "a fresh TVSETUP installation (STUFF.DAT, TVSETUP's string table, no POLIST.DAT, "
              "user records stamped {0..9}, no node list)");

    // Once the BBS has written its node list, it is release 1.2 or 1.3: the user records and
    // TVSETUP's TEMP tree (also release 1.3's for node 1) cannot tell which.
    home.write_nodes("1");
    // The node list is the only thing changed since the first report, and it is enough to take
    // away the verdict of a fresh setup.
    const ReleaseReport used = detect_release();
    EXPECT_EQ(used.release, R::unknown) << evidence_text(used);
    EXPECT_EQ(used.candidates, (ReleaseSet{R::release_12, R::release_13}));
    EXPECT_NE(evidence_text(used).find("also release 1.3's layout for node 1: it cannot tell"),
              std::string::npos);
    // With two candidates left the advice is conditional: conv12to13 is right for release 1.2 and
    // has nothing to do on 1.3.
    EXPECT_EQ(installation::next_step(used), "run conv12to13 next unless it has run here already");
}

TEST(ReleaseDetection, WhatTheConversionsLeaveIsTheirTargetRelease) {
    ReleaseHome home;
    home.build(R::release_1);
    // The keys are the program's whole input: one Y for "Continue(Y/N)?" is enough here, because
    // the detector finds the release that conv10to12 converts and no further question follows.
    ASSERT_EQ(home.run(TORVA_CONV10TO12, "Y").exit_code, 0);
    ReleaseReport report = detect_release();
    EXPECT_EQ(report.release, R::release_12) << evidence_text(report);
    // Runs on what conv10to12 has just left, so the chain from release 1 to 1.3 is tested on
    // converted files and not on built ones.
    ASSERT_EQ(home.run(TORVA_CONV12TO13, "Y").exit_code, 0);
    report = detect_release();
    EXPECT_EQ(report.release, R::release_13) << evidence_text(report);

    // Telegard keeps no node list: after tgconv it is the conversion's backup folder, and no
    // conv12to13 one, that tells release 1.2 from 1.3.
    ReleaseHome telegard;
    telegard.build(R::telegard_25);
    // tgconv takes a second entry after the Y: a 1 ended by Enter.
    ASSERT_EQ(telegard.run(TORVA_TGCONV, "Y1\r").exit_code, 0);
    // Both homes are alive here. The checks below hold only because detect_release() sees the
    // drive of the home made last, so a report on the first home could no longer be taken at this
    // point.
    report = detect_release();
    EXPECT_EQ(report.release, R::release_12) << evidence_text(report);
    EXPECT_NE(installation::describe(report).find("a backup folder of TGCONV"), std::string::npos);
}

TEST(ReleaseDetection, RunCutShort) {
    // A work file left beside a data file.
    {
        ReleaseHome home;
        home.build(R::release_1);
        // The work file has the name of STRING.DAT with the extension $$$. Everything else is a
        // sound release 1, so this one file is what turns the verdict into cut_short.
        TempDrive::write(home.gfiles() / "STRING.$$$", "half");
        const ReleaseReport report = detect_release();
        EXPECT_EQ(report.release, R::cut_short) << evidence_text(report);
        // Compares the whole list: exactly one work file, named by its full DOS path.
        EXPECT_EQ(report.work_files, std::vector<std::string>{"C:\\BBS\\GFILES\\STRING.$$$"});
    }
    // A journal that stops at READY: the run changed files and neither finished nor was put
    // back, so the files may be of two releases (STATUS.DAT renamed, the rest release 1).
    {
        ReleaseHome home;
        home.build(R::release_1);
        // Now the system record has the name used by release 1.2 while the other files are still
        // those of release 1, as if the run had stopped after the rename.
        std::filesystem::rename(home.home() / "STATUS.DAT", home.home() / "STUFF.DAT");
        home.cut_short_run("conv10to12", "CONV1012");
        ReleaseReport report = detect_release();
        EXPECT_EQ(report.release, R::cut_short) << evidence_text(report);
        // rfind(text, 0) can match only at position 0, so this tests how the advice begins. The
        // rest of the sentence, which goes on to name the run, is left open.
        EXPECT_EQ(installation::next_step(report).rfind("run conv10to12 again: it offers to roll "
                                                        "the run of ",
                                                        0),
                  0u)
            << installation::next_step(report);

        // Once the journal says the run finished, the mixed files are no run cut short.
        ASSERT_EQ(installation::record_state("C:\\BBS\\BACKUP\\CONV1012.001",
                                             installation::RunState::finished),
                  0);
        // Only the journal's state has changed, not the files. The verdict moves from cut_short to
        // unknown because the renamed STATUS.DAT still does not fit the older files around it.
        report = detect_release();
        EXPECT_EQ(report.release, R::unknown) << evidence_text(report);
        EXPECT_NE(evidence_text(report).find("was a run undone in part?"), std::string::npos);
    }
}

TEST(ReleaseDetection, SaysWhereTheEvidenceCannotDecide) {
    // Release 1.2 without a node list: only the TEMP layout would tell 1.2 from 1.3.
    ReleaseHome home;
    home.build(R::release_12);
    // Without NODES.DAT the TEMP layout drops out of the evidence too: the description below ends
    // at the user records, where that of a complete release 1.2 goes on with the node list and
    // TEMP.
    std::filesystem::remove(home.gfiles() / "NODES.DAT");
    ReleaseReport report = detect_release();
    EXPECT_EQ(report.release, R::unknown);
    EXPECT_EQ(report.candidates, (ReleaseSet{R::release_12, R::release_13}));
    EXPECT_EQ(installation::describe(report), "release 1.2 or release 1.3 (STUFF.DAT, a string "
                                              "table of release 1.2, 166-byte protocol records, "
                                              "user records stamped {0..9})");
    EXPECT_NE(evidence_text(report).find("User records carry no release mark"), std::string::npos);

    // A string table with some of release 1.1's texts: release 1 or 1.1.
    ReleaseHome mixed;
    mixed.build(R::release_1);
    auto table = ReleaseHome::string_table(R::release_1);
    // One text filled in is more than release 1 has and less than the full set of release 1.1, so
    // the detector must keep both as candidates instead of choosing the nearer one.
    table.scanning_text = "Scanning";
    TempDrive::write(mixed.gfiles() / "STRING.DAT", record_bytes(table));
    report = detect_release();
    EXPECT_EQ(report.candidates, (ReleaseSet{R::release_1, R::release_11}));
    EXPECT_EQ(installation::next_step(report),
              "run conv10to12 if this is release 1, conv11to12 if it is release 1.1");
}

TEST(ReleaseDetection, UnknownInstallations) {
    struct Case {
        const char *what;
        // A plain function pointer, so the lambdas in the table must not capture anything; each
        // gets the home it is to spoil as its argument.
        void (*spoil)(ReleaseHome &);
        const char *finding;
    };
    // Every case starts from a complete release 1.2 and spoils one point of it, so the finding
    // searched for can be traced to that change.
    const Case cases[] = {
        {"no system file", [](ReleaseHome &h) { std::filesystem::remove(h.home() / "STUFF.DAT"); },
         "neither STUFF.DAT nor STATUS.DAT is here"},
        {"both system files",
         [](ReleaseHome &h) {
             // The copy keeps STUFF.DAT in place. Having both names is the contradiction, whatever
             // the copied file contains.
             std::filesystem::copy_file(h.home() / "STUFF.DAT", h.home() / "STATUS.DAT");
         },
         "no release keeps both"},
        {"a short STATUS.DAT",
         [](ReleaseHome &h) {
             std::filesystem::remove(h.home() / "STUFF.DAT");
             // 100 bytes is below both known record sizes, 5666 and 6349, so the file cannot be
             // taken for either system record. STUFF.DAT has to go first, or the case would be the
             // one with both system files.
             TempDrive::write(h.home() / "STATUS.DAT", std::string(100, '\0'));
         },
         "shorter than Telegard's system record (5666) and Torva's (6349)"},
        {"a 1.2 string table beside 768-byte protocols",
         [](ReleaseHome &h) {
             // 768 bytes make one protocol record of the older layout and no whole number of the
             // newer ones: 4 records of 166 bytes are 664, which leaves 104 over.
             TempDrive::write(h.gfiles() / "POLIST.DAT", std::string(768, '\0'));
         },
         "the layout before release 1.2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new home for each case, so that the damage of one does not reach the next.
        ReleaseHome home;
        home.build(R::release_12);
        c.spoil(home);
        const ReleaseReport report = detect_release();
        EXPECT_EQ(report.release, R::unknown) << evidence_text(report);
        EXPECT_NE(evidence_text(report).find(c.finding), std::string::npos)
            << evidence_text(report);
    }
}

} // namespace
} // namespace torva::testing

namespace torva::testing {
namespace {

struct Refusal {
    // The short name selects the expected source release in the test, appears in the expected
    // message and starts the name of the case; `program` is what is actually run.
    const char *program_name;
    const char *program;
    Release found;
    int code;
    std::string says; // the line after "Continue(Y/N)? Y"
};

// Each conversion on each release it does not convert: it says what it found and ends with the
// code its first file operation would give, or 65, or asks; and nothing changes.
const std::string telegard_says = "Telegard 2.5 (a 5666-byte STATUS.DAT";
// The opening bracket belongs to the text: "release 1 (" cannot match a message about release 1.1,
// which "release 1" alone would.
const std::string torva_1_says = "release 1 (a 6349-byte STATUS.DAT";
const std::string torva_11_says = "release 1.1 (a 6349-byte STATUS.DAT";
const std::string torva_12_says = "release 1.2 (STUFF.DAT";
const std::string torva_13_says = "release 1.3 (STUFF.DAT";
const std::string fresh_says = "a fresh TVSETUP installation (STUFF.DAT";

class RefusedRelease : public ::testing::TestWithParam<Refusal> {};

// Code 0 is a question answered N; 65 the code for Torva's record under tgconv; the others
// those the program's first file operation gives.
TEST_P(RefusedRelease, SaysWhatItFoundAndChangesNothing) {
    const Refusal &r = GetParam();
    ReleaseHome home;
    // A fresh setup has no built form, since build() covers only telegard_25 to release_13;
    // TVSETUP has to make it.
    if (r.found == R::fresh_setup)
        ASSERT_EQ(home.run_tvsetup().exit_code, 0);
    else
        home.build(r.found);
    // Taken after the setup and before the run, so that the comparison at the end covers the
    // conversion alone.
    const auto before = tree_contents(home.drive.root());
    // Y to go on; N to the question the weaker evidence asks.
    const ProgramResult result = home.run(r.program, "YN");
    EXPECT_EQ(result.exit_code, r.code) << result.out << result.err;
    // Joining the echoed answer and the finding in one text also checks their order: the finding
    // comes directly after the Y, with nothing printed between them.
    const std::string after_yes = "Continue(Y/N)? Y\nThis installation looks like " + r.says;
    EXPECT_NE(result.out.find(after_yes), std::string::npos) << result.out;
    const bool asked = r.code == 0;
    // Checks both directions with one comparison: the question and its N must be there when the
    // code is 0 and must not be there for any other code.
    EXPECT_EQ(result.out.find("Convert anyway(Y/N)? N\nNothing has been changed.") !=
                  std::string::npos,
              asked)
        << result.out;
    // The line console wraps long lines at 80 columns.
    std::string unwrapped = result.out;
    // Removing every line break lets the search find the sentence wherever the console has wrapped
    // it.
    std::erase(unwrapped, '\n');
    const std::string name = r.program_name;
    // The release each program is meant for, worked out from its name. The last branch takes any
    // other name as conv12to13, so a new converter needs a branch of its own.
    const Release from = name == "tgconv"       ? R::telegard_25
                         : name == "conv10to12" ? R::release_1
                         : name == "conv11to12" ? R::release_11
                                                : R::release_12;
    EXPECT_NE(unwrapped.find("; " + name + " converts " +
                             std::string(installation::release_name(from)) + "."),
              std::string::npos)
        << result.out;
    EXPECT_EQ(tree_contents(home.drive.root()), before) << "a refused run changed a file";
}

// Each converter meets the five kinds of installation it is not made for. Code 0, the question,
// stands only between close neighbours: 1 and 1.1, and 1.3 under conv12to13. Code 100 stands where
// STATUS.DAT exists but has Telegard's 5666 bytes instead of 6349. The 2s for tgconv, conv10to12
// and conv11to12 stand where there is STUFF.DAT and no STATUS.DAT.
INSTANTIATE_TEST_SUITE_P(
    EveryConverter, RefusedRelease,
    ::testing::Values(Refusal{"tgconv", TORVA_TGCONV, R::release_1, 65, torva_1_says},
                      Refusal{"tgconv", TORVA_TGCONV, R::release_11, 65, torva_11_says},
                      Refusal{"tgconv", TORVA_TGCONV, R::release_12, 2, torva_12_says},
                      Refusal{"tgconv", TORVA_TGCONV, R::release_13, 2, torva_13_says},
                      Refusal{"tgconv", TORVA_TGCONV, R::fresh_setup, 2, fresh_says},
                      Refusal{"conv10to12", TORVA_CONV10TO12, R::telegard_25, 100, telegard_says},
                      Refusal{"conv10to12", TORVA_CONV10TO12, R::release_11, 0, torva_11_says},
                      Refusal{"conv10to12", TORVA_CONV10TO12, R::release_12, 2, torva_12_says},
                      Refusal{"conv10to12", TORVA_CONV10TO12, R::release_13, 2, torva_13_says},
                      Refusal{"conv10to12", TORVA_CONV10TO12, R::fresh_setup, 2, fresh_says},
                      Refusal{"conv11to12", TORVA_CONV11TO12, R::telegard_25, 100, telegard_says},
                      Refusal{"conv11to12", TORVA_CONV11TO12, R::release_1, 0, torva_1_says},
                      Refusal{"conv11to12", TORVA_CONV11TO12, R::release_12, 2, torva_12_says},
                      Refusal{"conv11to12", TORVA_CONV11TO12, R::release_13, 2, torva_13_says},
                      Refusal{"conv11to12", TORVA_CONV11TO12, R::fresh_setup, 2, fresh_says},
                      Refusal{"conv12to13", TORVA_CONV12TO13, R::telegard_25, 2, telegard_says},
                      Refusal{"conv12to13", TORVA_CONV12TO13, R::release_1, 2, torva_1_says},
                      Refusal{"conv12to13", TORVA_CONV12TO13, R::release_11, 2, torva_11_says},
                      Refusal{"conv12to13", TORVA_CONV12TO13, R::release_13, 0, torva_13_says},
                      Refusal{"conv12to13", TORVA_CONV12TO13, R::fresh_setup, 2, fresh_says}),
    [](const ::testing::TestParamInfo<Refusal> &param) {
        // The program is part of the name because the same release occurs under several
        // converters: conv10to12 on release 1.1 becomes conv10to12_on_release11.
        std::string out = std::string(param.param.program_name) + "_on_";
        for (char c : std::string(installation::release_name(param.param.found)))
            if (std::isalnum(static_cast<unsigned char>(c))) out += c;
        return out;
    });

TEST(ReleaseGuard, TheRightReleaseConvertsWithoutAWord) {
    ReleaseHome home;
    home.build(R::release_11);
    const ProgramResult result = home.run(TORVA_CONV11TO12, "Y");
    EXPECT_EQ(result.exit_code, 0) << result.out;
    // The guard's sentence begins "This installation looks like", so its absence shows that the
    // guard printed no finding.
    EXPECT_EQ(result.out.find("looks like"), std::string::npos) << result.out;
    // Asked and answered Y, the conversion runs.
    ReleaseHome other;
    other.build(R::release_11);
    // The first Y answers "Continue(Y/N)?", the second "Convert anyway(Y/N)?". A home of its own
    // is needed because the first one is already converted.
    const ProgramResult anyway = other.run(TORVA_CONV10TO12, "YY");
    EXPECT_EQ(anyway.exit_code, 0) << anyway.out;
    EXPECT_NE(anyway.out.find("Convert anyway(Y/N)? Y\n"), std::string::npos);
    EXPECT_NE(anyway.out.find("Conversion complete."), std::string::npos) << anyway.out;
}

TEST(ReleaseGuard, ARunCutShortIsRefused) {
    ReleaseHome home;
    home.build(R::release_12);
    // Must come before the snapshot, so that the backup folder and its journal count among the
    // things that may not change.
    home.cut_short_run("conv12to13", "CONV1213");
    const auto before = tree_contents(home.drive.root());
    // The roll-back question comes before anything else; N leaves the installation as it is.
    const ProgramResult result = home.run(TORVA_CONV12TO13, "N");
    EXPECT_EQ(result.exit_code, 0) << result.out;
    // The program and the time come from the journal that cut_short_run() wrote, so this also
    // shows that the journal was read back.
    EXPECT_NE(result.out.find("A run of conv12to13 begun 2026-12-23 14:30:05 was cut short."),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Roll back(Y/N)? N\nNothing has been changed."), std::string::npos)
        << result.out;
    EXPECT_EQ(tree_contents(home.drive.root()), before);

    // A dry run rolls nothing back: the release check names the run cut short.
    const ProgramResult dry = home.run(TORVA_CONV12TO13, "Y", {"--dry-run"});
    EXPECT_EQ(dry.exit_code, installation::wrong_release_code) << dry.out;
    EXPECT_NE(dry.out.find("This installation looks like a run cut short"), std::string::npos)
        << dry.out;
    EXPECT_EQ(tree_contents(home.drive.root()), before);
}

} // namespace
} // namespace torva::testing

namespace torva::testing {
namespace {

TEST(RunPlanLines, NameWhatTheRunWouldKeepAndChangeAndChangeNothing) {
    ReleaseHome home;
    home.build(R::release_1);
    // Takes the number 001, so the plan has to name CONV1012.002 as its folder.
    std::filesystem::create_directories(home.home() / "BACKUP" / "CONV1012.001");
    installation::RunPlan plan;
    plan.program = "conv10to12";
    plan.folder_base = "CONV1012";
    // Given without a path, yet listed below as C:\BBS\STATUS.DAT: a bare name counts from the BBS
    // directory.
    plan.renames("STATUS.DAT");
    plan.replaces("C:\\BBS\\GFILES\\STRING.DAT");
    plan.replaces("C:\\BBS\\GFILES\\POLIST.DAT");
    plan.creates("C:\\BBS\\GFILES\\MODEM1.DAT");
    // TEMP\1\1 is entered twice on purpose; the plan must show it once.
    plan.directories = {"C:\\BBS\\TEMP\\1\\1", "C:\\BBS\\TEMP\\9", "C:\\BBS\\TEMP\\1\\1"};
    plan.work_bytes = 3647;
    const auto before = tree_contents(home.drive.root());
    const std::vector<std::string> lines =
        installation::plan_lines(plan, installation::room_needed(plan));
    // Two replaced files, one created, one renamed, two different directories, the backup folder
    // and the room needed make 8. Listing the repeated directory again would give 9.
    ASSERT_EQ(lines.size(), 8u);
    // The order is fixed by kind and not by the order of the calls: the rename was entered first
    // but comes after the replaced and created files.
    EXPECT_EQ(lines[0], "replace C:\\BBS\\GFILES\\STRING.DAT (1 record of 3647 bytes now)");
    // The count is the file size divided by the record size, so 3 records of 768 bytes are a file
    // of 2304 bytes.
    EXPECT_EQ(lines[1], "replace C:\\BBS\\GFILES\\POLIST.DAT (3 records of 768 bytes now)");
    EXPECT_EQ(lines[2], "create C:\\BBS\\GFILES\\MODEM1.DAT");
    EXPECT_EQ(lines[3], "rename C:\\BBS\\STATUS.DAT (1 record of 6349 bytes now)");
    EXPECT_EQ(lines[4], "remove or remake the directory C:\\BBS\\TEMP\\1\\1 (there now)");
    EXPECT_EQ(lines[5],
              "make the directory C:\\BBS\\TEMP\\9 where a step needs it (not there now)");
    EXPECT_EQ(lines[6], "keep the files as they are now in C:\\BBS\\BACKUP\\CONV1012.002");
    // Only the start is compared; what follows the bracket is left open.
    EXPECT_EQ(lines[7].rfind("need " + std::to_string(installation::room_needed(plan)) +
                                 " bytes of free room (",
                             0),
              0u)
        << lines[7];
    EXPECT_EQ(tree_contents(home.drive.root()), before);
}

} // namespace
} // namespace torva::testing

namespace torva::testing {
namespace {

// The plan's lines that name a file ("replace C:\...", "rename C:\...", "create C:\..."), as
// the verb and the DOS path.
std::vector<std::pair<std::string, std::string>> planned_files(const std::string &out) {
    std::vector<std::pair<std::string, std::string>> files;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        for (const char *verb : {"replace ", "rename ", "create "}) {
            // The programs print the plan's lines indented by two spaces, which keeps other output
            // that happens to start with one of these verbs out of the list.
            const std::string start = std::string("  ") + verb;
            if (line.rfind(start, 0) != 0) continue;
            std::string path = line.substr(start.size());
            // Cuts off the note on the present size: "C:\BBS\STATUS.DAT (1 record of 6349 bytes
            // now)" becomes "C:\BBS\STATUS.DAT". A "create" line has no note; find() then gives
            // npos and substr() keeps the whole path.
            path = path.substr(0, path.find(" ("));
            files.emplace_back(std::string(verb).substr(0, std::strlen(verb) - 1), path);
        }
    }
    return files;
}

// The host path of a DOS path on the test drive C:.
std::filesystem::path on_drive(const ReleaseHome &home, std::string dos) {
    std::replace(dos.begin(), dos.end(), '\\', '/');
    // Drops "C:/" with its slash: C:\BBS\STUFF.DAT becomes BBS/STUFF.DAT below the root. With the
    // slash left on, the right side would be an absolute path and replace the root. The path must
    // have at least three characters, or substr() throws.
    return home.drive.root() / dos.substr(3);
}

TEST(DryRun, ChangesNothingAndItsPlanIsWhatTheRunDoes) {
    struct Case {
        const char *program;
        Release release;
        const char *keys;
        const char *folder;
    };
    for (const Case &c : {Case{TORVA_TGCONV, R::telegard_25, "Y1\r", "TGCONV.001"},
                          Case{TORVA_CONV10TO12, R::release_1, "Y", "CONV1012.001"},
                          Case{TORVA_CONV11TO12, R::release_11, "Y", "CONV1112.001"},
                          Case{TORVA_CONV12TO13, R::release_12, "Y", "CONV1213.001"}}) {
        SCOPED_TRACE(c.program);
        ReleaseHome home;
        home.build(c.release);
        const auto before = tree_contents(home.drive.root());
        // Gets the same keys as the real run below, so both go through the same questions and
        // their results can be compared.
        const ProgramResult dry = home.run(c.program, c.keys, {"--dry-run"});
        EXPECT_EQ(dry.exit_code, 0) << dry.out << dry.err;
        EXPECT_EQ(tree_contents(home.drive.root()), before) << "a dry run changed a file";
        EXPECT_NE(dry.out.find("Dry run: nothing has been changed."), std::string::npos) << dry.out;
        // The dry run makes no folder, so the number it announces is still free and the real run
        // must use that very one.
        EXPECT_NE(dry.out.find("  keep the files as they are now in C:\\BBS\\BACKUP\\" +
                               std::string(c.folder)),
                  std::string::npos)
            << dry.out;
        const auto files = planned_files(dry.out);
        // An empty list would let the loop at the end pass without checking anything.
        ASSERT_FALSE(files.empty()) << dry.out;

        // The real run keeps every file the plan replaces or renames, and makes those it
        // creates.
        const ProgramResult run = home.run(c.program, c.keys);
        ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
        const std::filesystem::path folder = home.home() / "BACKUP" / c.folder;
        for (const auto &[verb, path] : files) {
            SCOPED_TRACE(verb + " " + path);
            // The backup folder is searched by bare file name, without the directories the file
            // came from.
            const std::string base = path.substr(path.rfind('\\') + 1);
            if (verb == "create")
                EXPECT_TRUE(std::filesystem::exists(on_drive(home, path)));
            else
                EXPECT_TRUE(has_entry(folder, base));
        }
    }
}

TEST(DryRun, EndsWithTheCodeTheRunWouldEndWith) {
    ReleaseHome home;
    home.build(R::release_12);
    const auto before = tree_contents(home.drive.root());
    const ProgramResult dry = home.run(TORVA_CONV10TO12, "Y", {"--dry-run"});
    // The same code as the real run gives in the table of refusals for conv10to12 on release 1.2.
    EXPECT_EQ(dry.exit_code, 2) << dry.out;
    EXPECT_EQ(dry.out.find("Dry run"), std::string::npos);
    EXPECT_EQ(tree_contents(home.drive.root()), before);
    // The two options exclude each other. No keys are supplied, so the program has to end with 64
    // before it asks anything.
    EXPECT_EQ(home.run(TORVA_CONV10TO12, "", {"--dry-run", "--undo"}).exit_code, 64);
}

} // namespace
} // namespace torva::testing
