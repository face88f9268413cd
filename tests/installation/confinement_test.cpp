// Links planted at the names the programs write: one that leads off the drive is refused with
// code 5 before anything changes and the report names it; one that stays on the drive works.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "installation/release_installations.h"
#include "support/tree_contents.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;
using R = Release;

// A folder beside the drive's folder, on no drive.
class Outside {
public:
    Outside() {
        std::string pattern = (fs::temp_directory_path() / "torva-outside-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
    }
    ~Outside() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    const fs::path &folder() const { return folder_; }

private:
    fs::path folder_;
};

struct LinkCase {
    const char *program_label;
    Release release;
    const char *name; // below the home directory, where the link is planted
};

std::string program_of(Release release) {
    switch (release) {
    case R::telegard_25:
        return TORVA_TGCONV;
    case R::release_1:
        return TORVA_CONV10TO12;
    case R::release_11:
        return TORVA_CONV11TO12;
    default:
        return TORVA_CONV12TO13;
    }
}

std::string keys_of(Release release) {
    return release == R::telegard_25 ? "Y1\r" : "Y";
}

// Puts what the home holds at `name` (if anything) into `target` and a link to it at `name`.
void plant_link(const fs::path &home, const std::string &name, const fs::path &target,
                bool directory) {
    const fs::path at = home / name;
    fs::create_directories(target.parent_path());
    if (fs::exists(at))
        fs::rename(at, target);
    else if (directory)
        fs::create_directories(target);
    fs::create_symlink(target, at);
}

class ConversionLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ConversionLink, LeadingOffTheDriveIsRefusedBeforeAnyChange) {
    const LinkCase &c = GetParam();
    ReleaseHome home;
    home.build(c.release);
    const bool directory =
        fs::is_directory(home.home() / c.name) || std::string(c.name) == "BACKUP";
    Outside outside;
    const fs::path target = outside.folder() / "elsewhere" / fs::path(c.name).filename();
    plant_link(home.home(), c.name, target, directory);
    const auto outside_before = tree_contents(outside.folder());
    const auto drive_before = tree_contents(home.home());

    const ProgramResult result = home.run(program_of(c.release), keys_of(c.release));
    EXPECT_EQ(result.exit_code, 5) << result.out << result.err;
    EXPECT_NE(result.err.find("the link " + (home.home() / c.name).string() + " leads to " +
                              target.string() + ", outside the folders mapped as drives"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err; // one line
    EXPECT_EQ(tree_contents(outside.folder()), outside_before);
    EXPECT_EQ(tree_contents(home.home()), drive_before);
}

TEST_P(ConversionLink, StayingOnTheDriveWorks) {
    const LinkCase &c = GetParam();
    ReleaseHome home;
    home.build(c.release);
    const bool directory =
        fs::is_directory(home.home() / c.name) || std::string(c.name) == "BACKUP";
    const fs::path target = home.home() / "SHARED" / fs::path(c.name).filename();
    plant_link(home.home(), c.name, target, directory);

    const ProgramResult result = home.run(program_of(c.release), keys_of(c.release));
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Conversion complete."), std::string::npos) << result.out;
    // The link stays a link (STATUS.DAT's goes along with the file's new name).
    if (fs::symlink_status(home.home() / c.name).type() != fs::file_type::not_found) {
        EXPECT_TRUE(fs::is_symlink(home.home() / c.name));
    }
}

std::string case_name(const ::testing::TestParamInfo<LinkCase> &info) {
    std::string name = std::string(info.param.program_label) + "_" + info.param.name;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// Each data file a conversion replaces or rewrites, each folder it writes into or makes
// directories in.
INSTANTIATE_TEST_SUITE_P(
    EveryWrittenName, ConversionLink,
    ::testing::Values(LinkCase{"tgconv", R::telegard_25, "STATUS.DAT"},
                      LinkCase{"tgconv", R::telegard_25, "GFILES/EVENTS.DAT"},
                      LinkCase{"tgconv", R::telegard_25, "GFILES/USER.LST"},
                      LinkCase{"tgconv", R::telegard_25, "GFILES/STRING.DAT"},
                      LinkCase{"tgconv", R::telegard_25, "GFILES/POLIST.DAT"},
                      LinkCase{"tgconv", R::telegard_25, "GFILES/MODEM1.DAT"},
                      LinkCase{"tgconv", R::telegard_25, "GFILES"},
                      LinkCase{"tgconv", R::telegard_25, "BACKUP"},
                      LinkCase{"conv10to12", R::release_1, "GFILES/STRING.DAT"},
                      LinkCase{"conv10to12", R::release_1, "GFILES/POLIST.DAT"},
                      LinkCase{"conv10to12", R::release_1, "GFILES/USER.LST"},
                      LinkCase{"conv10to12", R::release_1, "GFILES"},
                      LinkCase{"conv10to12", R::release_1, "BACKUP"},
                      LinkCase{"conv11to12", R::release_11, "GFILES/STRING.DAT"},
                      LinkCase{"conv11to12", R::release_11, "BACKUP"},
                      LinkCase{"conv12to13", R::release_12, "GFILES/USER.LST"},
                      LinkCase{"conv12to13", R::release_12, "GFILES"},
                      LinkCase{"conv12to13", R::release_12, "TEMP"},
                      LinkCase{"conv12to13", R::release_12, "TEMP/1"},
                      LinkCase{"conv12to13", R::release_12, "BACKUP"}),
    case_name);

struct SetupLinkCase {
    const char *name;         // below the home directory
    bool directory;           // the link leads to a folder
    const char *folder_first; // a real folder there before the run ("" for none)
    const char *home_file;    // a SysOp's file in the home directory that the moves take along
};

class SetupLink : public ::testing::TestWithParam<SetupLinkCase> {};

ProgramResult run_tvsetup(const TempDrive &drive) {
    return run_program(TORVA_TVSETUP, {}, "1" + std::string(9, '\r'),
                       {"TORVA_DRIVE_C=" + drive.root().string()});
}

TEST_P(SetupLink, LeadingOffTheDriveIsRefusedBeforeAnyChange) {
    const SetupLinkCase &c = GetParam();
    TempDrive drive;
    if (*c.folder_first != '\0') fs::create_directory(drive.home() / c.folder_first);
    if (*c.home_file != '\0') TempDrive::write(drive.home() / c.home_file, "the SysOp's own");
    Outside outside;
    const fs::path target = outside.folder() / "elsewhere" / fs::path(c.name).filename();
    plant_link(drive.home(), c.name, target, c.directory);
    const auto outside_before = tree_contents(outside.folder());
    const auto drive_before = tree_contents(drive.home());

    const ProgramResult result = run_tvsetup(drive);
    EXPECT_EQ(result.exit_code, 5) << result.out << result.err;
    EXPECT_NE(result.err.find("the link " + (drive.home() / c.name).string() + " leads to " +
                              target.string() + ", outside the folders mapped as drives"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(tree_contents(outside.folder()), outside_before);
    EXPECT_EQ(tree_contents(drive.home()), drive_before);
}

TEST_P(SetupLink, StayingOnTheDriveWorks) {
    const SetupLinkCase &c = GetParam();
    TempDrive drive;
    if (*c.folder_first != '\0') fs::create_directory(drive.home() / c.folder_first);
    if (*c.home_file != '\0') TempDrive::write(drive.home() / c.home_file, "the SysOp's own");
    plant_link(drive.home(), c.name, drive.home() / "SHARED" / fs::path(c.name).filename(),
               c.directory);
    const ProgramResult result = run_tvsetup(drive);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    // The new installation's user list (two records) reached GFILES, through a link or not.
    EXPECT_EQ(fs::file_size(drive.home() / "GFILES" / "USER.LST"), 2u * 893u);
}

// A SysOp's file outside at the end of the link: an initialization over the installation is
// refused before it keeps anything, so no backup is left for the next run to put back.
TEST(SetupLinkToAnOutsideFile, IsRefusedBeforeTheBackup) {
    for (const char *name : {"GFILES/USER.LST", "GFILES/EVENTS.DAT"}) {
        TempDrive drive;
        fs::create_directory(drive.home() / "GFILES");
        Outside outside;
        const fs::path target = outside.folder() / fs::path(name).filename();
        TempDrive::write(target, "a file of another installation");
        plant_link(drive.home(), name, target, false);
        const auto outside_before = tree_contents(outside.folder());
        const auto drive_before = tree_contents(drive.home());

        const ProgramResult result = run_tvsetup(drive);
        EXPECT_EQ(result.exit_code, 5) << name << "\n" << result.out << result.err;
        EXPECT_EQ(tree_contents(outside.folder()), outside_before) << name;
        EXPECT_EQ(tree_contents(drive.home()), drive_before) << name;
        EXPECT_FALSE(fs::exists(drive.home() / "BACKUP")) << name;
    }
}

std::string setup_case_name(const ::testing::TestParamInfo<SetupLinkCase> &info) {
    std::string name = info.param.name;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// The data files TVSETUP writes in the home directory, the directories it makes or writes
// into, and a place in GFILES a data file moves to.
INSTANTIATE_TEST_SUITE_P(
    EveryWrittenName, SetupLink,
    ::testing::Values(SetupLinkCase{"STUFF.DAT", false, "", ""},
                      SetupLinkCase{"USER.LST", false, "", ""},
                      SetupLinkCase{"GFILES", true, "", ""}, SetupLinkCase{"TEMP", true, "", ""},
                      SetupLinkCase{"MENUS", true, "", ""}, SetupLinkCase{"AFILES", true, "", ""},
                      SetupLinkCase{"TEMP/1", true, "TEMP", ""},
                      SetupLinkCase{"GFILES/USER.LST", false, "GFILES", ""},
                      SetupLinkCase{"GFILES/SYSOP.DIR", false, "GFILES", ""},
                      SetupLinkCase{"AFILES/WELCOME.ANS", false, "AFILES", "WELCOME.ANS"}),
    setup_case_name);

} // namespace
} // namespace torva::testing
