// Every program's --help against the README's table of exit codes and against its manual page:
// a code a program gives, and a variable it reads, must be in each, so that none of them drifts
// when one is added. The manual pages lint clean.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/dos_names.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using torva::testing::ProgramResult;
using torva::testing::run_program;
using torva::testing::TempDrive;

const std::map<std::string, std::string> programs = {
    {"TVSETUP", TORVA_TVSETUP},       {"tgconv", TORVA_TGCONV},
    {"conv10to12", TORVA_CONV10TO12}, {"conv11to12", TORVA_CONV11TO12},
    {"conv12to13", TORVA_CONV12TO13}, {"tvcheck", TORVA_TVCHECK},
    {"tvdump", TORVA_TVDUMP}};

// The README's rows "| `code` | meaning | `program`, `program` |", as the codes of each program.
std::map<std::string, std::set<std::string>> readme_codes() {
    std::ifstream in(TORVA_README);
    std::map<std::string, std::set<std::string>> codes;
    bool in_section = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("## ")) in_section = line == "## Exit codes";
        if (!in_section || !line.starts_with("| `")) continue;
        const std::string code = line.substr(3, line.find('`', 3) - 3);
        const std::string users = line.substr(line.rfind('|', line.size() - 2));
        for (std::size_t at = users.find('`'); at != std::string::npos;) {
            const std::size_t end = users.find('`', at + 1);
            codes[users.substr(at + 1, end - at - 1)].insert(code);
            at = users.find('`', end + 1);
        }
    }
    return codes;
}

// The names of a section of a help text ("Exit codes:", "Environment:"): the first word of each
// line that starts with two blanks and a name.
std::set<std::string> help_names(const std::string &help, const std::string &title) {
    std::set<std::string> names;
    const std::size_t start = help.find("\n" + title + "\n");
    if (start == std::string::npos) return names;
    std::istringstream lines(help.substr(start + title.size() + 2));
    for (std::string line; std::getline(lines, line) && !line.empty();)
        if (line.starts_with("  ") && line[2] != ' ')
            names.insert(line.substr(2, line.find(' ', 2) - 2));
    return names;
}
std::set<std::string> help_codes(const std::string &help) {
    return help_names(help, "Exit codes:");
}

fs::path man_page(const std::string &program) {
    return fs::path(TORVA_MAN_DIR) / "man1" / (program + ".1");
}

// A section of a manual page's source, from its .Sh line to the next.
std::string man_section(const std::string &page, const std::string &title) {
    const std::size_t start = page.find("\n.Sh " + title + "\n");
    if (start == std::string::npos) return {};
    return page.substr(start, page.find("\n.Sh ", start + 1) - start);
}

// The codes of EXIT STATUS: its ".It" lines.
std::set<std::string> man_codes(const std::string &page) {
    std::set<std::string> codes;
    std::istringstream lines(man_section(page, "EXIT STATUS"));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(".It ")) codes.insert(line.substr(4));
    return codes;
}

TEST(program_help, NamesTheExitCodesOfTheReadmeTable) {
    const auto table = readme_codes();
    ASSERT_EQ(table.size(), programs.size()) << "the README's table names other programs";
    for (const auto &[name, path] : programs) {
        const ProgramResult help = run_program(path, {"--help"});
        ASSERT_EQ(help.exit_code, 0) << name;
        ASSERT_TRUE(table.contains(name)) << name;
        EXPECT_EQ(help_codes(help.out), table.at(name)) << name << "\n" << help.out;
        std::size_t start = 0;
        for (std::size_t end; (end = help.out.find('\n', start)) != std::string::npos;
             start = end + 1)
            EXPECT_LE(end - start, 79u) << name << ": " << help.out.substr(start, end - start);
    }
}

TEST(program_help, ManualPagesNameTheCodesAndVariablesOfTheHelp) {
    for (const auto &[name, path] : programs) {
        SCOPED_TRACE(name);
        const std::string page = TempDrive::read(man_page(name));
        ASSERT_FALSE(page.empty()) << man_page(name);
        const std::string help = run_program(path, {"--help"}).out;
        EXPECT_EQ(man_codes(page), help_codes(help));
        const std::string environment = man_section(page, "ENVIRONMENT");
        const std::set<std::string> variables = help_names(help, "Environment:");
        EXPECT_FALSE(variables.empty());
        for (const std::string &variable : variables) {
            // "TORVA_DRIVE_A..Z" is the page's "TORVA_DRIVE_A ... TORVA_DRIVE_Z".
            const std::string first = variable.substr(0, variable.find(".."));
            EXPECT_NE(environment.find(".It Ev " + first), std::string::npos) << variable;
        }
    }
}

// mandoc checks every page as it checks the system's own, the cross-references included. It
// looks a reference up along the manual path first, where the pages of an installed package
// are found by file name and reported as missing from mandoc.db; an empty path (-M) leaves
// it the pages side by side in its working directory, whatever the machine has installed. The
// pages' own folder, laid out as an installed package lays them out, is put on MANPATH for
// -M to override.
TEST(program_help, ManualPagesLintClean) {
    if (!fs::exists("/usr/bin/mandoc")) GTEST_SKIP() << "mandoc is not installed";
    TempDrive drive("pages");
    std::string pages;
    for (const char *section : {"man1", "man5"})
        for (const auto &entry : fs::directory_iterator(fs::path(TORVA_MAN_DIR) / section)) {
            fs::copy_file(entry.path(), drive.home() / entry.path().filename());
            pages += " " + entry.path().filename().string();
        }
    ASSERT_FALSE(pages.empty());
    fs::create_directories(drive.root() / "empty");
    const ProgramResult lint = run_program(
        "/bin/sh",
        {"-c", "mandoc -M '" + (drive.root() / "empty").string() + "' -T lint -W style" + pages +
                   " 2>&1"},
        {}, {"MANPATH=" TORVA_MAN_DIR});
    EXPECT_EQ(lint.exit_code, 0) << lint.out;
    EXPECT_EQ(lint.out, "");
}

// A page as mandoc shows it on a terminal, without the overstrikes that make bold and
// underlined letters.
std::string rendered(const fs::path &page) {
    const ProgramResult render = run_program("/usr/bin/mandoc", {"-T", "utf8", page.string()});
    EXPECT_EQ(render.exit_code, 0) << page << "\n" << render.err;
    std::string text;
    for (const char c : render.out) {
        if (c != '\b') {
            text += c;
            continue;
        }
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.pop_back();
        if (!text.empty()) text.pop_back();
    }
    return text;
}

// A paragraph's words, each run of blanks and line ends one blank.
std::string words(const std::string &text) {
    std::istringstream in(text);
    std::string joined;
    for (std::string word; in >> word;) joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// Every page's NAME line says Torva, so that `apropos torva` lists every program and the
// files' page; torva-files(5) lists the characters no DOS name holds one by one, each as it
// is (mdoc takes a lone comma, semicolon or bracket for punctuation and moves it).
TEST(program_help, ManualPagesRenderTheirNamesAndTheRefusedCharacters) {
    if (!fs::exists("/usr/bin/mandoc")) GTEST_SKIP() << "mandoc is not installed";
    std::size_t pages = 0;
    for (const char *section : {"man1", "man5"})
        for (const auto &entry : fs::directory_iterator(fs::path(TORVA_MAN_DIR) / section)) {
            ++pages;
            const std::string text = rendered(entry.path());
            const std::size_t name = text.find("\nNAME\n");
            ASSERT_NE(name, std::string::npos) << entry.path() << "\n" << text;
            const std::string name_line = words(text.substr(name, text.find("\n\n", name) - name));
            EXPECT_NE(name_line.find("Torva"), std::string::npos) << entry.path() << name_line;
        }
    EXPECT_EQ(pages, programs.size() + 1);

    const std::string text = words(rendered(fs::path(TORVA_MAN_DIR) / "man5" / "torva-files.5"));
    const std::string before = "is refused as DOS refuses it (";
    const std::size_t start = text.find(before);
    ASSERT_NE(start, std::string::npos) << text;
    std::istringstream listed(
        text.substr(start + before.size(), text.find(").", start) - start - before.size()));
    std::set<char> shown;
    for (std::string word; listed >> word;) {
        EXPECT_EQ(word.size(), 1u) << word;
        shown.insert(word[0]);
    }
    // The printable characters that DOS refuses in a name, but for those that take a path
    // apart (drive colon, separators).
    std::set<char> refused;
    for (char c = '!'; c <= '~'; ++c)
        if (!torva::platform::valid_new_name(std::string(1, c)) &&
            torva::platform::last_component_start(std::string(1, c)) == 0)
            refused.insert(c);
    EXPECT_EQ(shown, refused);
}

// --version names the tools' version and, for the programs that write data files, the release.
TEST(program_help, VersionNamesTheToolsAndTheRelease) {
    for (const auto &[name, path] : programs) {
        const ProgramResult version = run_program(path, {"--version"});
        EXPECT_EQ(version.exit_code, 0) << name;
        EXPECT_EQ(version.out.rfind("torva-tools " TORVA_TOOLS_VERSION, 0), 0u) << version.out;
    }
    EXPECT_TRUE(run_program(TORVA_CONV12TO13, {"--version"})
                    .out.ends_with("; writes release 1.3 data files\n"));
    EXPECT_TRUE(run_program(TORVA_TGCONV, {"--version"})
                    .out.ends_with("; writes release 1.2 data files\n"));
}

} // namespace
