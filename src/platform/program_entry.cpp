/*
 * Builds the --help and --version texts from a ProgramInfo and turns the command line into the
 * options a program asked for. The help text is made by wrapping words to a width and setting them
 * beside a column of names. start_program answers a lone --help or --version first, then walks the
 * arguments from left to right, and only then looks at the working directory. The names of the
 * options given come back as its result, while their values go into a map that option_argument
 * reads, so that map is empty until start_program has run.
 */
#include "platform/program_entry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "platform/dos_fs.h"
#include "platform/dos_fs_listings.h"
#include "platform/dos_names.h"
#include "platform/drive_map.h"

namespace torva::platform {

namespace {

// The text in lines of at most `width` characters, broken at blanks; its own line ends count
// as blanks.
std::string wrapped(std::string_view original, std::size_t width) {
    std::string text(original);
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::string out, line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // Two blanks in a row give an empty word; skipping it makes a run of blanks count as one.
        if (word.empty()) {
            start = end + 1;
            continue;
        }
        // The 1 is the blank before the word: at width 10 a line of 5 takes a word of 4 (5 + 1 + 4
        // = 10) but not one of 5. The test for an empty line lets a word longer than the width
        // stand uncut on its own line.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        start = end + 1;
    }
    // The last line gets its newline too, which help_section relies on when it cuts the result up
    // again.
    if (!line.empty()) out += line + "\n";
    return out;
}

constexpr std::size_t help_width = 79;

// Every program reads the drive mapping: it decides where each DOS name lies on the host.
constexpr HelpItem drive_variables{
    "TORVA_DRIVE_A..Z",
    "TORVA_DRIVE_C=<folder> mounts a folder as drive C: (any letter A-Z), the way a DOS "
    "emulator mounts it; a drive without one is taken from the mount lines of the DOS "
    "emulator's configuration; without either, drive C: is the root folder /. The current "
    "drive and directory are those of the folder the program is started in."};
constexpr HelpItem emulator_configuration{
    "TORVA_DOSBOX_CONF",
    "the DOS emulator's configuration file whose [autoexec] mount lines map the drives; "
    "unset: the user's own DOSBox, DOSBox Staging or DOSBox-X file (the one that mounts a "
    "drive, the newest of several); empty: none"};

// A section of --help: a title, then each name with its text beside it, wrapped under the
// text; a name too long for the column has the text on the lines below it.
std::string help_section(std::string_view title, const std::vector<HelpItem> &items) {
    if (items.empty()) return {};
    // Names over 19 characters do not widen the column, so one long name does not push every text
    // to the right. Names of 9 and 25 give a column of 9 and an indent of 2 + 9 + 2 = 13, leaving
    // 79 - 13 = 66 for the text.
    std::size_t column = 0;
    for (const HelpItem &item : items)
        if (item.name.size() <= 19) column = std::max(column, item.name.size());
    const std::string indent(2 + column + 2, ' ');
    std::string text = std::string(title) + "\n";
    for (const HelpItem &item : items) {
        std::string lines = wrapped(item.help, help_width - indent.size());
        std::string first = "  ";
        first += item.name;
        if (item.name.size() > column)
            first += '\n' + indent;
        else
            first += std::string(indent.size() - first.size(), ' ');
        // One round for each wrapped line, so an item needs a help text for its name to be shown.
        for (std::size_t at = 0; at < lines.size();) {
            const std::size_t end = lines.find('\n', at);
            text += (at == 0 ? first : indent) + lines.substr(at, end - at) + "\n";
            at = end + 1;
        }
    }
    return text + "\n";
}

// Each option as the usage line and the help show it: "--transcript FILE".
std::vector<std::string> shown_options(const ProgramInfo &info) {
    // One entry for each option, in the same order, because help_text pairs them with info.options
    // by index.
    std::vector<std::string> names;
    for (const ProgramOption &option : info.options) {
        names.emplace_back(option.name);
        if (!option.argument.empty()) {
            names.back() += ' ';
            names.back() += option.argument;
        }
    }
    return names;
}

} // namespace

std::string help_text(const ProgramInfo &info) {
    std::string text;
    if (!info.usage.empty()) {
        text = std::string(info.usage);
    } else {
        text = "Usage: ";
        text += info.name;
        for (const std::string &option : shown_options(info))
            text += " [" + option + "]";
        text += "\n";
    }
    text += '\n';
    text += wrapped(info.summary, help_width);
    text += '\n';
    if (info.runs_in_home_directory)
        text += wrapped(info.options.empty()
                            ? "Run it in the BBS home directory; it takes no arguments."
                            : "Run it in the BBS home directory.",
                        help_width) +
                "\n";
    // Must outlive the items below, which hold only views into these strings.
    const std::vector<std::string> names = shown_options(info);
    std::vector<HelpItem> options;
    for (std::size_t i = 0; i < names.size(); ++i)
        options.push_back({names[i], info.options[i].help});
    options.push_back({"-h, --help", "this text"});
    options.push_back({"--version", "the version of these tools and what the program writes"});
    text += help_section("Options:", options);
    text += help_section("Files:", info.files);
    std::vector<HelpItem> environment{drive_variables, emulator_configuration};
    environment.insert(environment.end(), info.environment.begin(), info.environment.end());
    text += help_section("Environment:", environment);
    text += help_section("Exit codes:", info.exit_codes);
    // The environment section is never empty, so there is a blank line to remove even when no exit
    // codes are listed.
    text.pop_back(); // the blank line after the last section
    return text;
}

std::string drives_of_this_run() {
    // The last line of the report tells of the emulator configuration and must not be empty. Each
    // line before it has the drive in its first two characters and the text from the fourth on.
    std::vector<std::string> lines = drive_report();
    std::string configuration = lines.back();
    configuration[0] = ascii_upper(configuration[0]);
    lines.pop_back();
    // These items are views into lines, which therefore stays unchanged until the text is built.
    std::vector<HelpItem> drives;
    for (const std::string &line : lines)
        drives.push_back({std::string_view(line).substr(0, 2), std::string_view(line).substr(3)});
    std::string text = "\n";
    text += drives.empty() ? "Drives of this run: none mapped.\n"
                           : help_section("Drives of this run:", drives);
    if (text.ends_with("\n\n")) text.pop_back();
    return text + wrapped(configuration + ".", help_width);
}

std::string version_line(const ProgramInfo &info) {
    return "torva-tools " + std::string(tools_version()) + "; " + std::string(info.version) + "\n";
}

namespace {

// Help and version text that did not reach its reader is a failure like any other.
[[noreturn]] void end_after_output(const std::string &name) {
    // Output is buffered, so a full disk may show only at the flush; ferror also catches a write
    // that failed earlier.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: cannot write to standard output\n", name.c_str());
        std::exit(1);
    }
    std::exit(0);
}

// The values of options that take one, by option name. std::less<> lets option_argument search
// with a string_view without making a string of it.
std::map<std::string, std::string, std::less<>> &option_arguments() {
    static std::map<std::string, std::string, std::less<>> arguments;
    return arguments;
}

[[noreturn]] void refuse_option(const std::string &name, const std::string &why) {
    std::fprintf(stderr, "%s: %s (see %s --help).\n", name.c_str(), why.c_str(), name.c_str());
    std::exit(usage_error_code);
}

} // namespace

std::vector<std::string> start_program(int argc, char **argv, const ProgramInfo &info) {
    keep_drive_map();
    const std::string name(info.name);
    std::vector<std::string> given;
    const auto own_option = [&](const std::string &argument) {
        for (const ProgramOption &option : info.options)
            if (option.argument.empty() && argument == option.name) return true;
        return false;
    };
    // "--transcript" alone or "--transcript=FILE".
    const auto option_with_argument = [&](std::string_view argument) -> const ProgramOption * {
        // After the name must come the end or '=', so --transcripts does not pass for
        // --transcript.
        for (const ProgramOption &option : info.options)
            if (!option.argument.empty() && argument.starts_with(option.name) &&
                (argument.size() == option.name.size() || argument[option.name.size()] == '='))
                return &option;
        return nullptr;
    };
    // Done before the check of the working directory, so a folder on no drive does not keep the
    // operator from the help.
    if (argc > 1) {
        const std::string argument = argv[1];
        if (argc == 2 && (argument == "--help" || argument == "-h")) {
            std::fputs((help_text(info) + drives_of_this_run()).c_str(), stdout);
            end_after_output(name);
        }
        if (argc == 2 && argument == "--version") {
            std::fputs(version_line(info).c_str(), stdout);
            end_after_output(name);
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (const ProgramOption *option = option_with_argument(argument)) {
            const std::string option_name(option->name);
            std::string value;
            if (argument.size() > option_name.size()) {
                // The + 1 passes over the '='. An argument that ends there, as in --transcript=,
                // gives an empty value and is refused below.
                value = argument.substr(option_name.size() + 1);
            } else if (i + 1 < argc) {
                // Moving i on keeps the loop from reading the value as an option. It is taken
                // whatever it looks like, even with leading dashes.
                value = argv[++i];
            } else {
                refuse_option(name, option_name + " needs " + std::string(option->argument));
            }
            if (value.empty())
                refuse_option(name, option_name + " needs " + std::string(option->argument));
            // emplace keeps an existing entry and returns false in second, which shows the repeat.
            if (!option_arguments().emplace(option_name, value).second)
                refuse_option(name, option_name + " is given twice");
            given.push_back(option_name);
            continue;
        }
        // An option without an argument that is given again fails this test and is refused below
        // as unexpected.
        if (own_option(argument) &&
            std::find(given.begin(), given.end(), argument) == given.end()) {
            given.push_back(argument);
            continue;
        }
        // The first argument that is not understood; an option that is, but comes with
        // more, makes the next one the one to name.
        const bool known = argument == "--help" || argument == "-h" || argument == "--version";
        // For "--help extra" this names extra; for "--json --help" the --help is last and is named
        // itself.
        const std::string refused = known && i + 1 < argc ? argv[i + 1] : argument;
        if (info.options.empty())
            std::fprintf(stderr,
                         "%s: unexpected argument '%s'. %s takes no arguments: it works on the "
                         "current directory, which must be the BBS home directory (see %s "
                         "--help).\n",
                         name.c_str(), refused.c_str(), name.c_str(), name.c_str());
        else
            std::fprintf(stderr,
                         "%s: unexpected argument '%s'. It works on the current directory, "
                         "which must be the BBS home directory (see %s --help).\n",
                         name.c_str(), refused.c_str(), name.c_str());
        std::exit(usage_error_code);
    }
    // Comes after the arguments, so a bad command line ends with 64 even in a folder on no drive.
    if (!current_directory()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), unmapped_directory_message().c_str());
        std::exit(1);
    }
    // Directories the run reads again and again are read once; its own changes keep them exact.
    listings::enable();
    end_run_on_refusal(true);
    return given;
}

// Only options that take an argument are stored, so one without gives nullptr even when it was
// given. Entries are not removed or replaced, so the pointer stays good while the program runs.
const std::string *option_argument(std::string_view name) {
    const auto found = option_arguments().find(name);
    return found == option_arguments().end() ? nullptr : &found->second;
}

const char *program_name() {
    // A glibc variable taken from argv[0]; the messages of start_program use info.name instead.
    return program_invocation_short_name;
}

} // namespace torva::platform
