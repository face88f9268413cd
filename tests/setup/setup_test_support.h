// Running the real TVSETUP in a temporary BBS home with keys through a pipe, and reading its
// screen transcript and the files it leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_program.h"
#include "support/temp_drive.h"

namespace torva::testing {

inline const std::string enter = "\r";
inline const std::string escape = "\x1b";

// An extended key as the keyboard delivers it: byte 0, then the scan code.
inline std::string extended_key(int scan_code) {
    return std::string(1, '\0') + static_cast<char>(scan_code);
}

// Keys that accept every default of the nine prompts.
inline std::string accept_all_paths() {
    std::string keys;
    for (int i = 0; i < 9; ++i)
        keys += enter;
    return keys;
}

// Keys that type `gfiles` over the GFILES default and accept the other eight.
inline std::string with_gfiles(const std::string &gfiles) {
    std::string keys = gfiles + enter;
    for (int i = 0; i < 8; ++i)
        keys += enter;
    return keys;
}

inline std::vector<std::string> transcript_lines(const std::string &out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The index of the first line at or after `from` holding `text`; -1 when none does.
inline int find_line(const std::vector<std::string> &lines, std::string_view text, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<std::size_t>(i)].find(text) != std::string::npos) return i;
    return -1;
}

// The transcript line after the one holding `text`, or "" when there is none.
inline std::string line_after(const std::vector<std::string> &lines, std::string_view text) {
    const int at = find_line(lines, text);
    if (at < 0 || at + 1 >= static_cast<int>(lines.size())) return {};
    return lines[static_cast<std::size_t>(at + 1)];
}

inline bool contains(const std::string &haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

// A counted text field of a record: length byte, then the characters.
inline std::string counted_text(const std::string &record, std::size_t offset) {
    if (offset >= record.size()) return {};
    const std::size_t length = static_cast<unsigned char>(record[offset]);
    return record.substr(offset + 1, length);
}

// A BBS home C:\BBS in a temporary drive, and TVSETUP run in it.
class SetupHome : public ::testing::Test {
protected:
    ProgramResult run(const std::string &keys, std::vector<std::string> environment = {}) {
        environment.push_back("TORVA_DRIVE_C=" + drive.root().string());
        result = run_program(TORVA_TVSETUP, {}, keys, environment);
        lines = transcript_lines(result.out);
        return result;
    }
    std::filesystem::path home(const std::string &relative = {}) const {
        return relative.empty() ? drive.home() : drive.home() / relative;
    }
    std::string output_text() const { return result.out; }

    TempDrive drive;
    ProgramResult result;
    std::vector<std::string> lines;
};

} // namespace torva::testing
