// Start-up shared by the programs: they work on the current directory, so the command line
// offers only --help, --version and the few options a program names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torva::platform {

// The exit code of a command line that cannot be used, apart from every DOS error code a
// failure report gives.
inline constexpr int usage_error_code = 64;

// One line of a --help section: a file, an environment variable or an exit code, and what it
// is or means.
struct HelpItem {
    std::string_view name; // "GFILES\USER.LST", "TORVA_CHARSET", "64"
    std::string_view help;
};

struct ProgramOption {
    std::string_view name; // "--json"
    std::string_view help; // what it does, for --help
    // For an option that takes an argument ("--transcript FILE" or "--transcript=FILE"): the
    // argument's name in the usage line ("FILE"). Empty for an option that stands alone.
    std::string_view argument = {};
};

struct ProgramInfo {
    std::string_view name;    // "tgconv"
    std::string_view version; // what follows the tools' version: "writes release 1.2 data files"
    std::string_view summary; // one or more lines on what the program does
    std::vector<ProgramOption> options = {};
    // What --help lists beside the options. The drive variables, which every program reads,
    // come first in the environment on their own.
    std::vector<HelpItem> files = {};
    std::vector<HelpItem> environment = {};
    std::vector<HelpItem> exit_codes = {};
    // A program that takes file names runs anywhere and gives its own usage lines.
    std::string_view usage = {};
    bool runs_in_home_directory = true;
};

// The exit codes several programs share, for their ProgramInfo.
namespace exit_help {
inline constexpr HelpItem file_not_found{
    "2", "file not found. This code, 3, 5, 100 and 101 come from a failed file operation: a "
         "line \"Runtime error 002 at 0001:XXXX.\" (the code) on standard output, and before "
         "it one on standard error naming the operation, the file, the cause and where the name "
         "led on the host"};
inline constexpr HelpItem path_not_found{"3", "path not found: a directory on the way is missing"};
// For the programs that keep backups and undo their runs, the only ones that change files.
inline constexpr HelpItem access_denied_with_backups{
    "5", "access denied: a file or directory is read-only, in the way, or a link leading off "
         "the folders mapped as drives; also no backup folder number left, an --undo while a "
         "later run is not undone, and an --undo the disk could not finish (what it could not "
         "put back is listed, and the next run offers to roll back)"};
// For the programs that change files: each takes the BBS home's lock first.
inline constexpr HelpItem home_locked{
    "75", "another program is working on this BBS home (one line names it: \"conv12to13 "
          "(process 4711, started 14:30:05) is working on C:\\BBS; nothing has been "
          "changed.\"); try again when it has ended"};
inline constexpr HelpItem read_past_end{"100", "read past the end of a file: a data file is too "
                                               "short for the records a step reads"};
inline constexpr HelpItem disk_full{"101", "disk full or write failed"};
inline constexpr HelpItem usage{"64", "an argument it does not know; nothing was done"};
// For the programs that take --transcript.
inline constexpr HelpItem transcript_unwritten{
    "74", "the run finished, but its --transcript FILE could not be written (a full disk, "
          "/dev/full); a line on standard error says so. A run that failed keeps its own code"};
inline constexpr HelpItem signalled{
    "128+n", "ended by signal n: 129 hang-up, 130 Ctrl+C, 131 Ctrl+\\, 143 SIGTERM; a run that "
             "had begun changing files is rolled back first"};
} // namespace exit_help

// The variables that tell a program on a terminal how to show its text, for the programs that
// talk to the operator there.
inline const std::vector<HelpItem> terminal_variables{
    {"TORVA_CHARSET", "the terminal's character set (ISO-8859-1, KOI8-R, any that iconv -l "
                      "lists) in place of the locale's (LC_ALL, LC_CTYPE, LANG); glyphs it "
                      "lacks are shown as ASCII (- | + # >). One that the host does not know "
                      "ends the program with code 1"},
    {"TERM", "the terminal, as terminfo names it: what it can do"},
    {"NO_COLOR", "set and not empty: no colours; reverse video and bold mark what colours "
                 "did"},
    {"ESCDELAY", "how long a lone Escape from the terminal waits for the rest of a key's "
                 "sequence, in milliseconds (0 to 10000; default 50), as curses programs "
                 "read it"}};

// "1.3.0 (g707af70)": the version of these tools and, when built from a git checkout, its
// commit.
std::string_view tools_version();

// The text --help prints, in lines of at most 79 characters.
std::string help_text(const ProgramInfo &info);
// The line --version prints: "torva-tools 1.3.0 (g707af70); writes release 1.2 data files".
std::string version_line(const ProgramInfo &info);

// Answers --help and --version (exit 0; 1 when the text cannot be written), refuses any other
// argument, an option given twice with an argument and one whose argument is missing (exit
// 64), and a working directory that lies on no DOS drive (exit 1); returns the program's own
// options that were given, each once, when the program may run.
std::vector<std::string> start_program(int argc, char **argv, const ProgramInfo &info);

// What --help adds after help_text: the drives of this run, where each came from, and the
// emulator configuration read, in lines of at most 79 characters.
std::string drives_of_this_run();

// The argument given with an option of the program; nullptr when the option was not given.
const std::string *option_argument(std::string_view name);

// The name the program was started under, without its folder, for messages to the operator.
const char *program_name();

} // namespace torva::platform
