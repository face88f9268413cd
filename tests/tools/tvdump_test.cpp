// tvdump end to end on the files of a real TVSETUP installation: every field of every file by
// name, the text form, secrets, selections, damaged files, and --diff after a real conv12to13.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_drive.h"
#include "tools/tvdump_tables.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string &haystack, const std::string &needle) {
    return haystack.find(needle) != std::string::npos;
}

// Each call starts the built program anew, so a test sees only its exit code and what it wrote to
// the two output streams. Nothing carries over from one call to the next except files on the
// drive.
ProgramResult tvdump(const std::vector<std::string> &arguments) {
    return run_program(TORVA_TVDUMP, arguments);
}

// A BBS home C:\BBS with every data file of a new installation, made by the real TVSETUP.
class NewInstallation : public ::testing::Test {
protected:
    void SetUp() override {
        // system_config and voting_topic name their nested records without describing them, so
        // these layouts have to be registered before any comparison with the tables.
        register_nested_tables();
        // The whole input for TVSETUP is prepared beforehand: a 1 and then nine carriage returns.
        // A change in the questions it asks may need a change here.
        std::string keys = "1";
        for (int i = 0; i < 9; ++i)
            keys += "\r";
        const ProgramResult setup = run_program(TORVA_TVSETUP, {}, keys);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // half-made installation.
        ASSERT_EQ(setup.exit_code, 0) << setup.out;
        ASSERT_TRUE(fs::exists(gfiles / "USER.LST"));
    }
    // Reads a file's bytes as they are on the disk, without tvdump, to have something independent
    // to check its output against.
    std::string file(const std::string &relative) const {
        return TempDrive::read(drive.home() / relative);
    }

    // Must stay above gfiles, whose initialiser calls drive.home(): members are built in the order
    // of their declaration. GoogleTest makes a new fixture object for each test, so the files one
    // test damages are not seen by the next.
    TempDrive drive;
    fs::path gfiles = drive.home() / "GFILES";
};

TEST_F(NewInstallation, JsonListsEveryFieldOfEveryFileWithTheValueWritten) {
    // The record size is stated apart from the table, as a second check on where its last row
    // ends. The table is only referred to, which is sound because the tables live as long as the
    // program.
    struct Expected {
        std::string name;
        std::size_t record_size;
        const Table &table;
    };
    const Expected files[] = {
        {"STUFF.DAT", 6349, system_config},           {"GFILES/MODEM1.DAT", 252, modem_config},
        {"GFILES/FIDONET.DAT", 652, fidonet_config},  {"GFILES/USER.LST", 893, user_record},
        {"GFILES/NAMES.LST", 39, name_index_entry},   {"GFILES/STRING.DAT", 3647, string_table},
        {"GFILES/BOARDS.DAT", 256, board_record},     {"GFILES/UPLOADS.DAT", 237, file_area_record},
        {"GFILES/SYSOP.DIR", 146, file_dir_entry},    {"GFILES/MISC.DIR", 146, file_dir_entry},
        {"GFILES/EVENTS.DAT", 64, event_record},      {"GFILES/ZLOG.DAT", 45, zlog_entry},
        {"GFILES/LASTON.DAT", 72, last_caller_entry}, {"GFILES/GFILES.DAT", 118, gfiles_entry},
        {"GFILES/VERBOSE.DAT", 204, verbose_record},  {"GFILES/VOTING.DAT", 512, voting_topic},
        {"GFILES/SHORTMSG.DAT", 163, short_message},  {"GFILES/MACRO.LST", 964, macro_record},
    };
    // Without --show-secrets the password fields would come out masked and could not match the
    // bytes in the files.
    std::vector<std::string> arguments = {"--json", "--show-secrets"};
    for (const Expected &f : files)
        arguments.push_back(f.name);
    const ProgramResult result = tvdump(arguments);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // One run dumps all the files, so its lines are sorted by the name they carry, which has to be
    // spelled as it was passed. The lines of a file keep their order, so an index into its list is
    // also the record number.
    std::map<std::string, std::vector<Json>> by_file;
    for (Json &line : json_lines(result.out))
        by_file[line["file"].text].push_back(std::move(line));
    for (const Expected &f : files) {
        SCOPED_TRACE(f.name);
        expect_records(by_file[f.name], file(f.name), f.record_size, f.table);
    }

    // The values the writers put there, by name.
    const Json &system = by_file["STUFF.DAT"][0]["fields"];
    EXPECT_EQ(system["gfiles_path"], Json::of_text("C:\\BBS\\GFILES\\"));
    EXPECT_EQ(system["bbs_name"], Json::of_text("Torva BBS"));
    EXPECT_EQ(system["sysop_password"], Json::of_text("KVORN"));
    // Sets are listed by their members, not as a number. 5 lies in the first of the three bytes
    // and 8 in the second, so the pair also checks the step from one byte to the next.
    EXPECT_EQ(system["option_set_1"], Json::array({Json::of(5), Json::of(8)}));
    EXPECT_EQ(system["archivers"].items[0]["extension"], Json::of_text("ZIP"));
    const Json &sysop = by_file["GFILES/USER.LST"][1]["fields"];
    EXPECT_EQ(sysop["user_name"], Json::of_text("SYSOP"));
    EXPECT_EQ(sysop["word_value_4"], Json::of(600));
    // The second group of ten colours, its ninth entry; the indexes would be the other way round
    // if Attr*10*2 were read from the left.
    EXPECT_EQ(sysop["colors"].items[1].items[8], Json::of(0x8C));
    EXPECT_EQ(by_file["GFILES/EVENTS.DAT"][0]["fields"]["event_time"], Json::of(240));
    EXPECT_EQ(by_file["GFILES/EVENTS.DAT"][1]["fields"]["event_file"], Json::of_text("night.bat"));
    // Both the sign of a 16-bit number and the presence of a tenth record are checked here.
    EXPECT_EQ(by_file["GFILES/LASTON.DAT"][9]["fields"]["caller_number"], Json::of(-1));
    EXPECT_EQ(by_file["GFILES/VOTING.DAT"][19]["fields"]["choices"].items[9]["choice_text"],
              Json::of_text("Selection 9"));
    // The escape \x05 ends at the > because that is no hex digit. A text beginning with a digit or
    // a letter from A to F would be drawn into the escape.
    EXPECT_EQ(by_file["GFILES/STRING.DAT"][0]["fields"]["shell_return_text"],
              Json::of_text("\x03\x05>> Thank you for waiting"));
}

TEST_F(NewInstallation, TextShowsFieldsByOffsetAndNameWithRunsFolded) {
    const ProgramResult result = tvdump({"STUFF.DAT", "GFILES/USER.LST", "GFILES/STRING.DAT"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string &out = result.out;
    // Equal neighbours are folded into one line under the offset of the first:
    // access_conditions[6]..[7] stands at 1865 + 6 * 21 = 1991. Lines that end in a newline here
    // are checked to their end, so a stray mark or an extra value after them fails too.
    for (const std::string line : {
             "STUFF.DAT: SystemConfig, 6349-byte records, 1 record",
             "     0  reserved_area                      all zero (920 bytes)\n",
             "  1000  gfiles_path                        \"C:\\BBS\\GFILES\\\"\n",
             "  1991  access_conditions[6]..[7]          \"s11\"\n",
             "  2295  archivers[0].enabled               1\n",
             "  3664  option_set_1                       {5, 8}\n",
             "GFILES/USER.LST: UserRecord, 893-byte records, 2 records",
             "record 1\n",
             "   376  option_flags              {11, 13..16, 18, 20..23}\n",
             "   780  colors[0]                 [0] 15, [1]..[2] 7, [3]..[5] 15, [6] 112, [7] 7, "
             "[8] 143, [9] 7\n",
             "  1379  shell_return_text         \"\\x03\\x05>> Thank you for waiting\"\n",
         })
        EXPECT_TRUE(contains(out, line)) << line << "\nnot in\n" << out.substr(0, 3000);

    // The values of a record start in one column, however long its longest name
    // ("archivers[5]..[7].extract_command").
    std::size_t column = 0;
    // Only the part for STUFF.DAT is measured, since the user records have shorter names and start
    // their values in another column.
    std::istringstream lines(out.substr(0, out.find("GFILES/USER.LST")));
    for (std::string line; std::getline(lines, line);) {
        // The offset is right-aligned in the first six characters, so its last digit is at index
        // 5, with two spaces after it. The length is tested first because the other two checks
        // look at fixed positions; headings and blank lines drop out here.
        const bool field_line = line.size() > 8 && std::isdigit(static_cast<unsigned char>(line[5])) &&
                                line.compare(6, 2, "  ") == 0;
        if (!field_line) continue;
        // Names hold no spaces, so the first one from index 8 on ends the name. For the longest, 8
        // + 33 characters and two spaces put the value at index 43.
        const std::size_t name_end = line.find(' ', 8);
        const std::size_t value = line.find_first_not_of(' ', name_end);
        // The first field line sets the column for the rest. Zero can mean "not yet set", as a
        // value can't start before index 8.
        if (column == 0) column = value;
        EXPECT_EQ(value, column) << line;
    }
    EXPECT_TRUE(contains(out, "  3037  archivers[5]..[7].extract_command  \"\"\n"));
}

TEST_F(NewInstallation, PasswordsAreMaskedUnlessAsked) {
    // The raw forms matter as much as the plain ones, since a masked text would be of no use
    // beside its own bytes in hex.
    for (const std::vector<std::string> &options :
         {std::vector<std::string>{}, {"--json"}, {"--raw"}, {"--json", "--raw"}}) {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"STUFF.DAT", "GFILES/USER.LST"});
        const ProgramResult result = tvdump(arguments);
        ASSERT_EQ(result.exit_code, 0) << result.err;
        // The system password is looked for as text and as hex, joined as JSON prints bytes and
        // spaced as the text form does.
        for (const std::string secret : {"KVORN", "BRAMBLE", "4b564f524e", "4b 56 4f 52 4e"})
            EXPECT_FALSE(contains(result.out, secret))
                << secret << " shown with " << options.size();
        // Shows that the fields are still listed, masked, and were not simply left out.
        EXPECT_TRUE(contains(result.out, "********"));
    }
    // An empty password is shown as empty, so the mask also tells that one is set. at(0) throws if
    // nothing was printed, which GoogleTest reports as a failure.
    const std::vector<Json> lines = json_lines(tvdump({"--json", "STUFF.DAT"}).out);
    EXPECT_EQ(lines.at(0)["fields"]["sysop_password"], Json::of_text("********"));
    EXPECT_EQ(lines.at(0)["fields"]["newuser_password"], Json::of_text("")); // none set
    const ProgramResult shown = tvdump({"--show-secrets", "STUFF.DAT", "GFILES/USER.LST"});
    EXPECT_TRUE(contains(shown.out, "\"KVORN\"") && contains(shown.out, "\"BRAMBLE\""));
}

TEST_F(NewInstallation, RecordsAndFieldsSelectAndRawAddsTheBytes) {
    const std::string users = file("GFILES/USER.LST");
    // The path is a DOS one in another case than the file's, and the two fields are asked for in
    // the reverse of their order in the record.
    const ProgramResult result =
        tvdump({"--json", "--raw", "--show-secrets", "--records", "1-1", "--field",
                "password,user_name", "C:\\BBS\\GFILES\\user.lst"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::vector<Json> lines = json_lines(result.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["record"], Json::of(1));
    // Fields come out in record order, whatever order --field gave them in.
    EXPECT_EQ(lines[0]["fields"].names(), (std::vector<std::string>{"user_name", "password"}));
    // The raw value is the whole field of record 1: the length byte and all 36 characters,
    // including those beyond the name's length.
    EXPECT_EQ(lines[0]["raw"]["user_name"], Json::of_text(hex_of(users.substr(893 + 37, 37))));

    EXPECT_EQ(json_lines(tvdump({"--json", "--record", "1", "GFILES/EVENTS.DAT"}).out).size(), 1u);
    // 240 is 0x00F0, stored low byte first, hence f0 00.
    const ProgramResult text = tvdump({"--raw", "--field", "event_time", "gfiles/events.dat"});
    EXPECT_TRUE(contains(text.out, "    56  event_time                240\n"
                                   "                                  bytes f0 00\n"))
        << text.out;

    // An unknown field name gives exit code 2, not the 64 that badly formed arguments give.
    const ProgramResult unknown = tvdump({"--field", "no_such_field", "GFILES/USER.LST"});
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_TRUE(contains(unknown.err, "UserRecord has no field 'no_such_field'")) << unknown.err;
}

TEST_F(NewInstallation, DamagedFilesAreShownWithTheirMarks) {
    std::string users = file("GFILES/USER.LST");
    users[893 + 37] = static_cast<char>(200); // user_name of record 1: 200 of 36 characters
    // Eleven bytes are too few for a third record and must be reported as a remainder.
    users += std::string(11, '\x5a');
    // The damaged copy goes beside GFILES, not into it, so the good file is still there for the
    // comparison below.
    TempDrive::write(drive.home() / "USER.LST", users);
    // The layout is chosen by file name, so the shortened file keeps its name and gets a folder of
    // its own.
    fs::create_directories(drive.home() / "SHORT");
    TempDrive::write(drive.home() / "SHORT" / "STUFF.DAT", file("STUFF.DAT").substr(0, 6000));

    const std::vector<Json> lines = json_lines(tvdump({"--json", "USER.LST"}).out);
    // Two whole records and one line for the eleven bytes left over.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(lines[0].has("marks"));
    // The impossible length is cut to the capacity: the text is the 36 characters after the length
    // byte, and nothing of the next field.
    EXPECT_EQ(lines[1]["fields"]["user_name"].text, users.substr(893 + 38, 36));
    EXPECT_EQ(lines[1]["marks"]["user_name"], Json::of_text("length 200 above capacity 36"));
    EXPECT_EQ(lines[2]["trailing_bytes"], Json::of(11));
    EXPECT_EQ(lines[2]["bytes"], Json::of_text(hex_of(std::string(11, '\x5a'))));
    // Selecting a record before the end leaves out the remainder; the range 2-9 below includes it,
    // as it stands where record 2 would begin.
    EXPECT_EQ(json_lines(tvdump({"--json", "--record", "0", "USER.LST"}).out).size(), 1u);
    const std::vector<Json> tail =
        json_lines(tvdump({"--json", "--records", "2-9", "USER.LST"}).out);
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_EQ(tail[0]["trailing_bytes"], Json::of(11));
    const ProgramResult text = tvdump({"USER.LST"});
    EXPECT_TRUE(contains(text.out, "!length 200 above capacity 36")) << text.out;
    // Two records of 893 bytes put the remainder at offset 1786.
    EXPECT_TRUE(contains(text.out, "trailing 11 bytes at offset 1786, not a whole 893-byte "
                                   "record: 5a 5a"));

    const ProgramResult diff = tvdump({"--diff", "GFILES/USER.LST", "USER.LST"});
    EXPECT_EQ(diff.exit_code, 1);
    // With the length at 200 the name runs on into the zero byte after its five letters, so the
    // new value shows more than the old one.
    EXPECT_TRUE(contains(diff.out, "record 1  user_name: \"SYSOP\" \u2192 \"SYSOP\\x00"));
    EXPECT_TRUE(contains(diff.out, "\"  !length 200 above capacity 36\n"
                                   "trailing bytes: none \u2192 5a 5a 5a"))
        << diff.out;

    // A STUFF.DAT of the wrong size is still dumped, with exit code 0. As it holds no whole
    // record, all 6000 bytes count as the remainder.
    const ProgramResult short_file = tvdump({"SHORT/STUFF.DAT"});
    EXPECT_EQ(short_file.exit_code, 0) << short_file.err;
    EXPECT_TRUE(contains(short_file.out, "wrong size: 6000 bytes; a SystemConfig file is exactly "
                                         "6349 bytes"))
        << short_file.out;
    EXPECT_TRUE(contains(short_file.out, "trailing 6000 bytes at offset 0"));

    // Two records of 64 bytes leave 2 of the 130 bytes and two of 63 leave 4, so neither layout
    // fits and tvdump refuses to choose.
    TempDrive::write(drive.home() / "EVENTS.DAT", std::string(130, '\0'));
    const ProgramResult no_fit = tvdump({"EVENTS.DAT"});
    EXPECT_EQ(no_fit.exit_code, 2);
    EXPECT_TRUE(contains(no_fit.err, "EVENTS.DAT: 130 bytes fit no layout of this name; tried "
                                     "EventRecord (64-byte records), TelegardEvent (63-byte "
                                     "records)"))
        << no_fit.err;
    TempDrive::write(drive.home() / "NOTES.TXT", "hello");
    EXPECT_EQ(tvdump({"NOTES.TXT"}).exit_code, 2);
    // With the type given, the name no longer matters, and even five bytes, far short of a
    // 163-byte record, are accepted.
    EXPECT_EQ(tvdump({"--type", "ShortMessage", "NOTES.TXT"}).exit_code, 0);
    EXPECT_EQ(tvdump({"NO_SUCH.DAT"}).exit_code, 2);
}

// A release 1.2 user file whose records hold distinct names and numbers, converted by the real
// conv12to13: the backup against the result differs in exactly the two names and five numbers
// of every record.
TEST_F(NewInstallation, DiffOfAConversionBackupListsExactlyWhatItMoved) {
    // Record 0 serves as the pattern, so the fields not set below hold what TVSETUP wrote.
    const std::string sysop = file("GFILES/USER.LST").substr(0, 893);
    std::string users;
    for (int k = 0; k < 3; ++k) {
        std::string record = sysop;
        const std::string real = "REAL NAME " + std::to_string(k);
        const std::string logon = "LOGON" + std::to_string(k);
        // The length byte goes in front of the text, and as many bytes are taken out as are put
        // in, so the record stays at 893 bytes and later offsets hold.
        record.replace(0, 1 + real.size(), static_cast<char>(real.size()) + real);
        record.replace(37, 1 + logon.size(), static_cast<char>(logon.size()) + logon);
        for (const auto &[offset, value] : std::vector<std::pair<std::size_t, int>>{
                 {737, 1000 + k}, {743, 2000 + k}, {749, -3000 - k}}) {
            // Low byte first. The cast to unsigned makes the shifts plain bit moves for negative
            // values too: -3000 becomes 48 f4 ff ff.
            for (int b = 0; b < 4; ++b)
                record[offset + b] = static_cast<char>((static_cast<unsigned>(value) >> (8 * b)));
        }
        // Only the low bytes of the two 16-bit numbers are set. The values expected below need the
        // high bytes from the pattern to be zero.
        record[755] = static_cast<char>(10 + k);
        record[757] = static_cast<char>(20 + k);
        users += record;
    }
    TempDrive::write(gfiles / "USER.LST", users);
    // The length of 2 is needed, since a string built from the literal alone would stop before the
    // zero byte.
    TempDrive::write(gfiles / "NODES.DAT", std::string("1\0", 2));
    const ProgramResult conversion = run_program(TORVA_CONV12TO13, {}, "Y");
    ASSERT_EQ(conversion.exit_code, 0) << conversion.out;

    const ProgramResult diff = tvdump({"--diff", "BACKUP\\CONV1213.001", "GFILES"});
    EXPECT_EQ(diff.exit_code, 1) << diff.err;
    std::string expected;
    // The two names change places, as do the two 16-bit numbers, while the three long values move
    // round by one: for k = 1, 1001, 2001 and -3001 become -3001, 1001 and 2001. Lines must be in
    // the order of the fields in the record.
    for (int k = 0; k < 3; ++k) {
        const std::string n = std::to_string(k), r = "USER.LST record " + n + "  ";
        expected += r + "real_name: \"REAL NAME " + n + "\" \u2192 \"LOGON" + n + "\"\n";
        expected += r + "user_name: \"LOGON" + n + "\" \u2192 \"REAL NAME " + n + "\"\n";
        expected += r + "long_value_1: " + std::to_string(1000 + k) + " \u2192 " +
                    std::to_string(-3000 - k) + "\n";
        expected += r + "long_value_2: " + std::to_string(2000 + k) + " \u2192 " +
                    std::to_string(1000 + k) + "\n";
        expected += r + "long_value_3: " + std::to_string(-3000 - k) + " \u2192 " +
                    std::to_string(2000 + k) + "\n";
        expected += r + "word_value_1: " + std::to_string(10 + k) + " \u2192 " +
                    std::to_string(20 + k) + "\n";
        expected += r + "word_value_2: " + std::to_string(20 + k) + " \u2192 " +
                    std::to_string(10 + k) + "\n";
    }
    // The whole output is compared, so a change in any other field, or in another file of the
    // backup, fails the test.
    EXPECT_EQ(diff.out, expected);

    // A file set against a folder is compared with the file of the same name inside it.
    const std::vector<Json> changes =
        json_lines(tvdump({"--json", "--diff", "BACKUP\\CONV1213.001\\USER.LST", "GFILES"}).out);
    // Seven changed fields in each of three records; index 2 is the third change of record 0.
    ASSERT_EQ(changes.size(), 21u);
    EXPECT_EQ(changes[2]["file"], Json::of_text("USER.LST"));
    EXPECT_EQ(changes[2]["field"], Json::of_text("long_value_1"));
    EXPECT_EQ(changes[2]["old"], Json::of(1000));
    EXPECT_EQ(changes[2]["new"], Json::of(-3000));

    // Two spellings of the path to one file: no differences means no output and exit code 0.
    const ProgramResult same = tvdump({"--diff", "GFILES/USER.LST", "C:\\BBS\\GFILES\\user.lst"});
    EXPECT_EQ(same.exit_code, 0);
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(tvdump({"--diff", "GFILES/USER.LST", "GFILES/NO_SUCH.LST"}).exit_code, 2);
}

TEST(tvdump, DiffAcrossTwoLayoutsComparesFieldsOfTheSameName) {
    TempDrive drive;
    std::string old_events, new_events;
    for (int k = 0; k < 2; ++k) {
        // Two records make 126 bytes in the old file and 128 in the new. 64 does not divide the
        // first nor 63 the second, so the sizes tell the two layouts apart.
        std::string record(63, '\0');
        // The low byte of event_time, at the same place in both layouts. It gets no line in the
        // output because it is equal on both sides.
        record[56] = static_cast<char>(240 + k);
        old_events += record;
        new_events += record + "1";
    }
    fs::create_directories(drive.home() / "OLD");
    TempDrive::write(drive.home() / "OLD" / "EVENTS.DAT", old_events);
    TempDrive::write(drive.home() / "EVENTS.DAT", new_events);
    const ProgramResult diff = tvdump({"--diff", "OLD", "EVENTS.DAT"});
    EXPECT_EQ(diff.exit_code, 1);
    // Only the added last byte differs, and the old layout has no field for it, which is shown as
    // (none) rather than as an empty value.
    EXPECT_EQ(diff.out, "layout: TelegardEvent \u2192 EventRecord\n"
                        "record 0  event_char: (none) \u2192 \"1\"\n"
                        "record 1  event_char: (none) \u2192 \"1\"\n");
}

// Two folders: their files of the same name compared, changed bytes of a stretch shown run by
// run, and a file the old folder has and the new one lacks listed.
TEST(tvdump, DiffOfTwoFoldersByFileAndByteRun) {
    TempDrive drive;
    fs::create_directories(drive.home() / "OLD");
    fs::create_directories(drive.home() / "NEW");
    std::string entry(146, '\0');
    TempDrive::write(drive.home() / "OLD" / "SYSOP.DIR", entry);
    TempDrive::write(drive.home() / "OLD" / "GONE.DIR", entry);
    // Bytes 3 and 4 touch and must be shown as one run; byte 10 stands alone and gets a line to
    // itself.
    entry[3] = 1;
    entry[4] = 2;
    entry[10] = 9;
    entry[79] = 5; // entry_count
    // The lower-case name must still be matched with SYSOP.DIR, and the second entry, which the
    // old file lacks, must be reported as an added record.
    TempDrive::write(drive.home() / "NEW" / "sysop.dir", entry + std::string(146, '\0'));
    // A file that only the new folder has gets no line in the expected output.
    TempDrive::write(drive.home() / "NEW" / "EXTRA.DIR", entry);
    const ProgramResult diff = tvdump({"--diff", "OLD", "NEW"});
    EXPECT_EQ(diff.exit_code, 1);
    EXPECT_EQ(diff.out, "GONE.DIR not in NEW\n"
                        "SYSOP.DIR record 0  reserved_0[3]..[4]: 00 00 \u2192 01 02\n"
                        "SYSOP.DIR record 0  reserved_0[10]: 00 \u2192 09\n"
                        "SYSOP.DIR record 0  entry_count: 0 \u2192 5\n"
                        "SYSOP.DIR record 1  added\n");
    // Folders are taken only with --diff; dumping one is an error.
    const ProgramResult folder = tvdump({"OLD"});
    EXPECT_EQ(folder.exit_code, 2);
    EXPECT_TRUE(contains(folder.err, "OLD is a directory")) << folder.err;
}

// The peak memory of a dump of the file, its output thrown away. The sanitizer's quarantine of
// freed blocks is turned off, so that the figure is the program's own.
long peak_kilobytes_of_dump(const fs::path &file) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child leaves by _exit on each error, which skips the exit handlers and buffers it
        // shares in copy with the test process. Both codes are non-zero and end as -1 in the
        // parent.
        if (std::freopen("/dev/null", "wb", stdout) == nullptr) ::_exit(126);
        ::setenv("ASAN_OPTIONS", "quarantine_size_mb=0:thread_local_quarantine_size_kb=0", 1);
        ::execl(TORVA_TVDUMP, TORVA_TVDUMP, "--json", file.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 gives the figures of this one child, where a total over all children would mix in
    // earlier runs. Linux counts ru_maxrss in kilobytes.
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// Both files fill tvdump's read and write blocks; the larger one may not need more memory
// than the smaller, as it would if the file or its output were held.
TEST(tvdump, MemoryStaysFlatWhateverTheFileSize) {
    TempDrive drive;
    std::string users(893 * 3000, '\0'); // 2.7 MB; its JSON, 12 MB
    // The pattern repeats after 251 bytes, which does not divide 893, so neighbouring records
    // differ and can't be folded or handled as one.
    for (std::size_t i = 0; i < users.size(); ++i)
        users[i] = static_cast<char>(i * 7919 % 251);
    fs::create_directories(drive.home() / "BIG");
    fs::create_directories(drive.home() / "SMALLER");
    TempDrive::write(drive.home() / "BIG" / "USER.LST", users);
    // The first 1000 of the same records, so the two runs differ in length only.
    TempDrive::write(drive.home() / "SMALLER" / "USER.LST", users.substr(0, 893 * 1000));
    const long smaller = peak_kilobytes_of_dump(drive.home() / "SMALLER" / "USER.LST");
    const long big = peak_kilobytes_of_dump(drive.home() / "BIG" / "USER.LST");
    ASSERT_GT(smaller, 0);
    // The larger file has 2000 * 893 bytes more, about 1744 KB, so a program that held its input
    // would go over the 1024 KB allowed.
    EXPECT_LT(big - smaller, 1024) << smaller << " KB for 1000 records, " << big << " for 3000";
}

TEST(tvdump, HelpVersionLayoutsAndRefusedArguments) {
    const ProgramResult help = tvdump({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    // The space after --record keeps it from being found in --records, so both options have to be
    // described.
    for (const std::string option :
         {"--type", "--layouts", "--json", "--record ", "--records", "--field", "--raw",
          "--show-secrets", "--diff", "Exit codes:", "TORVA_DRIVE_C"})
        EXPECT_TRUE(contains(help.out, option)) << option;
    // rfind from position 0 finds the text only at the very start of the output.
    EXPECT_EQ(tvdump({"--version"}).out.rfind("torva-tools 1.", 0), 0u);

    const ProgramResult layouts = tvdump({"--layouts"});
    EXPECT_EQ(layouts.exit_code, 0);
    EXPECT_TRUE(contains(layouts.out, "TelegardStatus  5666 bytes, one record in STATUS.DAT"));
    // The size is eight entries of 137 bytes. This layout has the archivers at 1368, not at 2295
    // as in system_config.
    EXPECT_TRUE(
        contains(layouts.out, "    1368   1096  array [8] of ArchiverEntry    archivers\n"));
    EXPECT_TRUE(contains(layouts.out, "      74     21  Str[20]                       password  "
                                      "(secret)"));

    // In turn: no arguments, an unknown option, a record that is no number, a range running
    // backwards, an unknown type and a comparison with one side. A missing file gives 2, so 64
    // shows that the arguments themselves were refused.
    for (const std::vector<std::string> &arguments :
         std::vector<std::vector<std::string>>{{},
                                               {"--bogus", "X"},
                                               {"--record", "x", "X"},
                                               {"--records", "5-2", "X"},
                                               {"--type", "Nope", "X"},
                                               {"--diff", "ONE"}})
        EXPECT_EQ(tvdump(arguments).exit_code, 64) << arguments.size();
}

} // namespace
} // namespace torva::testing
