// Start-up shared by the five programs: they work on the current directory and take no
// arguments, so the command line only offers --help and --version.
#pragma once

#include <string_view>

namespace torva::platform {

struct ProgramInfo {
    std::string_view name;    // "tgconv"
    std::string_view version; // "1.2"
    std::string_view summary; // one or more lines on what the program does
    // What --undo puts back, for the help; empty for a program without --undo.
    std::string_view undo = {};
};

// Answers --help and --version (exit 0; 1 when the text cannot be written), refuses any other
// argument (exit 64) and a working directory that lies on no DOS drive (exit 1); returns when
// the program may run: true when it was asked to --undo (only a program with an undo text).
bool start_program(int argc, char **argv, const ProgramInfo &info);

// The name the program was started under, without its folder, for messages to the operator.
const char *program_name();

} // namespace torva::platform
