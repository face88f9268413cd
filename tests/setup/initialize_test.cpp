// TVSETUP's "Initialize BBS" end to end: directories, data files and moves, as the SysOp sees
// them and as the files are left.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "setup_test_support.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// Pairs a data file's name with the size in bytes it must have after a run. The table built from
// it serves both the usual run, which looks for the files in GFILES, and the run where GFILES is
// the home itself. STUFF.DAT is not in the table because it stays in the home, so its size is
// checked on its own.
struct DataFile {
    const char *name;
    std::uintmax_t size;
};

// The data files that end in GFILES, with the sizes a new installation gives them.
const DataFile gfiles_data_files[] = {
    {"MODEM1.DAT", 252},    {"STRING.DAT", 3647},     {"FIDONET.DAT", 652},
    {"USER.LST", 2 * 893},  {"NAMES.LST", 2 * 39},    {"MACRO.LST", 964},
    {"BOARDS.DAT", 256},    {"UPLOADS.DAT", 2 * 237}, {"ZLOG.DAT", 2 * 45},
    {"EVENTS.DAT", 2 * 64}, {"LASTON.DAT", 10 * 72},  {"GFILES.DAT", 2 * 118},
    {"VERBOSE.DAT", 204},   {"VOTING.DAT", 20 * 512}, {"SHORTMSG.DAT", 163},
    {"SYSOP.DIR", 146},     {"MISC.DIR", 146},
};

constexpr std::size_t gfiles_path_offset = 1000;
constexpr std::size_t stuff_path_offset = 920;

// Gives the tests their suite name. Each test gets its own SetupHome and so its own drive, while a
// second run() inside one test works on the same home and overwrites result and lines.
class Initialize : public SetupHome {};

TEST_F(Initialize, EmptyHomeGetsEveryDataFileInGfiles) {
    // The 1 picks the menu entry and nine Enters take the default at each path prompt.
    run("1" + accept_all_paths());
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    // PROTOCOL.DAT and COMPUTER.TXT are not there to move: no file stayed behind.
    EXPECT_FALSE(contains(result.out, "could not be moved")) << result.out;

    EXPECT_EQ(fs::file_size(home("STUFF.DAT")), 6349u);
    for (const auto &file : gfiles_data_files) {
        SCOPED_TRACE(file.name);
        // This has to be an ASSERT: file_size throws on a missing file, so the test must stop here
        // with the file's name in the trace.
        ASSERT_TRUE(fs::exists(home("GFILES") / file.name));
        EXPECT_EQ(fs::file_size(home("GFILES") / file.name), file.size);
        // Shows that the file was moved and not just copied.
        EXPECT_FALSE(fs::exists(home(file.name)));
    }
    for (const char *dir : {"MSGS", "MENUS", "TFILES", "AFILES", "TRAP", "SWAP", "TEMP/1",
                            "TEMP/1/1", "TEMP/1/2", "TEMP/1/3", "TEMP/1/4"})
        EXPECT_TRUE(fs::is_directory(home(dir))) << dir;
    // Nothing is left behind but STUFF.DAT and the directories.
    for (const auto &entry : fs::directory_iterator(home())) {
        if (!entry.is_directory()) {
            EXPECT_EQ(entry.path().filename(), "STUFF.DAT");
        }
    }

    const std::string stuff = TempDrive::read(home("STUFF.DAT"));
    EXPECT_EQ(counted_text(stuff, gfiles_path_offset), "C:\\BBS\\GFILES\\");
    EXPECT_EQ(counted_text(stuff, stuff_path_offset), "C:\\BBS\\");
}

TEST_F(Initialize, ShowsTheTreeTheMovesAndTheFailedProtocolMove) {
    run("1" + accept_all_paths());
    ASSERT_EQ(result.exit_code, 0) << result.out;

    // find_line gives -1 when the text is missing, and the index is used below, so the test stops
    // here in that case.
    int at = find_line(lines, "Creating Torva directory paths");
    ASSERT_GE(at, 0) << result.out;
    for (const char *label :
         {"GFILES", "MSGS", "MENUS", "TFILES", "AFILES", "TRAP", "TEMP", "SWAP"}) {
        const std::string expected = std::string(label) + " path (\"C:\\BBS\\" + label + "\")";
        // Searching from at + 1 and demanding at + 1 as the answer means the labels must stand on
        // consecutive lines in this order, with nothing between them.
        const int next = find_line(lines, expected, at + 1);
        EXPECT_EQ(next, at + 1) << expected << "\n" << result.out;
        // After a miss the walk still goes one line down, so one wrong label does not send the
        // search back to the top and make the later ones fail too.
        at = next < 0 ? at + 1 : next;
    }
    // The Stuff line backs over the blank after the bullet: no label, no double blank.
    const std::string stuff_line = lines[static_cast<std::size_t>(at + 1)];
    EXPECT_TRUE(contains(stuff_line, " path (\"C:\\BBS\")")) << stuff_line;
    EXPECT_FALSE(contains(stuff_line, "  path")) << stuff_line;
    EXPECT_TRUE(
        contains(lines[static_cast<std::size_t>(at + 2)], "Creating TEMP 1, 2, and 3 file paths"));

    const int protocol = find_line(lines, "PROTOCOL.DAT");
    ASSERT_GE(protocol, 0);
    EXPECT_TRUE(contains(lines[static_cast<std::size_t>(protocol)], "C:\\BBS\\GFILES\\"));
    EXPECT_TRUE(contains(lines[static_cast<std::size_t>(protocol + 1)], "Move failed!!"));
    EXPECT_TRUE(contains(line_after(lines, "COMPUTER.TXT"), "Move failed!!"));

    // Masks that match nothing add no line: each such section bar is followed by the next one.
    const int ansi = find_line(lines, "Moving ANSI text files into AFILES directory");
    ASSERT_GE(ansi, 0);
    // With no match there is exactly one line between two bars, so a bar at index 40 puts the next
    // at 42. Any move line in between would push it further down.
    EXPECT_EQ(find_line(lines, "Moving normal text files into AFILES directory"), ansi + 2);
    const int colour = find_line(lines, "Moving color configuration files into AFILES directory");
    ASSERT_GE(colour, 0);
    EXPECT_EQ(find_line(lines, "Moving menu files into MENUS directory"), colour + 2);

    const int closing = find_line(lines, "Torva BBS installed and initialized successfully!");
    ASSERT_GE(closing, 0);
    EXPECT_TRUE(contains(lines[static_cast<std::size_t>(closing + 1)],
                         "This program, \"TVSETUP.EXE\", can now be deleted."));
    EXPECT_TRUE(contains(lines[static_cast<std::size_t>(closing + 2)], "Thanks for trying Torva!"));
}

// The data files in the order they are written.
const char *const written_in_order[] = {
    "STUFF.DAT",  "MODEM1.DAT",  "STRING.DAT",  "FIDONET.DAT",  "USER.LST",   "NAMES.LST",
    "MACRO.LST",  "BOARDS.DAT",  "UPLOADS.DAT", "ZLOG.DAT",     "EVENTS.DAT", "LASTON.DAT",
    "GFILES.DAT", "VERBOSE.DAT", "VOTING.DAT",  "SHORTMSG.DAT", "SYSOP.DIR",  "MISC.DIR"};

// What happens in the home directory while TVSETUP runs, as the kernel reports it.
class HomeWatch {
public:
    // The watch must exist before TVSETUP starts, since only later events are queued. IN_NONBLOCK
    // lets events() end when the queue is empty instead of waiting for more. The watch covers the
    // home's direct entries only, so files arriving in GFILES or AFILES are not reported.
    explicit HomeWatch(const fs::path &home) : fd_(::inotify_init1(IN_NONBLOCK)) {
        if (fd_ >= 0)
            ::inotify_add_watch(fd_, home.c_str(),
                                IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE);
    }
    ~HomeWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    // The object owns the descriptor, and a copy would close it a second time.
    HomeWatch(const HomeWatch &) = delete;
    HomeWatch &operator=(const HomeWatch &) = delete;
    bool watching() const { return fd_ >= 0; }

    struct Event {
        std::uint32_t mask;
        std::string name;
    };
    // Although const, this empties the kernel's queue: a second call returns only what has
    // happened since the first.
    std::vector<Event> events() const {
        std::vector<Event> all;
        // The bytes are read through inotify_event pointers below, so the buffer needs that type's
        // alignment.
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            // A negative result is the usual way out, as the non-blocking read fails once nothing
            // is queued.
            if (got <= 0) break;
            for (const char *p = buffer; p < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                // An event about the watched directory itself has len 0 and no name bytes to read.
                // The name is copied into a string because the next read overwrites the buffer.
                all.push_back({event->mask, event->len > 0 ? event->name : ""});
                // len counts the NUL padding after the name, so the step must use it and not the
                // name's length. A name padded to 16 bytes moves p on by 16 + 16 = 32.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return all;
    }

private:
    int fd_;
};

TEST_F(Initialize, DirectoriesThenEveryDataFileInOrderThenTheMoves) {
    HomeWatch watch(home());
    if (!watch.watching()) GTEST_SKIP() << "no inotify";
    // The events pile up in the queue during the run and are read after it has ended.
    run("1" + accept_all_paths());
    ASSERT_EQ(result.exit_code, 0) << result.out;

    // A data file is there once it has been closed after writing or renamed into place,
    // whichever way its writer takes.
    std::vector<std::string> arrived;
    // In first_delete 0 stands for none seen yet. A run that deletes nothing leaves it at 0, and
    // the last check then fails.
    std::size_t last_directory = 0, last_arrival = 0, first_delete = 0;
    const auto events = watch.events();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto &e = events[i];
        if (e.mask & IN_ISDIR) {
            if (e.mask & IN_CREATE) last_directory = i;
            continue;
        }
        // The watch does not ask for IN_MOVED_FROM, so a move out of the home shows only through
        // the deletion of its source.
        if ((e.mask & IN_DELETE) && first_delete == 0) first_delete = i;
        if (!(e.mask & (IN_CLOSE_WRITE | IN_MOVED_TO))) continue;
        // Other names, such as a temporary file later renamed, do not count as arrivals.
        if (std::find(std::begin(written_in_order), std::end(written_in_order), e.name) ==
            std::end(written_in_order))
            continue;
        // Only a name's first arrival counts, so a file closed after writing more than once does
        // not upset the order.
        if (std::find(arrived.begin(), arrived.end(), e.name) != arrived.end()) continue;
        if (arrived.empty()) {
            EXPECT_GT(i, last_directory) << "a data file before a directory";
        }
        arrived.push_back(e.name);
        last_arrival = i;
    }
    EXPECT_EQ(arrived,
              std::vector<std::string>(std::begin(written_in_order), std::end(written_in_order)));
    EXPECT_GT(first_delete, last_arrival) << "a move before the last data file was written";
}

// A data file that cannot be replaced, whichever it is, stops the run before the first one is
// written: no installation is left half new.
TEST_F(Initialize, ReadOnlyDataFileStopsTheRunBeforeAnyIsWritten) {
    for (const char *name : written_in_order) {
        SCOPED_TRACE(name);
        TempDrive::write(home(name), "old");
        fs::permissions(home(name), fs::perms::owner_read);
        // With STUFF.DAT present TVSETUP takes the home for an installed one and asks whether to
        // proceed, so a y has to come before the Enters.
        const bool installed = std::string(name) == "STUFF.DAT";
        run(std::string(installed ? "1y" : "1") + accept_all_paths());
        EXPECT_EQ(result.exit_code, 5) << result.out;
        EXPECT_TRUE(contains(result.err,
                             std::string("cannot replace C:\\BBS\\") + name + ": access denied"))
            << result.err;
        EXPECT_EQ(TempDrive::read(home(name)), "old");
        // The refusal must come before the first path prompt, not after the SysOp has answered all
        // nine.
        EXPECT_FALSE(contains(result.out, "GFILES pathname")) << "asked for paths first";
        for (const char *other : written_in_order) {
            // Comparing pointers is enough here, as both loops take their elements from the same
            // array.
            if (other != name) {
                EXPECT_FALSE(fs::exists(home(other))) << other;
            }
        }
        // All 18 rounds share one home, so the file must go before the next round expects to find
        // nothing but its own.
        fs::permissions(home(name), fs::perms::owner_all);
        fs::remove(home(name));
    }
}

TEST_F(Initialize, MovesAndSectionBarsInOrder) {
    // One file or more for each section after the data files, so that every bar has a move line
    // below it.
    for (const char *name : {"WELCOME.ANS", "NEWS.MSG", "COMPUTER.TXT", "COLORS.CFG", "MAIN.MNU"})
        TempDrive::write(home(name), name);
    run("1" + accept_all_paths());
    ASSERT_EQ(result.exit_code, 0) << result.out;

    const std::string bullet = "\xe2\x96\xa0 ";
    // Builds the whole line of a move. The blank after \xba also ends the hex escape, which would
    // otherwise take in the C of the path.
    const auto moved = [&](const char *name, const char *directory) {
        return bullet + name + " --\xe2\x96\xba C:\\BBS\\" + directory + "\\";
    };
    // A section bar is matched by its name in brackets; every other line as a whole.
    std::vector<std::string> expected = {"[ Moving data files into GFILES directory ]"};
    for (const char *name :
         {"USER.LST", "NAMES.LST", "MACRO.LST", "BOARDS.DAT", "EVENTS.DAT", "FIDONET.DAT",
          "GFILES.DAT", "LASTON.DAT", "MODEM1.DAT", "PROTOCOL.DAT", "SHORTMSG.DAT", "STRING.DAT",
          "UPLOADS.DAT", "VERBOSE.DAT", "VOTING.DAT", "ZLOG.DAT"}) {
        expected.push_back(moved(name, "GFILES"));
        if (std::string(name) == "PROTOCOL.DAT") expected.push_back(bullet + "Move failed!!");
    }
    // One bar, 16 names and the failure line of PROTOCOL.DAT make this 18, so the two .DIR lines
    // are at 18 and 19.
    const std::size_t area_lists = expected.size(); // in the order the directory lists them
    expected.push_back(moved("MISC.DIR", "GFILES"));
    expected.push_back(moved("SYSOP.DIR", "GFILES"));
    expected.insert(
        expected.end(),
        {"[ Moving ANSI text files into AFILES directory ]", moved("WELCOME.ANS", "AFILES"),
         "[ Moving normal text files into AFILES directory ]", moved("NEWS.MSG", "AFILES"),
         moved("COMPUTER.TXT", "AFILES"),
         "[ Moving color configuration files into AFILES directory ]",
         moved("COLORS.CFG", "AFILES"), "[ Moving menu files into MENUS directory ]",
         moved("MAIN.MNU", "MENUS"), bullet + "Torva BBS installed and initialized successfully!"});

    const int start = find_line(lines, "[ Creating Torva data files ]");
    ASSERT_GE(start, 0) << result.out;
    std::vector<std::string> shown;
    // Blank lines are dropped, and collecting stops at the expected count, so the closing lines
    // after the success message are not compared.
    for (std::size_t i = static_cast<std::size_t>(start) + 1;
         i < lines.size() && shown.size() < expected.size(); ++i)
        if (!lines[i].empty()) shown.push_back(lines[i]);
    // The sort below reaches index area_lists + 1 and would run past the end of a shorter list.
    ASSERT_EQ(shown.size(), expected.size()) << result.out;
    // Sorting just these two lines puts MISC.DIR before SYSOP.DIR, as in expected, whichever the
    // directory gave first. The order of all other lines is still checked.
    std::sort(shown.begin() + static_cast<std::ptrdiff_t>(area_lists),
              shown.begin() + static_cast<std::ptrdiff_t>(area_lists + 2));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // rfind with position 0 tests for a prefix only.
        if (expected[i].rfind("[ ", 0) == 0)
            EXPECT_TRUE(contains(shown[i], expected[i])) << shown[i];
        else
            EXPECT_EQ(shown[i], expected[i]);
    }
}

TEST_F(Initialize, SecondRunReplacesTheInstallationAndMovesTheSysopsFiles) {
    run("1" + accept_all_paths());
    ASSERT_EQ(result.exit_code, 0) << result.out;

    // A wrong size and an older OLD.DIR in GFILES show whether the second run really replaces what
    // is already there.
    TempDrive::write(home("GFILES/USER.LST"), "damaged");
    TempDrive::write(home("GFILES/OLD.DIR"), "an older copy");
    TempDrive::write(home("WELCOME.ANS"), "welcome screen");
    TempDrive::write(home("MAIN.MNU"), "main menu");
    TempDrive::write(home("COMPUTER.TXT"), "computer text");
    TempDrive::write(home("OLD.DIR"), std::string(146, 'o'));

    run("1y" + accept_all_paths());
    ASSERT_EQ(result.exit_code, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "WARNING!!  \"STUFF.DAT\" file already exists.."));
    EXPECT_TRUE(contains(result.out, "Torva BBS has already been initialized!"));
    EXPECT_TRUE(
        contains(result.out, "If you proceed, ALL DATA FILES WILL BE ERASED AND INITIALIZED!!!"));
    EXPECT_TRUE(contains(result.out, "Proceed? Yes"));

    EXPECT_EQ(fs::file_size(home("GFILES/USER.LST")), 2 * 893u);
    EXPECT_EQ(TempDrive::read(home("GFILES/OLD.DIR")), std::string(146, 'o'));
    EXPECT_EQ(TempDrive::read(home("AFILES/WELCOME.ANS")), "welcome screen");
    EXPECT_EQ(TempDrive::read(home("AFILES/COMPUTER.TXT")), "computer text");
    EXPECT_EQ(TempDrive::read(home("MENUS/MAIN.MNU")), "main menu");
    for (const char *gone : {"WELCOME.ANS", "MAIN.MNU", "COMPUTER.TXT", "OLD.DIR"})
        EXPECT_FALSE(fs::exists(home(gone))) << gone;
    // The counterpart of the first run, where COMPUTER.TXT was missing; lines now holds the second
    // transcript.
    EXPECT_FALSE(contains(line_after(lines, "COMPUTER.TXT"), "Move failed"));
}

TEST_F(Initialize, MovedFilesKeepTheirDateAndTimeAndEveryByte) {
    // One full copy block exactly, and a file that ends in a short block.
    const std::string block(16384, 'b');
    std::string longer;
    // 40000 bytes are two blocks of 16384 and a rest of 7232. The pattern repeats every 26 bytes,
    // which does not divide 16384, so a block repeated or left out changes the contents.
    for (int i = 0; i < 40000; ++i)
        longer += static_cast<char>('a' + i % 26);
    TempDrive::write(home("BLOCK.MSG"), block);
    TempDrive::write(home("LONGER.MSG"), longer);
    TempDrive::write(home("WELCOME.ANS"), "welcome");
    const struct timeval times[2] = {{631238400, 0}, {631238400, 0}}; // 1990-01-01 00:00 UTC
    // Set after the writes, which would bring the time back to now, and before the run that must
    // keep it.
    for (const char *name : {"BLOCK.MSG", "LONGER.MSG", "WELCOME.ANS"})
        ASSERT_EQ(::utimes(home(name).c_str(), times), 0);

    run("1" + accept_all_paths());
    ASSERT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(TempDrive::read(home("AFILES/BLOCK.MSG")), block);
    EXPECT_EQ(TempDrive::read(home("AFILES/LONGER.MSG")), longer);
    for (const char *name : {"BLOCK.MSG", "LONGER.MSG", "WELCOME.ANS"}) {
        struct stat st {};
        ASSERT_EQ(::stat((home("AFILES") / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mtime, 631238400) << name;
        EXPECT_FALSE(fs::exists(home(name))) << name;
    }
}

// On a case-sensitive file system both files can exist, but they are shown under one upper-case
// name and go to the same target.
TEST_F(Initialize, NamesThatDifferOnlyInCaseLoseNoFile) {
    TempDrive::write(home("WELCOME.ANS"), "upper");
    TempDrive::write(home("welcome.ans"), "lower");
    fs::create_directory(home("AFILES"));
    TempDrive::write(home("AFILES/welcome.ans"), "an older copy");

    run("1" + accept_all_paths());
    ASSERT_EQ(result.exit_code, 0) << result.out;
    const std::string shown = "WELCOME.ANS --\xe2\x96\xba C:\\BBS\\AFILES\\";
    const int first = find_line(lines, shown);
    ASSERT_GE(first, 0) << result.out;
    const int second = find_line(lines, shown, first + 1);
    // Standing directly below the first, the second line proves that the first move printed no
    // failure.
    ASSERT_EQ(second, first + 1) << result.out;
    EXPECT_TRUE(contains(lines[static_cast<std::size_t>(second + 1)], "Move failed!!"))
        << result.out;
    EXPECT_TRUE(contains(lines[static_cast<std::size_t>(second + 2)],
                         "(a file of that name was moved there in this run; this one stays)"))
        << result.out;
    // Said once more before the closing lines.
    const int left = find_line(lines, "1 file could not be moved and stayed in C:\\BBS (see "
                                      "\"Move failed\" above).");
    EXPECT_GT(left, second) << result.out;
    EXPECT_LT(left, find_line(lines, "Torva BBS installed and initialized successfully!"));

    // The older copy is replaced by the first move; the second file stays in the home.
    std::vector<std::string> in_afiles;
    // Reads whatever is there instead of asking for a name, so the test does not depend on the
    // case the moved file ends up with.
    for (const auto &entry : fs::directory_iterator(home("AFILES")))
        in_afiles.push_back(TempDrive::read(entry.path()));
    ASSERT_EQ(in_afiles.size(), 1u);
    EXPECT_EQ(in_afiles[0], "upper");
    EXPECT_EQ(TempDrive::read(home("welcome.ans")), "lower");
    EXPECT_FALSE(fs::exists(home("WELCOME.ANS")));
}

// ART.ANS fits the mask of the ANSI texts but is a directory. The failed move is reported and the
// run still ends with exit code 0.
TEST_F(Initialize, MatchingSubDirectoryFailsToMoveAndStays) {
    fs::create_directory(home("ART.ANS"));
    run("1" + accept_all_paths());
    ASSERT_EQ(result.exit_code, 0) << result.out;
    EXPECT_TRUE(contains(line_after(lines, "ART.ANS"), "Move failed!!")) << result.out;
    EXPECT_TRUE(fs::is_directory(home("ART.ANS")));
}

TEST_F(Initialize, GfilesNamedAsTheHomeLeavesTheDataFilesInPlace) {
    // Types the home as the GFILES path, without a closing backslash, then takes the other eight
    // defaults. Source and target of each data file are then the same, which must neither delete
    // it nor count as a failure.
    run("1" + with_gfiles("C:\\BBS"));
    ASSERT_EQ(result.exit_code, 0) << result.out;
    for (const auto &file : gfiles_data_files) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(fs::exists(home(file.name)));
        EXPECT_EQ(fs::file_size(home(file.name)), file.size);
        const int at = find_line(lines, std::string(file.name) + " ");
        ASSERT_GE(at, 0) << result.out;
        EXPECT_TRUE(contains(lines[static_cast<std::size_t>(at)], "already in place"));
        EXPECT_FALSE(contains(lines[static_cast<std::size_t>(at + 1)], "Move failed"));
    }
    // A file that is not there still fails as a move does.
    EXPECT_TRUE(contains(line_after(lines, "PROTOCOL.DAT"), "Move failed!!"));
    // The default directory must not be created once another path has been typed.
    EXPECT_FALSE(fs::exists(home("GFILES")));
}

} // namespace
} // namespace torva::testing
