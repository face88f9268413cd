// What the all-or-nothing tests share: a picture of a whole drive, and runs of a program that
// fail or are killed at a chosen file operation (platform/fault_points.h).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/run_program.h"
#include "support/temp_drive.h"

namespace torva::testing {

// Every file (its bytes) and directory (with its permissions) under a folder, by relative
// path. A journal is shown by its name only: it holds the time of the run.
using Tree = std::map<std::string, std::string>;
inline Tree tree_of(const std::filesystem::path &root) {
    Tree out;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        if (entry.is_directory())
            out[relative] = "<dir " + std::to_string(st.st_mode & 07777) + ">";
        else if (entry.path().filename() == "JOURNAL.TXT")
            out[relative] = "<journal>";
        else
            out[relative] = TempDrive::read(entry.path());
    }
    return out;
}

// The paths in which two trees differ, one a line: empty when they are the same.
inline std::string differences(const Tree &now, const Tree &expected) {
    std::string out;
    for (const auto &[path, bytes] : now) {
        const auto other = expected.find(path);
        if (other == expected.end())
            out += "  added " + path + "\n";
        else if (other->second != bytes)
            out += "  changed " + path + "\n";
    }
    for (const auto &[path, bytes] : expected)
        if (now.find(path) == now.end()) out += "  missing " + path + "\n";
    return out;
}

// The tree without the backup folders.
inline Tree without_backups(Tree tree) {
    for (auto it = tree.begin(); it != tree.end();)
        it = it->first.find("BACKUP") != std::string::npos ? tree.erase(it) : std::next(it);
    return tree;
}

// A run that stops at file operation `at` (0: none) with `code` ("5", "101" or "kill").
inline ProgramResult run_with_fault(const std::string &program,
                                    const std::vector<std::string> &arguments,
                                    const std::string &input, long at, const std::string &code,
                                    std::vector<std::string> environment = {}) {
    environment.push_back("TORVA_FAULT_AT=" + std::to_string(at));
    environment.push_back("TORVA_FAULT_CODE=" + code);
    return run_program(program, arguments, input, environment);
}

// The next run after one that was cut short: it answers the roll-back question with Y when
// there is one, and the program's own question with N.
inline ProgramResult run_after_kill(const std::string &program, long at = 0,
                                    const std::string &code = "kill") {
    const ProgramResult look = run_program(program, {}, "N");
    if (look.out.find("Roll back(Y/N)? ") == std::string::npos) return look;
    return run_with_fault(program, {}, "YN", at, code);
}

// The number of file operations of a run that nothing stops.
inline long count_operations(const std::string &program, const std::vector<std::string> &arguments,
                             const std::string &input, std::vector<std::string> environment = {}) {
    const std::filesystem::path tally =
        std::filesystem::temp_directory_path() / ("torva-tally-" + std::to_string(::getpid()));
    environment.push_back("TORVA_FAULT_TALLY=" + tally.string());
    const ProgramResult result = run_program(program, arguments, input, environment);
    const std::string text = TempDrive::read(tally);
    std::filesystem::remove(tally);
    if (result.exit_code != 0 || text.empty()) return -1;
    return std::stol(text);
}

} // namespace torva::testing
