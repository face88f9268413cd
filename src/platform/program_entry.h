// Start-up shared by the programs: they work on the current directory, so the command line
// offers only --help, --version and the few options a program names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torva::platform {

struct ProgramOption {
    std::string_view name; // "--json"
    std::string_view help; // what it does, for --help
    // For an option that takes an argument ("--transcript FILE" or "--transcript=FILE"): the
    // argument's name in the usage line ("FILE"). Empty for an option that stands alone.
    std::string_view argument = {};
};

struct ProgramInfo {
    std::string_view name;    // "tgconv"
    std::string_view version; // "1.2"
    std::string_view summary; // one or more lines on what the program does
    std::vector<ProgramOption> options = {};
    std::string_view exit_codes = {}; // for --help, when they are not the file operations' codes
};

// Answers --help and --version (exit 0; 1 when the text cannot be written), refuses any other
// argument, an option given twice with an argument and one whose argument is missing (exit
// 64), and a working directory that lies on no DOS drive (exit 1); returns the program's own
// options that were given, each once, when the program may run.
std::vector<std::string> start_program(int argc, char **argv, const ProgramInfo &info);

// The argument given with an option of the program; nullptr when the option was not given.
const std::string *option_argument(std::string_view name);

// The name the program was started under, without its folder, for messages to the operator.
const char *program_name();

} // namespace torva::platform
