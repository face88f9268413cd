// TVSETUP on terminals of other kinds than the colour UTF-8 one, in a tmux pane through a
// terminal of its own that keeps every byte sent: a Latin-1 terminal, terminals that cannot
// place the cursor, terminals without colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>

#include "setup_test_support.h"
#include "support/tmux_pane.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// TVSETUP in a pane with `environment` (assignments for env) before it; its bytes go to the log.
struct PaneRun {
    TempDrive drive;
    fs::path log = drive.root() / "sent";
    TmuxPane pane;

    PaneRun(const std::string &environment, bool latin1_terminal = false)
        : pane("cd '" + drive.home().string() + "' && env " + environment + " TORVA_DRIVE_C='" +
               drive.root().string() + "' '" TORVA_PTY_RELAY "' " +
               (latin1_terminal ? "--latin1 '" : "'") + log.string() +
               "' '" TORVA_TVSETUP "'; echo EXIT=$?; sleep 30") {}

    std::string sent() const { return TempDrive::read(log); }

    // Through the menu to the first of the nine paths (a home without an installation asks
    // nothing before them).
    std::vector<PaneRow> to_first_path() {
        pane.wait_for("Choice:");
        pane.keys("1");
        return pane.wait_for("GFILES pathname: C:\\BBS\\GFILES\\");
    }

    // Each path from the `from`th (0: GFILES) kept as it is, to the end of the installation.
    std::vector<PaneRow> through_paths(std::size_t from) {
        static const char *const following[] = {
            "MSGS pathname:", "MENUS pathname:", "TFILES pathname:", "AFILES pathname:",
            "TRAP pathname:", "TEMP pathname:",  "SWAP pathname:",   "Stuff pathname:"};
        for (std::size_t i = from; i < std::size(following); ++i) {
            pane.keys("Enter");
            pane.wait_for(following[i]);
        }
        pane.keys("Enter");
        pane.wait_for("EXIT=0");
        return pane.wait_for("Thanks for trying Torva!");
    }
};

// A locale of that charset made in a folder of its own, as LOCPATH finds it; empty when the host
// cannot make one (Debian: the locales package).
std::string latin1_locale_path() {
    static const std::string path = [] {
        char pattern[] = "/tmp/torva-locale-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return std::string();
        const std::string dir = pattern;
        const std::string command = "localedef --no-archive -i en_US -f ISO-8859-1 '" + dir +
                                    "/en_US.ISO-8859-1' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 ? dir : std::string();
    }();
    return path;
}

struct CharsetCase {
    const char *name;
    bool locale; // the Latin-1 locale, else TORVA_CHARSET in a UTF-8 one
};

void PrintTo(const CharsetCase &c, std::ostream *os) {
    *os << c.name;
}

class Latin1Terminal : public ::testing::TestWithParam<CharsetCase> {};

// No mojibake: the lines, the bullets and the arrows are the ASCII characters that stand in for
// them, and no byte of a UTF-8 character goes out.
TEST_P(Latin1Terminal, ShowsStandInsForWhatLatin1Lacks) {
    if (!TmuxPane::available()) GTEST_SKIP() << "no tmux";
    std::string environment = "LC_ALL=C.UTF-8 TORVA_CHARSET=ISO-8859-1";
    if (GetParam().locale) {
        const std::string locale = latin1_locale_path();
        if (locale.empty()) GTEST_SKIP() << "no Latin-1 locale can be made (localedef, locales)";
        environment = "-u TORVA_CHARSET LOCPATH='" + locale + "' LC_ALL=en_US.ISO-8859-1";
    }
    PaneRun run(environment, true);
    run.to_first_path();
    // A letter typed in the terminal's charset is one key, that letter, shown as typed; one
    // Backspace takes it back.
    run.pane.keys("End é");
    run.pane.wait_for("GFILES pathname: C:\\BBS\\GFILES\\é");
    run.pane.keys("BSpace");
    const auto rows = run.through_paths(0);
    EXPECT_TRUE(fs::is_directory(run.drive.home() / "GFILES"));
    const PaneRow *bar = row_with(rows, "[ Moving menu files into MENUS directory ]");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(row_text(*bar),
              "--[ Moving menu files into MENUS directory ]" + std::string(35, '-'));
    EXPECT_NE(row_with(rows, "# Thanks for trying Torva!"), nullptr);
    EXPECT_NE(row_with(rows, "# COMPUTER.TXT --> C:\\BBS\\AFILES\\"), nullptr);
    const std::string sent = run.sent();
    // Of the bytes outside ASCII only the typed letter's went out, as its one Latin-1 byte.
    EXPECT_TRUE(std::all_of(sent.begin(), sent.end(),
                            [](char c) { return (c & 0x80) == 0 || c == '\xE9'; }));
    EXPECT_NE(sent.find('\xE9'), std::string::npos);
    for (const PaneRow &row : rows)
        for (const PaneCell &cell : row)
            EXPECT_EQ(cell.glyph.size(), 1u) << row_text(row);
}

INSTANTIATE_TEST_SUITE_P(TerminalKinds, Latin1Terminal,
                         ::testing::Values(CharsetCase{"Locale", true},
                                           CharsetCase{"TorvaCharset", false}),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

constexpr const char *needs_cursor =
    "TVSETUP needs a terminal that can place its cursor anywhere on the screen; ";

struct RefusalCase {
    const char *name;
    const char *environment;
    std::string message; // the start of the message
};

void PrintTo(const RefusalCase &c, std::ostream *os) {
    *os << c.name;
}

class Refused : public ::testing::TestWithParam<RefusalCase> {};

// A terminal that cannot place the cursor, or a charset the host cannot convert to: refused
// before anything is done, as a terminal too small is, with the variable named.
TEST_P(Refused, BeforeAnythingIsDone) {
    if (!TmuxPane::available()) GTEST_SKIP() << "no tmux";
    PaneRun run(GetParam().environment);
    run.pane.wait_for("EXIT=1");
    const std::string sent = run.sent();
    // Broken between words into lines the terminal shows whole, even one as dumb as TERM=dumb,
    // which would cut a word at the 80th column.
    std::string unbroken;
    std::size_t line_start = 0;
    for (std::size_t at = 0; at <= sent.size(); ++at) {
        if (at < sent.size() && sent[at] != '\n') continue;
        std::string line = sent.substr(line_start, at - line_start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        EXPECT_LE(line.size(), 79u) << line;
        unbroken += (unbroken.empty() || line.empty() ? "" : " ") + line;
        line_start = at + 1;
    }
    EXPECT_NE(unbroken.find(GetParam().message), std::string::npos) << sent;
    EXPECT_EQ(sent.find('\x1b'), std::string::npos);
    EXPECT_TRUE(fs::is_empty(run.drive.home()));
}

INSTANTIATE_TEST_SUITE_P(
    TerminalKinds, Refused,
    ::testing::Values(
        RefusalCase{"Dumb", "TERM=dumb",
                    needs_cursor + std::string("TERM=dumb cannot. Start it in a terminal")},
        RefusalCase{"Unset", "-u TERM", needs_cursor + std::string("TERM is not set. ")},
        RefusalCase{"Unknown", "TERM=no-such-terminal",
                    needs_cursor + std::string("TERM=no-such-terminal is unknown to terminfo. ")},
        RefusalCase{"UnknownCharset", "TORVA_CHARSET=NO-SUCH-CHARSET",
                    "TVSETUP: TORVA_CHARSET=NO-SUCH-CHARSET names no character set that this "
                    "system can show text in"}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

struct NoColourCase {
    const char *name;
    const char *environment;
};

void PrintTo(const NoColourCase &c, std::ostream *os) {
    *os << c.name;
}

class NoColours : public ::testing::TestWithParam<NoColourCase> {};

// The parameters of every select-graphic-rendition sequence in `sent` that sets a colour.
std::string colour_parameters(const std::string &sent) {
    std::string found;
    for (std::size_t at = sent.find("\x1b["); at != std::string::npos;
         at = sent.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < sent.size() &&
               (std::isdigit(static_cast<unsigned char>(sent[end])) || sent[end] == ';'))
            ++end;
        if (end >= sent.size() || sent[end] != 'm') continue;
        std::string parameters = sent.substr(at + 2, end - at - 2) + ";";
        for (std::size_t p = 0; p < parameters.size();) {
            const std::size_t next = parameters.find(';', p);
            const int v = std::atoi(parameters.substr(p, next - p).c_str());
            if ((v >= 30 && v <= 49) || (v >= 90 && v <= 107)) found += std::to_string(v) + " ";
            p = next + 1;
        }
    }
    return found;
}

// No colour at all, the field being edited in reverse video, the bullets where they were.
TEST_P(NoColours, FieldInReverseVideoAndTheBulletsStay) {
    if (!TmuxPane::available()) GTEST_SKIP() << "no tmux";
    PaneRun run(std::string("LC_ALL=C.UTF-8 ") + GetParam().environment);
    auto rows = run.to_first_path();
    const PaneRow *prompt = row_with(rows, "GFILES pathname:");
    ASSERT_NE(prompt, nullptr);
    ASSERT_GE(prompt->size(), 30u);
    EXPECT_FALSE((*prompt)[0].reverse);
    EXPECT_TRUE((*prompt)[17].reverse); // the field
    EXPECT_TRUE((*prompt)[29].reverse); // its blank tail
    run.pane.keys("Enter");
    rows = run.pane.wait_for("MSGS pathname:");
    prompt = row_with(rows, "GFILES pathname:");
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE((*prompt)[17].reverse); // done with
    rows = run.through_paths(1);
    EXPECT_NE(row_with(rows, "■ Thanks for trying Torva!"), nullptr);
    EXPECT_NE(row_with(rows, "──[ Moving menu files into MENUS directory ]"), nullptr);
    EXPECT_EQ(colour_parameters(run.sent()), "");
}

INSTANTIATE_TEST_SUITE_P(TerminalKinds, NoColours,
                         ::testing::Values(NoColourCase{"Vt100", "TERM=vt100"},
                                           NoColourCase{"NoColor", "NO_COLOR=1"}),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

} // namespace
} // namespace torva::testing
