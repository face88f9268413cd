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

namespace torva::platform {

namespace {

constexpr int usage_error_code = 64; // apart from every DOS error code a failure report gives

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
        if (word.empty()) {
            start = end + 1;
            continue;
        }
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        start = end + 1;
    }
    if (!line.empty()) out += line + "\n";
    return out;
}

void print_help(const std::string &name, const ProgramInfo &info) {
    std::string usage = "Usage: " + name;
    for (const ProgramOption &option : info.options)
        usage += " [" + std::string(option.name) +
                 (option.argument.empty() ? "" : " " + std::string(option.argument)) + "]";
    std::string text = usage + "\n\n" + wrapped(info.summary, 79) + "\n";
    text += wrapped(std::string(info.options.empty()
                                    ? "Run it in the BBS home directory; it takes no arguments. "
                                    : "Run it in the BBS home directory. ") +
                        "Drives: TORVA_DRIVE_C=<folder> (any letter A-Z) mounts a folder as that "
                        "drive; without it, drive C: is the root folder /.",
                    79);
    text += "\n";
    text += wrapped("Terminal: the locale, or TORVA_CHARSET=<charset>, names its character set; "
                    "TERM and NO_COLOR tell what it can show.",
                    79) +
            "\n";
    for (const ProgramOption &option : info.options)
        text += wrapped(std::string(option.name) +
                            (option.argument.empty() ? "" : " " + std::string(option.argument)) +
                            ": " + std::string(option.help),
                        79) +
                "\n";
    text += wrapped(info.exit_codes.empty()
                        ? std::string_view("Exit codes: 0 when it ends normally; 2, 3, 5, 100 or "
                                           "101 when a file operation failed (the \"Runtime "
                                           "error\" line and the line before it say which); "
                                           "other codes come with a message saying why.")
                        : info.exit_codes,
                    79);
    std::fputs(text.c_str(), stdout);
}

// Help and version text that did not reach its reader is a failure like any other.
[[noreturn]] void end_after_output(const std::string &name) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: cannot write to standard output\n", name.c_str());
        std::exit(1);
    }
    std::exit(0);
}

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
    const std::string name(info.name);
    std::vector<std::string> given;
    const auto own_option = [&](const std::string &argument) {
        for (const ProgramOption &option : info.options)
            if (option.argument.empty() && argument == option.name) return true;
        return false;
    };
    // "--transcript" alone or "--transcript=FILE".
    const auto option_with_argument = [&](std::string_view argument) -> const ProgramOption * {
        for (const ProgramOption &option : info.options)
            if (!option.argument.empty() && argument.starts_with(option.name) &&
                (argument.size() == option.name.size() || argument[option.name.size()] == '='))
                return &option;
        return nullptr;
    };
    if (argc > 1) {
        const std::string argument = argv[1];
        if (argc == 2 && (argument == "--help" || argument == "-h")) {
            print_help(name, info);
            end_after_output(name);
        }
        if (argc == 2 && argument == "--version") {
            std::printf("%s %.*s\n", name.c_str(), static_cast<int>(info.version.size()),
                        info.version.data());
            end_after_output(name);
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (const ProgramOption *option = option_with_argument(argument)) {
            const std::string option_name(option->name);
            std::string value;
            if (argument.size() > option_name.size()) {
                value = argument.substr(option_name.size() + 1);
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                refuse_option(name, option_name + " needs " + std::string(option->argument));
            }
            if (value.empty())
                refuse_option(name, option_name + " needs " + std::string(option->argument));
            if (!option_arguments().emplace(option_name, value).second)
                refuse_option(name, option_name + " is given twice");
            given.push_back(option_name);
            continue;
        }
        if (own_option(argument) &&
            std::find(given.begin(), given.end(), argument) == given.end()) {
            given.push_back(argument);
            continue;
        }
        // The first argument that is not understood; an option that is, but comes with
        // more, makes the next one the one to name.
        const bool known = argument == "--help" || argument == "-h" || argument == "--version";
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
    if (!current_directory()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), unmapped_directory_message().c_str());
        std::exit(1);
    }
    // Directories the run reads again and again are read once; its own changes keep them exact.
    listings::enable();
    end_run_on_refusal(true);
    return given;
}

const std::string *option_argument(std::string_view name) {
    const auto found = option_arguments().find(name);
    return found == option_arguments().end() ? nullptr : &found->second;
}

const char *program_name() {
    return program_invocation_short_name;
}

} // namespace torva::platform
