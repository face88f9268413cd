// Every data file of a new installation, compared byte for byte with its field table, written
// over an older file of the same name; and the failures of each writer.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "datafiles/board_record.h"
#include "datafiles/event_record.h"
#include "datafiles/fidonet_config.h"
#include "datafiles/file_area_record.h"
#include "datafiles/file_dir_entry.h"
#include "datafiles/gfiles_entry.h"
#include "datafiles/initial_passwords.h"
#include "datafiles/last_caller_entry.h"
#include "datafiles/macro_record.h"
#include "datafiles/modem_config.h"
#include "datafiles/name_index_entry.h"
#include "datafiles/new_data_file.h"
#include "datafiles/short_message.h"
#include "datafiles/string_table.h"
#include "datafiles/system_config.h"
#include "datafiles/user_record.h"
#include "datafiles/verbose_record.h"
#include "datafiles/voting_topic.h"
#include "datafiles/zlog_entry.h"
#include "installation_test_support.h"

using namespace torva::datafiles;
using torva::testing::Expected;
using torva::testing::same_bytes;

namespace {

// The nine directories all differ, so a writer that stores one of them in the field of another
// fails the comparison.
const InstallationPaths &test_paths() {
    static const InstallationPaths paths{
        "C:\\BBS\\",         "C:\\BBS\\GFILES\\", "C:\\BBS\\AFILES\\",
        "C:\\BBS\\MENUS\\",  "C:\\BBS\\TRAP\\",   "C:\\BBS\\MSGS\\",
        "C:\\BBS\\TFILES\\", "D:\\WORK\\TEMP\\",  "C:\\BBS\\SWAP\\"};
    return paths;
}

// A build may set a password longer than its field, so the expectation is cut to the capacity;
// substr leaves a shorter text whole.
std::string cut(std::string_view text, std::size_t capacity) {
    return std::string(text.substr(0, capacity));
}

// The offsets are those of the SystemConfig table in the layout test, and a text field starts with
// its length byte. They are written out here and not taken from the declaration, so a field that
// moves must be moved here by hand.
std::string stuff_dat() {
    Expected e(6349);
    const InstallationPaths &p = test_paths();
    const std::string paths[] = {p.stuff, p.gfiles, p.afiles, p.menus, p.trap,
                                 p.msgs,  p.tfiles, p.temp,   p.swap};
    for (std::size_t i = 0; i < 9; ++i)
        e.text(920 + 80 * i, paths[i]);
    e.text(1640, "Torva BBS").text(1721, "000-000-0000").text(1734, "System Operator");
    e.int16(1765, 9999);
    e.text(1777, cut(initial_sysop_password(), 20));
    e.text(1819, cut(initial_shuttle_password(), 20));
    e.bytes(1840, {1});
    e.int16(1850, 60);
    e.text(1852, "06/15/91");
    const char *conditions[] = {"s255", "s250", "s199", "s230", "s250", "s255",
                                "s11",  "s11",  "s100", "s100", "s100", "s100",
                                "s50",  "s230", "s255", "s200", "s255", "s21"};
    for (std::size_t i = 0; i < 18; ++i)
        e.text(1865 + 21 * i, conditions[i]);
    // From here to the archiver rows there is no gap: 12 bytes to 2255, two integers to 2259, 4
    // bytes to 2263, 19 to 2282, four integers to 2290 and 5 bytes to 2295.
    e.bytes(2243, {20, 5, 20, 3, 15, 50, 180, 180, 4, 20, 4, 3});
    e.int16(2255, 10).int16(2257, 100);
    e.bytes(2259, {7, 0, 80, 25});
    e.bytes(2263, {1, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0});
    e.int16(2282, 1).int16(2284, -1).int16(2286, 2).int16(2288, 5);
    e.bytes(2290, {1, 0, 1, 0, 0});
    struct Row {
        int enabled;
        const char *texts[6];
        int error_level;
    };
    const Row rows[] = {
        {1, {"ZIP", "/1", "PKZIP -aex @F @I", "PKUNZIP @F @I", "PKUNZIP -t @F", "PKZIP -z @F"}, 0},
        {0, {"ARC", "/2", "PKPAK a @F @I", "PKUNPAK @F @I", "PKUNPAK -t @F", "PKPAK x @F"}, 0},
        {0, {"PAK", "/2", "PAK a @F @I", "PAK e @F @I", "PAK t @F", ""}, -1},
        {0, {"LZH", "/4", "LHARC a @F @I", "LHARC e @F @I", "LHARC t @F", ""}, 0},
        {0, {"ZOO", "/3", "ZOO aP: @F @I", "ZOO x @F @I", "ZOO xNd @F", "ZOO cA @F"}, 0},
    };
    // Offsets within a row: the enabled byte at 0, a 4-byte extension at 1, then five commands 26
    // bytes apart. 109 + 26 = 135 is where the error level stands.
    const std::size_t text_offsets[] = {1, 5, 31, 57, 83, 109};
    // The array has room for eight rows of 137 bytes, 2295 to 3391; five are given, and a sixth
    // would start at 2980.
    for (std::size_t r = 0; r < 5; ++r) {
        const std::size_t row = 2295 + 137 * r;
        e.bytes(row, {rows[r].enabled});
        for (std::size_t t = 0; t < 6; ++t)
            e.text(row + text_offsets[t], rows[r].texts[t]);
        e.int16(row + 135, rows[r].error_level);
    }
    e.text(3391, "Torva BBS  000-000-0000");
    e.bytes(3634, {1, 0, 3, 10, 100, 0, 0});
    e.text(3641, "COM");
    e.int16(3652, 500).int16(3654, 100);
    e.bytes(3656, {20, 20, 20, 20});
    e.bytes(3664, {32, 1, 0});
    e.bytes(3669, {50, 50});
    e.text(3678, "MAIN").text(3713, "BULLET");
    // One pass fills five tables of 256 two-byte numbers, indexed by level. Level 37 stands at
    // byte 74 of each and gets 20, 5, 3, 5 and 100; level 255 ends the last table at 5770 + 512 =
    // 6282, where the date follows.
    for (int level = 0; level <= 255; ++level) {
        const std::size_t at = 2 * static_cast<std::size_t>(level);
        const int tens[] = {1, 10, 20, 40, 50, 80, 90, 100, 110, 120};
        // The test for levels below 100 has to come first, since tens has ten entries and level
        // 100 would index an eleventh. At the top, 240 to 249 give 200, 250 alone gives 250, and
        // 251 to 255 give 6000.
        const int t1 = level < 100    ? tens[level / 10]
                       : level < 200  ? 130
                       : level < 240  ? 150
                       : level < 250  ? 200
                       : level == 250 ? 250
                                      : 6000;
        const int t2 = level < 20    ? 1
                       : level < 30  ? 3
                       : level < 50  ? 5
                       : level < 100 ? 10
                       : level < 200 ? 15
                                     : 20;
        e.int16(3722 + at, t1);
        e.int16(4234 + at, t2);
        e.int16(4746 + at, level < 20 ? 2 : level < 60 ? 3 : 5);
        e.int16(5258 + at, level < 20 ? 2 : level < 60 ? 5 : 10);
        e.int16(5770 + at, 100);
    }
    e.text(6282, "06/15/91");
    e.bytes(6291, {1, 0});
    e.int16(6297, 1);
    e.bytes(6346, {0, 0, 1});
    return e.str();
}

std::string modem1_dat() {
    Expected e(252);
    e.int16(0, 1200).bytes(2, {1});
    e.text(3, "ATH0Q0V0E0M0X1S0=0S2=43S10=40&C1");
    e.text(84, "ATA").text(125, "~~~+++~~~ATH0").text(166, "ATH1M0");
    e.int16(207, 30).int16(209, 9600);
    e.int16(212, 3).int16(214, 6).int16(216, 7);
    const int codes[] = {1, 5, 10, 0, 13, 0, 15, 16, 0, 17};
    for (std::size_t k = 0; k < 10; ++k)
        e.int16(218 + 2 * k, codes[k]);
    e.bytes(248, {1, 1, 0, 0});
    return e.str();
}

// Expected in both FIDONET.DAT and BOARDS.DAT. It repeats the board name and phone of stuff_dat,
// so the three have to be changed together.
const char *const default_net_id = "Torva BBS (000-000-0000)";

std::string fidonet_dat() {
    Expected e(652);
    e.text(8, default_net_id);
    e.bytes(59, {1, 3, 9, 5, 1, 1, 0, 1, 1, 1, 1});
    return e.str();
}

std::string user_record() {
    Expected e(893);
    e.text(0, "System Operator").text(37, "SYSOP");
    e.text(74, cut(initial_sysop_password(), 20));
    e.text(95, "000-000-0000").text(108, "00/00/00");
    e.text(117, "06/15/91").text(128, "06/15/91");
    e.text(212, "IBM Compatible").text(325, "Change these stats to yours.");
    // One call covers two neighbouring fields: three bytes of option_flags at 376 and four of
    // letter_flags from 379.
    e.bytes(376, {0x00, 0xE8, 0xF5, 0xFE, 0xFF, 0xFF, 0x07});
    e.bytes(736, {'M'});
    e.int16(761, 600);
    e.bytes(774, {80, 24, 0, 0, 255, 255});
    e.bytes(780, {0x0F, 0x07, 0x07, 0x0F, 0x0F, 0x0F, 0x70, 0x07, 0x8F, 0x07,
                  0x0F, 0x07, 0x01, 0x0B, 0x09, 0x0E, 0x1F, 0x04, 0x8C, 0x0A});
    e.bytes(800, {1});
    e.bytes(810, {255, 255, 255, 255, 255});
    e.int16(819, -1).int16(821, -1);
    e.bytes(835, {2, 1, 0, 1, 0xFF, 0x03});
    return e.str();
}

// Both records are equal to the byte, and both entries of names_lst give user number 1: the number
// does not follow the position of the entry.
std::string user_lst() {
    return user_record() + user_record();
}

std::string names_lst() {
    Expected e(39);
    e.text(0, "SYSOP").int16(37, 1);
    return e.str() + e.str();
}

// The texts run 81 bytes apart, but the single characters at 324 and 1297 push what follows out of
// step: 81 * 4 + 1 = 325 and 81 * 16 + 2 = 1298. From 3323 on, two fields of 40 bytes break the
// step again.
std::string string_dat() {
    Expected e(3647);
    e.text(0, "Display ANSI logon? ");
    e.text(81, "Enter your Torva NAME or USER NUMBER");
    e.text(162, "* NEW USERS, enter \"NEW\" *");
    e.text(243, "Logon : ");
    e.bytes(324, {0x58});
    e.text(325, "^3The SysOp is probably around!");
    e.text(406, "^3The SysOp is NOT here, or doesn't want to chat");
    e.text(487, "@M^3The SysOp brings you into chat!");
    e.text(568, "^3The SysOp returns you to the BBS....@M");
    e.text(649, "^3{-^9Please Wait^3-}");
    e.text(730, "(* pause *)");
    e.text(811, "Enter message now.  You have ^3@X^1 lines maximum.");
    e.text(892, "Enter ^3/S^1 to save.  ^3/?^1 for a list of commands.");
    e.text(973, "^7[^5@Y ^7- ^5@W msgs^7]  ^4NewScan began.@M");
    e.text(1054, "^7[^5@Y ^7- ^5@W msgs^7]  ^4NewScan complete.@M");
    e.text(1135, "^3[^1@Y^3]@M^5[@U] ^4Read (1-@W,<CR>,?=help) : ");
    e.text(1216, "^5AutoMessage by: ");
    e.bytes(1297, {0x2D});
    using namespace std::string_literals;
    e.text(1298, "\3\5>> System Operator has shelled to DOS, please wait ..."s);
    e.text(1379, "\3\5>> Thank you for waiting"s);
    // The second character is a zero. Without the s suffix the literal would be taken as a C
    // string and end there, one character long.
    e.text(1460, "\3\0Paging System Operator for chat, please wait....."s);
    e.text(1541, "\3\7 >>\3\5<\3\10*\3\5>\3\7<<"s);
    e.text(1622, "Enter \"GUEST\" as your user name to be a guest user on the system.");
    e.text(1703, "\3\5That name is\3\10 NOT\3\5 found in the user list."s);
    e.text(1784, "\3\4Enter Bulletin Selection (XX,?,Q=Quit) : "s);
    e.text(1865, "\3\3Thanks for taking the time to vote!"s);
    e.text(1946, "List files - P to Pause");
    e.text(2027, "Search for new files -");
    e.text(2108, "Search all directories for a file mask -");
    e.text(2189, "Search descriptions and filenames for keyword -");
    e.text(2270, "Enter the string to search for:");
    e.text(2351, "Download - You have @P file points.");
    e.text(2432, "Upload - @Kk free on this drive");
    e.text(2513, "View archive interior files -@MP to Pause, N for Next file");
    e.text(2594, "\3\10Access denied: \3\5Insufficient file points to download."s);
    e.text(2675, "\3\10Access denied: \3\5Your upload/download ratio is out of balance:"s);
    e.text(2756, "P to Pause, N for next directory");
    e.text(2837, "[Enter]=All files");
    e.text(2918, "\3\4File mask: "s);
    e.text(2999, "File added to batch queue.");
    e.text(3080, "\3\4Scanning @C - @D"s);
    e.text(3161, "^7[^5 @T ^7]");
    // The fields from 3242 to 3404, reserved_text, sysop_in_text and sysop_out_text, are given no
    // text.
    e.text(3404, "Enter Full Phone Number: ");
    e.text(3445, "Enter Your Password: ");
    e.text(3485, "**Anonymous**");
    e.text(3566, "[> System under Multitasking environment <]");
    return e.str();
}

std::string boards_dat() {
    Expected e(256);
    e.text(0, "General Messages").text(41, "GENERAL");
    e.text(116, "vv").text(137, "%");
    e.int16(158, 50);
    e.bytes(182, {0x60, 0x0F});
    e.int16(188, 1);
    // The text here and the four settings at 241 repeat what fidonet_dat expects at 8 and 59. The
    // writer takes them from the record in memory, so write_fidonet_dat must have run before it.
    e.text(190, default_net_id);
    e.bytes(241, {1, 3, 9, 5});
    return e.str();
}

std::string uploads_dat() {
    auto area = [](const char *name, const char *file, const char *path, const char *access_1,
                   const char *access_3, long value) {
        Expected e(237);
        e.text(0, name).text(41, file).text(54, path).text(95, path);
        e.int16(136, 2000);
        e.bytes(159, {1, 1});
        e.text(164, access_1).text(206, access_3);
        e.int32(227, value);
        return e.str();
    };
    return area("SysOp directory", "SYSOP", "\\FILES\\SYSOP\\", "s255d255", "s255", 0) +
           area("Miscellaneous", "MISC", "\\FILES\\MISC\\", "d30", "", 1);
}

std::string area_dir() {
    return std::string(146, '\0');
}

std::string events_dat() {
    auto event = [](int flag, const char *title, char kind, const char *file, int value_1,
                    int time) {
        Expected e(64);
        e.bytes(0, {flag}).text(1, title).bytes(32, {kind}).text(33, file);
        e.int16(54, value_1);
        // Eight bytes cross six fields: event_time with its low byte first (F0 00 is 240), a byte,
        // a word of 1, event_days with its seven low bits set, a zero byte, and the character '1'
        // at 63. The time is given as one byte, so it must stay below 256.
        e.bytes(56, {time, 0x00, 0x01, 0x01, 0x00, 0x7F, 0x00, 0x31});
        return e.str();
    };
    return event(1, "Pack message bases", 'P', "", 0, 0xF0) +
           event(0, "Nightly events", 'D', "night.bat", 1, 0xF1);
}

std::string zlog_dat() {
    Expected first(45);
    // A constant of the new file, unlike the installation day 06/15/91 in stuff_dat; the second
    // record is given no date.
    first.text(0, "08/18/89");
    return first.str() + Expected(45).str();
}

std::string laston_dat() {
    std::string file;
    for (int record = 0; record < 10; ++record) {
        Expected e(72);
        e.int16(0, record == 0 ? 0 : -1);
        e.text(2, "The Torva Team").text(41, "Torva Development Site");
        file += e.str();
    }
    return file;
}

std::string gfiles_dat() {
    Expected header(118);
    header.text(54, "06/15/91").bytes(63, {0x01, 0x00});
    Expected entry(118);
    entry.text(0, "Miscellaneous").bytes(41, {6, 1, 0, 0, 0, 0, 0});
    // The field at 41 holds no readable name but the length 6, then a 01 and five zeros, so it is
    // given as raw bytes. The day number below has its low byte first: 0x0934 is 2356.
    entry.text(54, "06/15/91").bytes(63, {0x34, 0x09}); // day 2356
    return header.str() + entry.str();
}

std::string verbose_dat() {
    return std::string(204, '\0');
}

std::string voting_dat() {
    Expected e(512);
    e.text(0, "<< No Question >>");
    e.text(82, "No Comment");
    // Ten choices of 43 bytes start at 82. Choice 0 is the text above; choice 9 starts at 82 + 387
    // = 469 and ends with the record at 512.
    for (int k = 1; k <= 9; ++k)
        e.text(82 + 43 * static_cast<std::size_t>(k), "Selection " + std::to_string(k));
    std::string file;
    for (int record = 0; record < 20; ++record)
        file += e.str();
    return file;
}

std::string shortmsg_dat() {
    Expected e(163);
    // Date and time are fixed text, so the clock the writer reads has to stand at this moment
    // during the test.
    e.text(0, "Torva system initialized on 06/15/91 at 12:34:56.");
    e.int16(161, 1);
    return e.str();
}

std::string macro_lst() {
    return std::string(964, '\0');
}

// One data file as a test parameter. The writer is a plain function pointer, so one that needs an
// argument is wrapped in a lambda without captures. The expectation is a function as well, so it
// is built inside the test and not while the table is initialised.
struct NewFileCase {
    const char *dos_name; // as the BBS knows it
    void (*write)();
    std::size_t record_size;
    std::size_t record_count;
    std::string (*expected)();
};

const NewFileCase new_files[] = {
    {"STUFF.DAT", [] { write_stuff_dat(test_paths()); }, 6349, 1, stuff_dat},
    {"MODEM1.DAT", write_modem_dat, 252, 1, modem1_dat},
    {"STRING.DAT", write_string_table, 3647, 1, string_dat},
    {"FIDONET.DAT", write_fidonet_dat, 652, 1, fidonet_dat},
    {"USER.LST", write_user_list, 893, 2, user_lst},
    {"NAMES.LST", write_name_index, 39, 2, names_lst},
    {"MACRO.LST", write_macro_list, 964, 1, macro_lst},
    {"BOARDS.DAT", write_board_list, 256, 1, boards_dat},
    {"UPLOADS.DAT", write_file_areas, 237, 2, uploads_dat},
    {"ZLOG.DAT", write_zlog, 45, 2, zlog_dat},
    {"EVENTS.DAT", write_event_list, 64, 2, events_dat},
    {"LASTON.DAT", write_last_callers, 72, 10, laston_dat},
    {"GFILES.DAT", write_gfiles_list, 118, 2, gfiles_dat},
    {"VERBOSE.DAT", write_verbose, 204, 1, verbose_dat},
    {"VOTING.DAT", write_voting, 512, 20, voting_dat},
    {"SHORTMSG.DAT", write_short_message, 163, 1, shortmsg_dat},
    {"SYSOP.DIR", [] { write_area_dir("sysop"); }, 146, 1, area_dir},
    {"MISC.DIR", [] { write_area_dir("misc"); }, 146, 1, area_dir},
};

// GoogleTest finds this overload through the namespace of NewFileCase and then shows the file name
// for a failed case, not the bytes of the struct.
void PrintTo(const NewFileCase &c, std::ostream *os) {
    *os << c.dos_name;
}

std::string lower(std::string text) {
    // tolower is defined only for EOF and the values of unsigned char, so a negative char must be
    // cast first.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A file-size limit makes the write of the work file fail as a full disk does. 64 bytes: less
// than the smallest data file (NAMES.LST, 78 bytes), enough for the failure line, which the
// death test catches in a file of its own.
void write_with_no_room(void (*write)()) {
    // By default this signal kills a process that writes past the limit; once it is ignored, the
    // write returns an error that the program can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit is lowered too, which an ordinary process cannot undo, so this function
    // belongs only in the child process of a death test.
    const rlimit no_room{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &no_room);
    write();
}

// SetUp leaves STUFF.DAT and FIDONET.DAT in the home directory before each test body runs, so a
// test that needs a name to be free has to remove that file first.
class NewInstallationFile : public torva::testing::HomeDirectory,
                            public ::testing::WithParamInterface<NewFileCase> {
protected:
    // The records that the later writers take from memory, as a new installation leaves them.
    void SetUp() override {
        write_stuff_dat(test_paths());
        write_fidonet_dat();
    }
    // Cutting at the first dot is enough for the bare names of the table, which have one dot each:
    // STUFF.DAT gives STUFF.$$$.
    std::string work_name() const {
        std::string name = GetParam().dos_name;
        return name.substr(0, name.find('.')) + ".$$$";
    }
};

TEST_P(NewInstallationFile, HoldsTheTableValuesOverAnOlderFile) {
    const NewFileCase &c = GetParam();
    // An older, longer file whose every byte is FF, under the name in lower case.
    const std::string expected = c.expected();
    // Without this, STUFF.DAT and FIDONET.DAT from SetUp would stand beside the planted file under
    // names that differ only in case.
    std::filesystem::remove(home() / c.dos_name);
    // For NAMES.LST this is 3 * 78 + 5 = 239 bytes: a writer that did not cut the older file short
    // would leave 161 bytes of FF behind its records.
    plant_old_file(lower(c.dos_name), 3 * expected.size() + 5);

    c.write();

    const std::string written = file(c.dos_name);
    EXPECT_EQ(written.size(), c.record_size * c.record_count);
    EXPECT_TRUE(same_bytes(expected, written));
    EXPECT_TRUE(matches(work_name()).empty()) << "work file left behind";
}

TEST_P(NewInstallationFile, IsCreatedUnderItsUpperCaseName) {
    const NewFileCase &c = GetParam();
    std::filesystem::remove(home() / c.dos_name);
    c.write();
    EXPECT_TRUE(std::filesystem::is_regular_file(home() / c.dos_name));
    EXPECT_TRUE(same_bytes(c.expected(), file(c.dos_name)));
}

// A failure ends the program with the failure report and its code; the older file of the
// name stays as it was.
TEST_P(NewInstallationFile, FailedCreateKeepsTheOlderFile) {
    const NewFileCase &c = GetParam();
    plant_old_file(c.dos_name, 10);
    // A directory that holds the work file's name makes the create fail before a byte is written.
    std::filesystem::create_directory(home() / work_name());
    // The writer ends its process, so it runs in a child, and the parent then looks at the same
    // directory on disk. The message is a regular expression: four backslashes in the source match
    // one that is printed.
    EXPECT_EXIT(c.write(), ::testing::ExitedWithCode(5),
                std::string("cannot create C:\\\\BBS\\\\") + c.dos_name);
    EXPECT_EQ(file(c.dos_name), std::string(10, '\xFF'));
}

TEST_P(NewInstallationFile, FailedWriteKeepsTheOlderFile) {
    const NewFileCase &c = GetParam();
    plant_old_file(c.dos_name, 10);
    // The limit is set within the statement, so it binds only the child. Code 101 tells a failed
    // write from a failed create, which gives 5.
    EXPECT_EXIT(write_with_no_room(c.write), ::testing::ExitedWithCode(101),
                std::string("cannot write C:\\\\BBS\\\\") + c.dos_name);
    EXPECT_EQ(file(c.dos_name), std::string(10, '\xFF'));
    EXPECT_TRUE(matches(work_name()).empty()) << "work file left behind";
}

TEST_P(NewInstallationFile, FailedRenameEndsTheProgram) {
    const NewFileCase &c = GetParam();
    std::filesystem::remove(home() / c.dos_name);
    // A directory in the place of the data file lets the work file be created and written, so that
    // only the last step, the replacement, fails.
    std::filesystem::create_directory(home() / c.dos_name);
    EXPECT_EXIT(c.write(), ::testing::ExitedWithCode(5), "cannot replace");
    EXPECT_TRUE(matches(work_name()).empty()) << "work file left behind";
}

// A read-only older file is never replaced; a writable one keeps who may read it.
TEST_P(NewInstallationFile, ReadOnlyOlderFileIsKept) {
    const NewFileCase &c = GetParam();
    plant_old_file(c.dos_name, 10);
    // A POSIX rename asks for write permission on the directory and not on the file it replaces,
    // so the refusal expected here has to come from a check by the writer itself.
    std::filesystem::permissions(home() / c.dos_name, std::filesystem::perms::owner_read);
    EXPECT_EXIT(c.write(), ::testing::ExitedWithCode(5),
                std::string("cannot replace C:\\\\BBS\\\\") + c.dos_name + ": access denied");
    EXPECT_EQ(file(c.dos_name), std::string(10, '\xFF'));
    EXPECT_TRUE(matches(work_name()).empty()) << "work file left behind";
}

TEST_P(NewInstallationFile, NewVersionKeepsTheOlderFilesMode) {
    const NewFileCase &c = GetParam();
    namespace fs = std::filesystem;
    plant_old_file(c.dos_name, 10);
    // A new file usually gets wider rights than these, such as 0644 under umask 022, so a mode
    // that is not carried over shows up.
    fs::permissions(home() / c.dos_name, fs::perms::owner_read | fs::perms::owner_write);
    c.write();
    EXPECT_EQ(fs::status(home() / c.dos_name).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(same_bytes(c.expected(), file(c.dos_name)));
}

#ifdef TORVA_LONG_PASSWORD_BUILD
// This build's password settings must really be longer than their fields, or the cut of the
// expectations above proves nothing.
TEST(LongPasswordBuild, PasswordsAreLongerThanTheirFields) {
    // Exactly 20 characters would still fit the field uncut, hence greater than and not equal.
    EXPECT_GT(initial_sysop_password().size(), 20u);
    EXPECT_GT(initial_shuttle_password().size(), 20u);
}
#endif

// GoogleTest allows only letters, digits and underscores in these names, so STUFF.DAT becomes
// STUFF_DAT. The results must also be unique, as the names in the table are.
INSTANTIATE_TEST_SUITE_P(EveryFile, NewInstallationFile, ::testing::ValuesIn(new_files),
                         [](const auto &param_info) {
                             std::string name = param_info.param.dos_name;
                             for (char &ch : name)
                                 if (ch == '.') ch = '_';
                             return name;
                         });

} // namespace
