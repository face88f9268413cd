// tgconv end to end on generated Telegard installations: every file checked byte by byte
// against the conversion tables, the node number dialogue, and the refusals.
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

#include "convert/installation.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// Telegard's system record into the release 1.2 one: `count` fields of `width` bytes, texts
// (capacity > 0) copied as texts.
struct StatusRow {
    std::size_t from, to, width, capacity, count;
};
constexpr StatusRow status_rows[] = {
    {0, 1000, 80, 79, 1},    {80, 1080, 80, 79, 1},   {160, 1160, 80, 79, 1},
    {240, 1240, 80, 79, 1},  {320, 1320, 80, 79, 1},  {400, 1400, 80, 79, 1},
    {480, 1480, 80, 79, 1},  {560, 1640, 81, 80, 1},  {641, 1721, 13, 12, 1},
    {654, 1734, 31, 30, 1},  {685, 1765, 10, 0, 1},   {695, 1775, 1, 0, 1},
    {697, 1777, 21, 20, 1},  {718, 1798, 21, 20, 1},  {739, 1819, 21, 20, 1},
    {768, 1848, 2, 0, 1},    {770, 1850, 2, 0, 1},    {772, 1852, 9, 8, 1},
    {781, 1861, 4, 0, 1},    {805, 1865, 21, 20, 18}, {1283, 2243, 12, 0, 1},
    {1295, 2255, 4, 0, 1},   {1299, 2259, 4, 0, 1},   {1321, 2263, 6, 0, 1},
    {1328, 2270, 12, 0, 1},  {1340, 2282, 8, 0, 1},   {1348, 2290, 4, 0, 1},
    {1368, 2295, 137, 0, 8}, {2464, 3391, 81, 80, 3}, {2707, 3634, 7, 0, 1},
    {2714, 3641, 11, 10, 1}, {2725, 3652, 4, 0, 1},   {2729, 3656, 2, 0, 1},
    {2761, 3658, 2, 0, 1},   {2763, 3660, 4, 0, 1},   {2767, 3664, 3, 0, 1},
    {2770, 3667, 2, 0, 1},   {2772, 3669, 2, 0, 1},   {2774, 3671, 4, 0, 1},
    {2778, 3675, 3, 0, 1},   {2781, 3678, 9, 8, 1},   {2790, 3687, 13, 12, 1},
    {2803, 3700, 13, 12, 1}, {2816, 3713, 9, 8, 1},   {2840, 3722, 512, 0, 5},
    {5400, 6282, 9, 8, 1},   {5409, 6291, 2, 0, 1},   {5411, 6293, 4, 0, 1},
    {5415, 6297, 2, 0, 1},   {5417, 6299, 45, 0, 1},  {5462, 6344, 2, 0, 1},
    {5464, 6346, 3, 0, 1},   {5467, 1560, 80, 79, 1},
};

// A text copied into zero bytes: the length cut to the capacity, nothing behind the text.
void copy_text(const Bytes &from, std::size_t from_offset, Bytes &to, std::size_t to_offset,
               std::size_t capacity) {
    const std::string text = text_at(from, from_offset, capacity);
    put_text(to, to_offset, text);
}

Bytes expected_system_record(const Bytes &telegard) {
    Bytes record(6349, '\0');
    for (const StatusRow &row : status_rows)
        for (std::size_t i = 0; i < row.count; ++i) {
            const std::size_t from = row.from + i * row.width, to = row.to + i * row.width;
            if (row.capacity > 0)
                copy_text(telegard, from, record, to, row.capacity);
            else
                record.replace(to, row.width, telegard.substr(from, row.width));
        }
    if (telegard.size() > 6349) record += telegard.substr(6349);
    return record;
}

Bytes expected_modem(const Bytes &telegard) {
    Bytes record(252, '\0');
    record.replace(0, 238, telegard.substr(0, 238));
    for (auto [offset, capacity] :
         {std::pair<std::size_t, std::size_t>{3, 80}, {84, 40}, {125, 40}, {166, 40}}) {
        record.replace(offset, capacity + 1, Bytes(capacity + 1, '\0'));
        copy_text(telegard, offset, record, offset, capacity);
    }
    for (int k = 0; k < 5; ++k)
        record.replace(238 + 2 * k, 2, int16_bytes(1));
    record.replace(248, 4, telegard.substr(238, 4));
    return record;
}

Bytes expected_events(const Bytes &telegard) {
    Bytes out;
    for (std::size_t k = 0; k + 63 <= telegard.size(); k += 63) {
        Bytes event(64, '\0');
        event[0] = telegard[k];
        copy_text(telegard, k + 1, event, 1, 30);
        event[32] = telegard[k + 32];
        copy_text(telegard, k + 33, event, 33, 20);
        event.replace(54, 9, telegard.substr(k + 54, 9));
        event[63] = '1';
        out += event;
    }
    return out;
}

Bytes expected_users(Bytes users) {
    for (std::size_t k = 0; k + 893 <= users.size(); k += 893) {
        users.replace(k + 639, 64, Bytes(64, '\x01'));
        users.replace(k + 703, 13,
                      "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F" + Bytes(1, '\0'));
        users[k + 839] = '\xFF';
        users[k + 840] = '\x03';
    }
    return users;
}

// The nine string patches of tgconv.
Bytes expected_strings(Bytes record) {
    record.resize(3647);
    record[3242] = 0;
    put_text(record, 3080, std::string("\x03\x04") + "Scanning @C - @D");
    put_text(record, 3161, "^7[^5 @T ^7]");
    put_text(record, 3485, "**Anonymous**");
    put_text(record, 3566, "[> System under Multitasking environment <]");
    put_text(record, 3323, "Sysop Is In");
    put_text(record, 3363, "Sysop Is Out");
    put_text(record, 3404, "Enter Full Phone Number");
    put_text(record, 3445, "Enter Password");
    return record;
}

// A Telegard installation in C:\BBS whose GFILES directory is C:\BBS\GFILES\.
class TelegardConversion : public ::testing::Test, protected TelegardFiles {
public:
    void SetUp() override {
        fs::create_directory(gfiles);
        fill(random, 3);
        write_all();
    }
    void write_all() { write_installation(drive.home()); }
    ProgramResult run(const std::string &keys) { return run_program(TORVA_TGCONV, {}, keys); }
    void expect_converted(const std::string &modem_name) {
        EXPECT_FALSE(has_entry(drive.home(), "STATUS.DAT"));
        const Bytes stuff = file_bytes(drive.home(), "STUFF.DAT");
        const Bytes expected = expected_system_record(status);
        ASSERT_EQ(stuff.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(byte_at(stuff, i), byte_at(expected, i)) << "STUFF.DAT byte " << i;
        EXPECT_EQ(file_bytes(gfiles, modem_name), expected_modem(modem));
        EXPECT_EQ(file_bytes(gfiles, "EVENTS.DAT"), expected_events(events));
        EXPECT_EQ(file_bytes(gfiles, "USER.LST"), expected_users(users));
        EXPECT_EQ(file_bytes(gfiles, "STRING.DAT"), expected_strings(strings));
        EXPECT_EQ(file_bytes(gfiles, "POLIST.DAT"), expected_protocols(protocols));
        EXPECT_TRUE(work_files(drive.root()).empty());
    }

    TempDrive drive;
    fs::path gfiles = drive.home() / "GFILES";
    RandomBytes random{2505};
};

TEST_F(TelegardConversion, ConvertsEveryFileForNodeOne) {
    const ProgramResult result = run("Y1\n");
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    expect_converted("MODEM1.DAT");
    EXPECT_EQ(file_bytes(gfiles, "MODEM.DAT"), modem); // the old file stays
    EXPECT_NE(result.out.find("Continue(Y/N)? Y\nEnter Node# You Wish To Use\n"
                              "<Note: Will Load Old MODEM.DAT>\n1\nKeeping the files this run "
                              "changes in C:\\BBS\\BACKUP\\TGCONV.001\n"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(result.out.ends_with("Conversion complete.\nThe files as they were before it are "
                                     "kept in C:\\BBS\\BACKUP\\TGCONV.001\n"))
        << result.out;
    const fs::path backup = drive.home() / "BACKUP" / "TGCONV.001";
    for (auto [name, bytes] : {std::pair<const char *, const Bytes *>{"STATUS.DAT", &status},
                               {"EVENTS.DAT", &events},
                               {"USER.LST", &users},
                               {"STRING.DAT", &strings},
                               {"POLIST.DAT", &protocols}})
        EXPECT_EQ(file_bytes(backup, name), *bytes) << name;
    // MODEM.DAT was only read: a link to it in the backup would be the live file.
    EXPECT_FALSE(has_entry(backup, "MODEM.DAT"));
}

TEST_F(TelegardConversion, SkippedStretchesOfTheSystemRecordStayZero) {
    status = Bytes(5666, '\xA5');
    put_text(status, 0, "C:\\BBS\\GFILES\\");
    write_all();
    ASSERT_EQ(run("Y1\n").exit_code, 0);
    const Bytes stuff = file_bytes(drive.home(), "STUFF.DAT");
    ASSERT_EQ(stuff.size(), 6349u);
    for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(byte_at(stuff, i), 0) << i;
    for (std::size_t i : {1776u, 1840u, 1841u, 1847u, 2269u, 2294u})
        EXPECT_EQ(byte_at(stuff, i), 0) << i;
    // A length byte of 0xA5 is cut to each field's capacity.
    EXPECT_EQ(text_at(stuff, 1560, 79), Bytes(79, '\xA5'));
    EXPECT_EQ(byte_at(stuff, 1560), 79);
}

TEST_F(TelegardConversion, NodeAnswers) {
    struct Case {
        const char *keys;
        const char *file;
        int refusals;
    };
    for (const Case &c : {Case{"Y12\n", "MODEM12.DAT", 0}, Case{"Y\n", "MODEM.DAT", 0},
                          Case{"Y\\X\n..\n1:\n*\n1234\n7\n", "MODEM7.DAT", 5}}) {
        SCOPED_TRACE(c.keys);
        fs::remove_all(drive.home());
        fs::create_directories(gfiles);
        fs::current_path(drive.home());
        write_all();
        const ProgramResult result = run(c.keys);
        ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
        expect_converted(c.file);
        std::size_t asked = 0;
        for (auto at = result.out.find("Enter Node#"); at != std::string::npos;
             at = result.out.find("Enter Node#", at + 1))
            ++asked;
        EXPECT_EQ(asked, static_cast<std::size_t>(c.refusals + 1));
        EXPECT_EQ(work_files(drive.root()).size(), 0u);
        EXPECT_EQ(c.refusals > 0, result.out.find("Not a node number: MODEM") != std::string::npos);
        // The node text named no file but the one modem file.
        std::size_t gfiles_entries = 0;
        for ([[maybe_unused]] const auto &entry : fs::directory_iterator(gfiles))
            ++gfiles_entries;
        EXPECT_EQ(gfiles_entries, c.file == std::string("MODEM.DAT") ? 5u : 6u);
        // The backup keeps MODEM.DAT only when the run replaced it.
        const Bytes kept = file_bytes(drive.home() / "BACKUP" / "TGCONV.001", "MODEM.DAT");
        EXPECT_EQ(kept, c.file == std::string("MODEM.DAT") ? modem : Bytes("<missing>"));
    }
}

// Keys from a script: Backspace and Delete edit the node as at the terminal, and CR LF or LF
// is one Enter; the run and its transcript are those of the node 2 typed without a slip.
TEST_F(TelegardConversion, PipedKeysEditTheNodeAsTyped) {
    std::string typed;
    for (const std::string keys : {"Y2\r", "Y1\b2\r", "Y13\177\1772\r\n", "Y\b2\n"}) {
        SCOPED_TRACE(::testing::PrintToString(keys));
        fs::remove_all(drive.home());
        fs::create_directories(gfiles);
        fs::current_path(drive.home());
        write_all();
        const ProgramResult result = run(keys);
        ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
        expect_converted("MODEM2.DAT");
        if (typed.empty()) typed = result.out;
        EXPECT_EQ(result.out, typed);
    }
}

TEST_F(TelegardConversion, InputEndingAtTheNodeQuestionChangesNothing) {
    const Snapshot before = snapshot(drive.root());
    const ProgramResult result = run("Y");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("Enter Node# You Wish To Use"), std::string::npos);
    EXPECT_EQ(snapshot(drive.root()), before);
}

TEST_F(TelegardConversion, ReplacedModemFileIsKept) {
    const Bytes older = random.bytes(252);
    TempDrive::write(gfiles / "MODEM2.DAT", older);
    ASSERT_EQ(run("Y2\n").exit_code, 0);
    EXPECT_EQ(file_bytes(gfiles, "MODEM2.DAT"), expected_modem(modem));
    EXPECT_EQ(file_bytes(drive.home() / "BACKUP" / "TGCONV.001", "MODEM2.DAT"), older);
}

TEST_F(TelegardConversion, EdgeCasesOfTheListsConvert) {
    struct Case {
        const char *what;
        std::size_t event_bytes, users, protocols, string_records, status_bytes;
    };
    for (const Case &c :
         {Case{"empty events, one user, no protocols", 0, 1, 0, 1, 5666},
          Case{"100-byte events, 50 protocols, two string records", 100, 2, 50, 2, 5666},
          Case{"a longer STATUS.DAT keeps its tail", 126, 1, 1, 1, 7000}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(drive.home());
        fs::create_directories(gfiles);
        fs::current_path(drive.home());
        status = random.bytes(c.status_bytes);
        put_text(status, 0, "C:\\BBS\\GFILES\\");
        events = random.bytes(c.event_bytes);
        users = random.bytes(c.users * 893);
        protocols = random.bytes(c.protocols * 768);
        strings = random.bytes(c.string_records * 3647);
        write_all();
        const ProgramResult result = run("Y1\n");
        ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
        expect_converted("MODEM1.DAT");
    }
}

TEST_F(TelegardConversion, RefusalsChangeNothing) {
    struct Refusal {
        const char *what;
        const char *file; // removed, or written with `bytes`
        bool remove;
        std::size_t bytes;
        int code;
        const char *report;
    };
    const Refusal refusals[] = {
        {"missing STATUS.DAT", "STATUS.DAT", true, 0, 2, "C:\\BBS\\STATUS.DAT: file not found"},
        {"short STATUS.DAT", "STATUS.DAT", false, 5665, 100, "C:\\BBS\\STATUS.DAT: read past end"},
        {"missing MODEM.DAT", "GFILES/MODEM.DAT", true, 0, 2, "GFILES\\MODEM.DAT: file not found"},
        {"missing EVENTS.DAT", "GFILES/EVENTS.DAT", true, 0, 2,
         "GFILES\\EVENTS.DAT: file not found"},
        {"STUFF.DAT present", "STUFF.DAT", false, 10, 5, "C:\\BBS\\STUFF.DAT: access denied"},
        {"missing POLIST.DAT", "GFILES/POLIST.DAT", true, 0, 2,
         "GFILES\\POLIST.DAT: file not found"},
        {"51 protocols", "GFILES/POLIST.DAT", false, 51 * 768, 50, "holds 51 protocols"},
        {"empty USER.LST", "GFILES/USER.LST", false, 0, 100, "GFILES\\USER.LST: read past end"},
    };
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        fs::remove_all(drive.home());
        fs::create_directories(gfiles);
        fs::current_path(drive.home());
        write_all();
        if (refusal.remove)
            fs::remove(drive.home() / refusal.file);
        else
            TempDrive::write(drive.home() / refusal.file, random.bytes(refusal.bytes));
        const Snapshot before = snapshot(drive.root());
        const ProgramResult result = run("Y1\n");
        EXPECT_EQ(result.exit_code, refusal.code);
        EXPECT_NE((result.out + result.err).find(refusal.report), std::string::npos)
            << result.out << result.err;
        EXPECT_EQ(result.out.find("Enter Node#"), std::string::npos);
        EXPECT_EQ(snapshot(drive.root()), before) << "a refused run changed a file";
    }
}

// With STUFF.DAT in the rename's way as well, the earlier step's fault is the one reported: a
// missing user file stops the first pass over it, before the rename; an empty one only the
// stamp, after it.
TEST_F(TelegardConversion, TheEarliestStepsFaultIsReported) {
    struct Case {
        bool remove_users;
        int code;
        const char *report;
    };
    for (const Case &c : {Case{true, 2, "GFILES\\USER.LST: file not found"},
                          Case{false, 5, "C:\\BBS\\STUFF.DAT: access denied"}}) {
        SCOPED_TRACE(c.report);
        write_all();
        if (c.remove_users)
            fs::remove(gfiles / "USER.LST");
        else
            TempDrive::write(gfiles / "USER.LST", "");
        TempDrive::write(drive.home() / "STUFF.DAT", random.bytes(10));
        const ProgramResult result = run("Y1\n");
        EXPECT_EQ(result.exit_code, c.code) << result.out << result.err;
        EXPECT_NE(result.err.find(c.report), std::string::npos) << result.err;
    }
}

// What a step would create or replace is checked before the first change as well: each of
// these stops the run with the step's code and leaves every file as it was.
TEST_F(TelegardConversion, ChecksFindWhatTheStepsWouldMeet) {
    const auto read_only = [this](const char *name) {
        fs::permissions(gfiles / name, fs::perms::owner_read | fs::perms::group_read);
    };
    struct Case {
        const char *what;
        std::function<void()> arrange;
        int code;
        const char *report;
    };
    const Case cases[] = {
        {"read-only MODEM1.DAT",
         [&] {
             TempDrive::write(gfiles / "MODEM1.DAT", "old");
             read_only("MODEM1.DAT");
         },
         5, "C:\\BBS\\GFILES\\MODEM1.DAT: access denied"},
        {"MODEM1.DAT a directory", [&] { fs::create_directory(gfiles / "MODEM1.DAT"); }, 5,
         "C:\\BBS\\GFILES\\MODEM1.DAT: access denied"},
        {"EVENTS.TMP a directory", [&] { fs::create_directory(gfiles / "EVENTS.TMP"); }, 5,
         "C:\\BBS\\GFILES\\EVENTS.TMP: access denied"},
        {"STATUS.$$$ a directory", [&] { fs::create_directory(drive.home() / "STATUS.$$$"); }, 5,
         "C:\\BBS\\STATUS.$$$: access denied"},
        {"read-only STRING.DAT", [&] { read_only("STRING.DAT"); }, 5,
         "C:\\BBS\\GFILES\\STRING.DAT: access denied"},
        {"read-only USER.LST", [&] { read_only("USER.LST"); }, 5,
         "C:\\BBS\\GFILES\\USER.LST: access denied"},
        {"read-only POLIST.DAT", [&] { read_only("POLIST.DAT"); }, 5,
         "C:\\BBS\\GFILES\\POLIST.DAT: access denied"},
        {"GFILES path without its backslash",
         [&] {
             put_text(status, 0, "C:\\BBS\\GFILES");
             write_all();
         },
         2, "C:\\BBS\\GFILESMODEM.DAT: file not found"},
        {"GFILES directory missing",
         [&] {
             put_text(status, 0, "C:\\BBS\\NOWHERE\\");
             write_all();
         },
         3, "C:\\BBS\\NOWHERE\\MODEM.DAT: path not found"},
        {"GFILES takes no new file",
         [&] { fs::permissions(gfiles, fs::perms::owner_read | fs::perms::owner_exec); }, 5,
         "C:\\BBS\\GFILES\\EVENTS.TMP: access denied"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (fs::exists(gfiles)) fs::permissions(gfiles, fs::perms::owner_all);
        fs::remove_all(drive.home());
        fs::create_directories(gfiles);
        fs::current_path(drive.home());
        put_text(status, 0, "C:\\BBS\\GFILES\\");
        write_all();
        c.arrange();
        if (::geteuid() == 0 && std::string(c.what) == "GFILES takes no new file") continue;
        const Snapshot before = snapshot(drive.root());
        const ProgramResult result = run("Y1\n");
        EXPECT_EQ(result.exit_code, c.code) << result.out << result.err;
        EXPECT_NE(result.err.find(c.report), std::string::npos) << result.err;
        EXPECT_EQ(snapshot(drive.root()), before) << "a refused run changed a file";
        EXPECT_FALSE(began_changing(result)) << result.out;
        fs::permissions(gfiles, fs::perms::owner_all);
    }
}

} // namespace
} // namespace torva::testing
