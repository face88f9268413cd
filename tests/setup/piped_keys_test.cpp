// TVSETUP with its keys written by a script: line feeds, as heredocs and echo send them, and CR
// LF pairs are Enter as CR is, so each installation and its transcript are those of the CR keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "setup_test_support.h"
#include "support/tree_contents.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// Every Enter of `keys` (CR) written as `line_end`.
std::string with_line_ends(const std::string &keys, const std::string &line_end) {
    std::string out;
    for (char c : keys)
        out += c == '\r' ? line_end : std::string(1, c);
    return out;
}

struct Script {
    const char *name;
    std::string keys; // with CR as Enter
    bool existing;    // over an installation made before
};

void PrintTo(const Script &script, std::ostream *os) {
    *os << script.name;
}

// The names of the entries that differ; a run journal, which holds the times of the files the
// run left to the nanosecond, is left out.
std::vector<std::string> differences(const std::map<std::string, std::string> &a,
                                     const std::map<std::string, std::string> &b) {
    std::map<std::string, std::string> both = a;
    both.insert(b.begin(), b.end());
    std::vector<std::string> names;
    for (const auto &[name, bytes] : both)
        if (!name.ends_with("JOURNAL.TXT") &&
            (!a.contains(name) || !b.contains(name) || a.at(name) != b.at(name)))
            names.push_back(name);
    return names;
}

class PipedKeys : public ::testing::TestWithParam<Script> {};

TEST_P(PipedKeys, LfAndCrLfInstallWhatCrInstalls) {
    const Script &script = GetParam();
    auto environment = fixed_time_environment("2026-12-23 10:00:00");
    if (environment.empty()) GTEST_SKIP() << "faketime is not installed";
    // SHORTMSG.DAT holds the second it was written: the clock stands still, so that a run
    // slowed by a loaded machine writes the same bytes as a quick one.
    for (std::string &setting : environment)
        if (setting.starts_with("FAKETIME=@")) setting.erase(9, 1);
    environment.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
    std::string cr_transcript;
    std::map<std::string, std::string> cr_tree;
    for (const std::string line_end : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(::testing::PrintToString(line_end));
        TempDrive drive;
        TempDrive::write(drive.home() / "MAIN.MNU", "menu");
        TempDrive::write(drive.home() / "WELCOME.ANS", "ansi");
        if (script.existing) {
            ASSERT_EQ(
                run_program(TORVA_TVSETUP, {}, "1" + accept_all_paths(), environment).exit_code, 0);
        }
        const ProgramResult result =
            run_program(TORVA_TVSETUP, {}, with_line_ends(script.keys, line_end), environment);
        ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
        EXPECT_TRUE(contains(result.out, "Torva BBS installed and initialized successfully!"));
        const auto tree = tree_contents(drive.root());
        if (line_end == "\r") {
            cr_transcript = result.out;
            cr_tree = tree;
            continue;
        }
        EXPECT_EQ(result.out, cr_transcript);
        EXPECT_EQ(differences(tree, cr_tree), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PipedKeys,
    ::testing::Values(Script{"AllDefaults", "1" + accept_all_paths(), false},
                      Script{"TypedGfilesWithBackspace", "1" + with_gfiles("C:\\BBS\\DATAX\b"),
                             false},
                      Script{"OverAnExistingOne", "1y" + accept_all_paths(), true},
                      Script{"RecreateStuffDat", "2y" + accept_all_paths(), true}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

} // namespace
} // namespace torva::testing
