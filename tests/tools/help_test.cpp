// Every program's --help against the README's table of exit codes: a code a program gives must
// be in both, so that neither the help nor the table drifts when a code is added.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "support/run_program.h"

namespace {

using torva::testing::ProgramResult;
using torva::testing::run_program;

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

// The codes of the "Exit codes:" section of a help text: each line that starts with two blanks
// and a code.
std::set<std::string> help_codes(const std::string &help) {
    std::set<std::string> codes;
    const std::size_t start = help.find("\nExit codes:\n");
    if (start == std::string::npos) return codes;
    std::istringstream lines(help.substr(start + 13));
    for (std::string line; std::getline(lines, line) && !line.empty();)
        if (line.starts_with("  ") && line[2] != ' ')
            codes.insert(line.substr(2, line.find(' ', 2) - 2));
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
