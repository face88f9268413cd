// The confirmation dialogue of the four conversion programs, and the answers that end them
// before any file is touched.
#include <gtest/gtest.h>

#include <regex>

#include "convert/installation.h"
#include "convert/telegard.h"

namespace torva::testing {
namespace {

// One conversion program as test parameter: name appears in the test names and in the usage line,
// path is the program to run, and texts is the exact output expected before the warning.
struct Dialogue {
    const char *name;
    const char *path;
    std::string texts; // banner and heading lines
};

// GoogleTest finds this function through the namespace of Dialogue and uses it in failure
// messages. Without it the parameter would be shown as raw bytes.
void PrintTo(const Dialogue &dialogue, std::ostream *out) {
    *out << dialogue.name;
}

// All four programs must print this text exactly. It ends without a newline because the accepted
// key is echoed on the same line, as in "Continue(Y/N)? N".
const std::string warning = "\n"
                            "Make Sure Your In Your Current BBS Directory\n"
                            "And That You Have Backed Up All Files Incase\n"
                            "Some Problems Arise, And That You Have Touched\n"
                            "None Of Your Telegard Files\n"
                            "\n"
                            "Continue(Y/N)? ";

// Each texts ends with a newline and the warning starts with one, which gives the empty line
// between them when the two are joined.
const Dialogue dialogues[] = {
    {"tgconv", TORVA_TGCONV,
     "TORVA Conversion For Torva BBS Ver 1.2\nWill Convert From:\nTelegard BBS Ver 2.5i\n"
     "Telegard BBS Ver 2.5k\n"},
    {"conv10to12", TORVA_CONV10TO12,
     "TORVA Conversion For Torva BBS Ver 1.2\nWill Convert From:\nTorva BBS Ver 1\n"},
    {"conv11to12", TORVA_CONV11TO12,
     "TORVA Conversion For Torva BBS Ver 1.2\nWill Convert: STRING.DAT\n"
     "              POLIST.DAT\n              STATUS.DAT\n              USER.LST\nFrom:\n"
     "Torva BBS Ver 1.1\n"},
    {"conv12to13", TORVA_CONV12TO13,
     "TORVA Conversion For Torva BBS Ver 1.3\nWill Convert: Temp Directory\n"
     "              USER.LST\nFrom:\nTorva BBS Ver 1.2\n"},
};

class ConfirmConversion : public ::testing::TestWithParam<Dialogue> {};

// In an empty home every step would fail at its first file: an exit code of 0 shows that none
// was opened.
TEST_P(ConfirmConversion, NoAfterOtherKeysEndsBeforeAnyFile) {
    TempDrive drive;
    const ProgramResult result = run_program(GetParam().path, {}, "qxN");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The comparison covers the whole output, so it also shows that "q" and "x" were neither
    // echoed nor answered by a repeated question.
    EXPECT_EQ(result.out, GetParam().texts + warning + "N\nNothing has been changed.\n");
    // Not even a backup folder may appear when the answer is no.
    EXPECT_TRUE(snapshot(drive.home()).empty());
}

TEST_P(ConfirmConversion, ExtendedKeyIsNoAnswer) {
    // Shift+F6 arrives as 0 then 89, the code of "Y": neither byte may start the steps.
    TempDrive drive;
    // The length 2 keeps the zero byte. Built from the plain literal, the string would be empty
    // and only "n" would be sent.
    const ProgramResult result = run_program(GetParam().path, {}, std::string("\0Y", 2) + "n");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, GetParam().texts + warning + "N\nNothing has been changed.\n");
}

TEST_P(ConfirmConversion, LowerCaseYesStartsTheSteps) {
    TempDrive drive;
    const ProgramResult result = run_program(GetParam().path, {}, "y");
    // The two characters added are "Y" and the newline: the key is echoed as a capital although
    // "y" was typed. What the steps print after that is left open.
    EXPECT_EQ(result.out.substr(0, GetParam().texts.size() + warning.size() + 2),
              GetParam().texts + warning + "Y\n");
    EXPECT_EQ(result.exit_code, 2) << "the first step finds no system file";
}

TEST_P(ConfirmConversion, InputEndingWithoutAnAnswerChangesNothing) {
    TempDrive drive;
    // Gives the programs a file they could touch, so that the unchanged snapshot means more than
    // it would in an empty home.
    TempDrive::write(drive.home() / "STATUS.DAT", Bytes(6349, 's'));
    const Snapshot before = snapshot(drive.root());
    const ProgramResult result = run_program(GetParam().path, {}, "q");
    // Input that ends is told apart from a refusal, which gives 0.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(snapshot(drive.root()), before);
}

// The help fits the 80-column console the programs are used on.
TEST_P(ConfirmConversion, HelpFitsTheConsole) {
    const ProgramResult result = run_program(GetParam().path, {"--help"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(
        result.out.rfind(std::string("Usage: ") + GetParam().name +
                             " [--undo] [--dry-run] [--transcript FILE]\n",
                         0),
        0u)
        << result.out;
    // Each entry is a regular expression: " +" accepts any number of spaces between option and
    // description, so the column may move. The prefix holds the option to a line start with two
    // spaces.
    for (const char *option : {"--undo +puts the installation back", "--dry-run +makes the checks",
                               "--transcript FILE +writes a plain-text transcript"})
        EXPECT_TRUE(std::regex_search(result.out, std::regex(std::string("\n  ") + option)))
            << option << "\n"
            << result.out;
    std::size_t start = 0;
    for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos;
         start = end + 1)
        EXPECT_LE(end - start, 79u) << result.out.substr(start, end - start);
    EXPECT_NE(result.out.find("Exit codes:"), std::string::npos);
}

// The generator puts the program's name into the test name in place of an index. GoogleTest allows
// only letters, digits and underscores there and needs each name to be unique.
INSTANTIATE_TEST_SUITE_P(Programs, ConfirmConversion, ::testing::ValuesIn(dialogues),
                         [](const auto &program) { return std::string(program.param.name); });

TEST(valid_node_text, NamesAFileInsideGfiles) {
    struct Case {
        const char *text;
        bool valid;
    };
    // The empty text is valid, and so are up to three letters, digits or underscores. Only "1234"
    // is refused for its length; the other refused texts have three characters or fewer and fail
    // because of a separator, colon, dot, wildcard, blank, tab or quote.
    for (const Case &c :
         {Case{"", true}, Case{"1", true}, Case{"12", true}, Case{"999", true}, Case{"A_b", true},
          Case{"1234", false}, Case{"1\\", false}, Case{"/1", false}, Case{"C:", false},
          Case{"..", false}, Case{"1.X", false}, Case{"*", false}, Case{"?", false},
          Case{" 1", false}, Case{"1\t", false}, Case{"\"", false}}) {
        EXPECT_EQ(convert::valid_node_text(c.text), c.valid) << '"' << c.text << '"';
    }
}

} // namespace
} // namespace torva::testing
