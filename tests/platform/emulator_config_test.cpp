/*
 * Checks the way from an emulator's configuration text to a drive letter's folder, stage by stage.
 * Tables of autoexec text go through read_mounts, version strings through newer_version, and files
 * laid out in a temporary home through choose_config. The later tests join the stages in
 * work_out_drive_map and in the calls that report its outcome, first with a map standing for the
 * environment, then with the process's real variables. Those variables and the mapping kept for a
 * run are shared by the whole process, so each test has to put back or end what it changes.
 */
#include "platform/emulator_config.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

#include "platform/dos_fs.h"
#include "platform/dos_fs_listings.h"
#include "platform/drive_map.h"
#include "support/temp_drive.h"

namespace pf = torva::platform;
namespace fs = std::filesystem;
using pf::Emulator;
using pf::MountKind;
using torva::testing::TempDrive;

namespace {

// The folder is kept as text so that the exact spelling is compared: as paths, "/a//b" and "/a/b"
// would count as equal.
struct Expected {
    char drive;
    MountKind kind;
    std::string folder;
};

struct Case {
    const char *what;
    Emulator emulator;
    std::string text;
    // In order of drive letter, not of the lines in the text; empty when no line may mount
    // anything.
    std::vector<Expected> mounts;
};

// The first folder replaces ~, the second is the base for a relative folder mounted with -pr:
// "games" becomes /home/sysop/.config/dosbox/games. Without -pr it stays "games" and the kind is
// relative.
const pf::MountContext context{"/home/sysop", "/home/sysop/.config/dosbox"};

// Keeps the order read_mounts returns and drops the line number, which MountOfAFileIsAnImage
// checks instead.
std::vector<Expected> read(const Case &c) {
    std::vector<Expected> found;
    for (const pf::EmulatorMount &m : pf::read_mounts(c.text, c.emulator, context))
        found.push_back({m.drive, m.kind, m.folder.string()});
    return found;
}

} // namespace

// The mount lines as DOSBox and DOSBox Staging take them apart, and what each leaves mounted.
TEST(read_mounts, MountLinesGiveTheDrives) {
    const Emulator dosbox = Emulator::dosbox, staging = Emulator::dosbox_staging;
    const MountKind folder = MountKind::folder;
    // In the last case /a keeps C: because the second mount of a taken letter is passed over. D:
    // is freed by -u, so /d2 takes the place of /d1. Neither the mount of Z: nor "mount -z y"
    // leaves a drive, while a leading @ and the full name Z:\MOUNT.COM still count as mount.
    const Case cases[] = {
        {"plain", dosbox, "[autoexec]\nmount c /srv/dos\n", {{'C', folder, "/srv/dos"}}},
        {"upper case, colon, options after",
         dosbox,
         "[AUTOEXEC]\nMOUNT D: /srv/d -t dir -freesize 100 -label BBS\n",
         {{'D', folder, "/srv/d"}}},
        {"options first, mixed case",
         dosbox,
         "[autoexec]\nMount -T floppy a /srv/a -LABEL x\n",
         {{'A', folder, "/srv/a"}}},
        {"quoted path",
         dosbox,
         "[autoexec]\nmount c \"/home/u/My BBS\" -t dir\n",
         {{'C', folder, "/home/u/My BBS"}}},
        {"a quote inside a word is a character in DOSBox",
         dosbox,
         "[autoexec]\nmount c /home/\"My BBS\"\n",
         {{'C', folder, "/home/\"My"}}},
        {"and a toggle in DOSBox Staging",
         staging,
         "[autoexec]\nmount c /home/\"My BBS\"/x\n",
         {{'C', folder, "/home/My BBS/x"}}},
        {"comments, batch remarks, other commands",
         dosbox,
         "# mount x /no\n[autoexec]\n# mount e /no\n%mount f /no\nrem mount g /no\n"
         ":: mount h /no\necho mount i /no\nmount\nmount j\nmount jj /no\n",
         {}},
        {"only [autoexec], every one of them",
         dosbox,
         "[sdl]\nmount g /no\n[autoexec]\nmount h /yes\n[dos]\nmount i /no\n"
         "[autoexec]\r\nmount j /yes2/\r\n",
         {{'H', folder, "/yes"}, {'J', folder, "/yes2"}}},
        {"images and read-only drives are no folders",
         dosbox,
         "[autoexec]\nimgmount e /srv/disk.img -t hdd -fs fat\nmount f /srv/cd -t cdrom\n"
         "mount g /srv/iso -t iso\nmount h /srv/x -ro\nmount i /srv/o -t overlay\n"
         "IMGMOUNT a floppy.img -t floppy\n",
         {{'A', MountKind::image, "floppy.img"},
          {'E', MountKind::image, "/srv/disk.img"},
          {'F', MountKind::read_only, "/srv/cd"},
          {'G', MountKind::image, "/srv/iso"},
          {'H', MountKind::read_only, "/srv/x"},
          {'I', MountKind::overlay, "/srv/o"}}},
        {"home and relative folders",
         staging,
         "[autoexec]\nmount c ~/dos\nmount d ~\nmount e games\nmount f games -pr\n",
         {{'C', folder, "/home/sysop/dos"},
          {'D', folder, "/home/sysop"},
          {'E', MountKind::relative, "games"},
          {'F', folder, "/home/sysop/.config/dosbox/games"}}},
        {"the first mount stays until -u; Z: is the emulator's",
         dosbox,
         "[autoexec]\nmount c /a\nmount c /b\nmount d /d1\nmount -u d\nmount d /d2\n"
         "mount z /z\n@mount e /e\nZ:\\MOUNT.COM f /f\nmount -z y\n",
         {{'C', folder, "/a"}, {'D', folder, "/d2"}, {'E', folder, "/e"}, {'F', folder, "/f"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Expected> found = read(c);
        // Must be an ASSERT: the loop below indexes both vectors with one counter and would run
        // past the end of the shorter one.
        ASSERT_EQ(found.size(), c.mounts.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].drive, c.mounts[i].drive) << i;
            EXPECT_EQ(found[i].kind, c.mounts[i].kind) << found[i].drive;
            EXPECT_EQ(found[i].folder, c.mounts[i].folder) << found[i].drive;
        }
    }
}

// DOSBox Staging mounts an image file with `mount` as well: a file is no folder.
TEST(read_mounts, MountOfAFileIsAnImage) {
    TempDrive drive;
    // The file has to exist before read_mounts runs, since both mount lines have the same form and
    // what lies on the disk tells them apart.
    TempDrive::write(drive.root() / "disk.img", "image");
    // The paths go in without quotes, so a temporary folder with a space in its name would be
    // split into two words.
    const std::string text = "[autoexec]\nmount c " + (drive.root() / "disk.img").string() +
                             "\nmount d " + drive.root().string() + "\n";
    const auto mounts = pf::read_mounts(text, Emulator::dosbox_staging, context);
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0].kind, MountKind::image);
    EXPECT_EQ(mounts[1].kind, MountKind::folder);
    EXPECT_EQ(mounts[1].line, 3);
}

// The order is strict: equal versions are not newer, and a further number makes a version newer
// than the same one without it.
TEST(newer_version, ComparesTheNumbers) {
    EXPECT_TRUE(pf::newer_version("0.74-3", "0.74"));
    EXPECT_TRUE(pf::newer_version("0.74-3", "0.74-2"));
    EXPECT_TRUE(pf::newer_version("0.74", "0.73"));
    EXPECT_TRUE(pf::newer_version("2026.08.02", "2025.12.01"));
    // Compared as text, "0.100" would come before "0.74"; as numbers, 100 is above 74.
    EXPECT_TRUE(pf::newer_version("0.100", "0.74"));
    EXPECT_FALSE(pf::newer_version("0.74", "0.74"));
    EXPECT_FALSE(pf::newer_version("0.74", "0.74-3"));
}

namespace {

// A home folder with the emulators' user files in it.
struct EmulatorHome {
    TempDrive drive;
    // Initialized from drive, so it has to stay declared after it.
    fs::path home = drive.root();

    // Makes the folders in between and returns the full path, which the tests compare with the
    // chosen file.
    fs::path put(const std::string &relative, const std::string &text) {
        const fs::path path = home / relative;
        fs::create_directories(path.parent_path());
        TempDrive::write(path, text);
        return path;
    }
    // No value for named means the variable is not set, while an empty string means it is set to
    // nothing; choose_config treats the two differently.
    pf::ConfigChoice choose(std::optional<std::string> named = {}, std::string xdg = {}) const {
        return pf::choose_config({std::move(named), home, std::move(xdg)});
    }
};

// The same text serves for nearly every file, so that names and times, not contents, decide
// between them.
const std::string mounts_c = "[autoexec]\nmount c /srv/dos\n";

} // namespace

// The steps build on each other: files put by an earlier step stay in the home and remain
// candidates, so changing one step can change what later ones choose.
TEST(choose_config, EachEmulatorsOwnFileAndTheNewestThatMounts) {
    EmulatorHome h;
    EXPECT_FALSE(h.choose().file);
    // DOSBox reads the file of its own version: of several, the newest version's.
    h.put(".dosbox/dosbox-0.74.conf", mounts_c);
    const fs::path dosbox = h.put(".dosbox/dosbox-0.74-3.conf", mounts_c);
    // Mounts a drive and is written last, so it would show up as the choice if its ending were
    // accepted.
    h.put(".dosbox/dosbox-staging.conf.bak", mounts_c);
    ASSERT_TRUE(h.choose().file);
    EXPECT_EQ(h.choose().file->path, dosbox);
    // With one candidate there was nothing to weigh, and so no reason is given.
    EXPECT_EQ(h.choose().reason, "");
    // A file that mounts nothing (the default one an emulator writes) gives way to one that
    // mounts a drive, however new it is.
    const fs::path staging = h.put(".config/dosbox/dosbox-staging.conf", "[autoexec]\n");
    EXPECT_EQ(h.choose().file->path, dosbox);
    // Of two that mount drives, the one changed last.
    TempDrive::write(staging, mounts_c);
    // Sets the gap by hand, because two writes in quick succession may carry the same time.
    fs::last_write_time(dosbox, fs::last_write_time(staging) - std::chrono::hours(1));
    const pf::ConfigChoice newest = h.choose();
    EXPECT_EQ(newest.file->path, staging);
    EXPECT_EQ(newest.file->emulator, Emulator::dosbox_staging);
    // Counts one file for each emulator: dosbox-0.74.conf lost to 0.74-3 before this comparison
    // and is not among the 2.
    EXPECT_EQ(newest.reason, "of 2 user files, the newest that mounts a drive");
    // DOSBox-X: its plain name before its versioned ones; XDG_CONFIG_HOME only when absolute.
    fs::last_write_time(staging, fs::last_write_time(dosbox) - std::chrono::hours(1));
    const fs::path x = h.put("xdg/dosbox-x/dosbox-x-2026.08.02.conf", mounts_c);
    // Written after the 2026 file, so the choice of that one shows that the version outranks the
    // time within one emulator's files.
    h.put("xdg/dosbox-x/dosbox-x-2025.01.01.conf", mounts_c);
    EXPECT_EQ(h.choose({}, (h.home / "xdg").string()).file->path, x);
    // The relative value is ignored and the search goes back to .config, where the staging file is
    // now an hour older than DOSBox's.
    EXPECT_EQ(h.choose({}, "xdg").file->path, dosbox);
    const fs::path x_plain = h.put("xdg/dosbox-x/dosbox-x.conf", mounts_c);
    EXPECT_EQ(h.choose({}, (h.home / "xdg").string()).file->path, x_plain);
}

TEST(choose_config, TheVariableNamesTheFileOrNone) {
    EmulatorHome h;
    h.put(".dosbox/dosbox-0.74-3.conf", mounts_c);
    // The text is the same as in the DOSBox file, so the emulator has to be told from the path.
    const fs::path named = h.put("my-staging.conf", mounts_c);
    const pf::ConfigChoice given = h.choose(named.string());
    ASSERT_TRUE(given.file);
    EXPECT_EQ(given.file->path, named);
    EXPECT_EQ(given.file->emulator, Emulator::dosbox_staging);
    EXPECT_TRUE(given.read);
    // Set but empty turns the search off, although the home holds a file that would otherwise be
    // chosen.
    EXPECT_FALSE(h.choose("").file);
    // A missing file and a folder in a file's place: the choice still holds a file but is marked
    // as not read, and the search does not fall back to the one in .dosbox.
    for (const fs::path &unreadable : {h.home / "gone.conf", h.home / ".dosbox"}) {
        const pf::ConfigChoice missing = h.choose(unreadable.string());
        ASSERT_TRUE(missing.file);
        EXPECT_FALSE(missing.read) << unreadable;
    }
}

// The variable wins over the configuration letter by letter; a mount that is no folder leaves
// its drive unmapped with the reason; C: unmapped by both is the host's root.
TEST(work_out_drive_map, VariablesThenTheConfigurationThenTheHostRoot) {
    EmulatorHome h;
    const fs::path conf =
        h.put("dosbox.conf", "[autoexec]\nmount c /srv/c\nmount d /srv/d\nimgmount e e.img\n");
    std::map<std::string, std::string> environment = {
        {"TORVA_DOSBOX_CONF", conf.string()}, {"HOME", h.home.string()}, {"TORVA_DRIVE_C", "/x"}};
    // Looks the map up by reference, so the changes made to it below are seen by the next call.
    // The pointer it returns is good until that entry is changed or erased.
    const auto variable = [&](const char *name) -> const char * {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
    pf::DriveMap map = pf::work_out_drive_map(variable);
    // Drives are indexed from A: as 0, so 2 is C:, 3 is D: and 4 is E:.
    EXPECT_EQ(map.drives[2].folder, fs::path("/x"));
    EXPECT_EQ(map.drives[2].source, pf::DriveSource::variable);
    EXPECT_EQ(map.drives[3].folder, fs::path("/srv/d"));
    EXPECT_EQ(map.drives[3].source, pf::DriveSource::emulator);
    EXPECT_EQ(map.drives[3].line, 3);
    EXPECT_FALSE(map.drives[4].folder);
    EXPECT_EQ(map.drives[4].not_usable, "a disk image, not a folder");
    environment.erase("TORVA_DRIVE_C");
    EXPECT_EQ(pf::work_out_drive_map(variable).drives[2].folder, fs::path("/srv/c"));
    // An empty name means no configuration at all, so D: loses its folder as well and C: is left
    // to the host's root.
    environment["TORVA_DOSBOX_CONF"] = "";
    map = pf::work_out_drive_map(variable);
    EXPECT_EQ(map.drives[2].source, pf::DriveSource::host_root);
    EXPECT_EQ(map.drives[2].folder, fs::path("/"));
    EXPECT_FALSE(map.drives[3].folder);
}

namespace {

// A variable set for the length of a test, then back to what it was.
struct ScopedSetting {
    ScopedSetting(const char *name, const std::string &value) : name_(name) {
        // Copied before setenv, which may overwrite or free the text getenv points to.
        if (const char *old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was not set is removed again rather than left empty, since the code under
    // test tells the two apart.
    ~ScopedSetting() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Not copied, so the name has to outlive the object; the tests pass literals.
    const char *name_;
    std::optional<std::string> old_;
};

} // namespace

// A run works its mapping out at the first use and keeps it: a variable changed later is not
// read again until the next run begins (a test's run ends with its listings).
TEST(drive_map, KeptForTheRun) {
    TempDrive drive;
    ScopedSetting d("TORVA_DRIVE_D", (drive.root() / "one").string());
    pf::listings::enable();
    EXPECT_EQ(pf::drive_folder('D'), drive.root() / "one");
    ::setenv("TORVA_DRIVE_D", (drive.root() / "two").c_str(), 1);
    EXPECT_EQ(pf::drive_folder('D'), drive.root() / "one");
    // Ends the run and drops the kept mapping. The setenv above went around ScopedSetting, whose
    // destructor still restores the value from before the test.
    pf::listings::disable();
    pf::listings::enable();
    EXPECT_EQ(pf::drive_folder('D'), drive.root() / "two");
    pf::listings::disable();
}

// The banner's row: the configuration's path, or its name alone when the path is too long,
// and never more than the row holds.
TEST(drive_map, SummaryFitsTheRow) {
    TempDrive drive;
    // The text before the path takes 42 columns. With this folder's 60 the path cannot fit in 71,
    // but the 18 of the bare file name bring the row to 60.
    const fs::path deep = drive.root() / std::string(60, 'd');
    fs::create_directories(deep);
    TempDrive::write(deep / "dosbox-0.74-3.conf", "[autoexec]\nmount d /srv/d\nmount e /srv/e\n");
    ScopedSetting conf("TORVA_DOSBOX_CONF", (deep / "dosbox-0.74-3.conf").string());
    EXPECT_EQ(pf::drive_summary(71),
              "Drives: C: from TORVA_DRIVE_C; D: E: from dosbox-0.74-3.conf");
    // Narrower than even the short form, so the row is cut to exactly the width asked for.
    EXPECT_EQ(pf::drive_summary(30).size(), 30u);
    // With the home folder right above, the path is shortened to start with ~/ and the row takes
    // 123 of the 200 columns.
    ScopedSetting home("HOME", deep.parent_path().string());
    EXPECT_EQ(pf::drive_summary(200), "Drives: C: from TORVA_DRIVE_C; D: E: from ~/" +
                                          std::string(60, 'd') + "/dosbox-0.74-3.conf");
}

// Why C: is the host's root, in the line TVSETUP shows in yellow; nothing when C: is mapped.
TEST(drive_map, HostRootWarningSaysWhy) {
    TempDrive drive;
    ::unsetenv("TORVA_DRIVE_C");
    const fs::path conf = drive.root() / "dosbox.conf";
    // An empty warning means C: is mapped. The others keep three causes apart: a mount of C: that
    // is an image, a configuration without C:, and one that cannot be read.
    const struct {
        const char *text; // none: no file
        std::string warning;
    } cases[] = {
        {"[autoexec]\nmount c /srv/dos\n", ""},
        {"[autoexec]\nimgmount c c.img\n",
         "Drive C: is the host's root /: the emulator's mount of C: is no folder."},
        {"[autoexec]\nmount d /srv/d\n",
         "Drive C: is the host's root /: no TORVA_DRIVE_C, no DOSBox mount of C:."},
        {nullptr, "Drive C: is the host's root /: TORVA_DOSBOX_CONF names no file it can read."},
    };
    ScopedSetting named("TORVA_DOSBOX_CONF", conf.string());
    for (const auto &c : cases) {
        // Removed first so that the case without text really has no file; on the first pass there
        // is nothing to remove, which is no error.
        fs::remove(conf);
        if (c.text != nullptr) TempDrive::write(conf, c.text);
        EXPECT_EQ(pf::host_root_warning(), c.warning) << (c.text ? c.text : "no file");
        // The longest of these warnings has 75 characters.
        EXPECT_LE(pf::host_root_warning().size(), 79u);
    }
}
