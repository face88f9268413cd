// tvdump: shows the BBS's data files by field name and compares two versions of them. It reads
// and never writes, so it may run anywhere, also outside the BBS home directory.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive_map.h"
#include "platform/program_entry.h"
#include "tools/tvdump.h"

namespace {

using namespace torva::tools;

namespace pf = torva::platform;

// The text is built on the first call and lives until the program ends, so the reference stays
// valid. It feeds only the help and version output: the options are recognised by the chain of
// comparisons in main(), and the exit codes here are plain strings. A new option or code must
// therefore be entered in both places.
const pf::ProgramInfo &program_info() {
    static const pf::ProgramInfo info{
        "tvdump",
        "shows and compares data files of every release, changing nothing",
        "Shows the records of BBS data files field by field, and changes nothing. FILE is a host "
        "path or a DOS name through the drive mapping (C:\\BBS\\GFILES\\USER.LST), found "
        "without regard to case. The layout comes from the file's name and, where one name has "
        "had several layouts (STATUS.DAT, EVENTS.DAT, POLIST.DAT, MODEM.DAT), from its size. "
        "Damaged data is shown with a mark: a text whose length byte is above its capacity (cut "
        "to the capacity), a trailing partial record (with its bytes), a file of the wrong size.",
        {{"--type", "use layout NAME (see --layouts) whatever the file's name", "NAME"},
         {"--layouts", "list every layout with its fields: offset, width, encoding, name"},
         {"--json", "one JSON object per record (JSON Lines), for scripts"},
         {"--record", "only record N (records count from 0)", "N"},
         {"--records", "only records A to B", "A-B"},
         {"--field", "only these fields (the option may be given more than once)", "NAME,..."},
         {"--raw", "each field's stored bytes in hex as well"},
         {"--show-secrets", "passwords as stored; without it they are masked"},
         {"--diff",
          "compare two versions field by field, record by record: two files, "
          "a file and the folder holding its namesake, or the matching files "
          "of two folders (BACKUP\\CONV1213.001 GFILES)",
          "OLD NEW"}},
        {{"FILE...", "the data files named (read only)"}},
        {},
        {{"0", "shown, or (--diff) the files are equal"},
         {"1", "(--diff) they differ"},
         {"2", "a file could not be read (a FIFO, a device or a socket is refused with a line "
               "saying what it is, not a file), fits no layout or lacks a named field, or the "
               "output could not be written"},
         {"64", "the command line was not understood"}},
        "Usage: tvdump [OPTION...] FILE...\n"
        "       tvdump --diff OLD NEW [OPTION...]\n"
        "       tvdump --layouts\n",
        false};
    return info;
}

// Ends every run that has output to deliver. std::exit does not destroy main's local objects, so
// the buffer is flushed here by hand. A failed write overrides `code`: a --diff that found its
// files equal still ends with trouble if the result could not be written.
[[noreturn]] void finish(Output &out, int code) {
    if (!out.flush()) {
        complain("cannot write to standard output");
        std::exit(tvdump_exit::trouble);
    }
    std::exit(code);
}

// Exits without a flush, which loses nothing because it is called only before any output has been
// put in a buffer.
[[noreturn]] void usage(const std::string &message) {
    complain(message + " (see tvdump --help)");
    std::exit(tvdump_exit::usage);
}

// Accepts decimal digits only, and the whole text must be used up: "12" gives 12, while "12x",
// "+5", " 5", an empty text and a number too large for 64 bits are refused. `value` may already be
// changed on a refusal ("12x" leaves 12 in it), so callers must not go on with it.
bool parse_number(std::string_view text, std::uint64_t &value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace

int main(int argc, char **argv) {
    pf::keep_drive_map(); // read once, however many names are looked up
    DumpOptions options;
    std::vector<std::string> files;
    bool layouts = false, diff = false;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i], value;
        const bool option = arg.starts_with("--") && arg.size() > 2;
        // The first '=' splits, so a value may itself contain one: "--field=A=B" becomes "--field"
        // with the value "A=B". A file name containing '=' is left whole, because only long
        // options are split.
        const std::size_t equals = arg.find('=');
        bool has_value = false;
        if (option && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
            has_value = true;
        }
        // Call this at most once per option, since without an inline value it moves `i` on and so
        // consumes the next argument. That argument is taken even if it starts with a dash:
        // "--type --json" looks for a layout named "--json". `has_value` keeps "--type=" (an empty
        // value) apart from "--type" with nothing after it.
        const auto take_value = [&]() -> std::string {
            if (has_value) return value;
            if (i + 1 >= args.size()) usage("option " + arg + " needs a value");
            return args[++i];
        };
        // Acts at once, in command-line order: a wrong option before --help is still reported, one
        // after it is never looked at.
        if (arg == "--help" || arg == "-h") {
            Output out(stdout);
            out.buffer() += pf::help_text(program_info()) + pf::drives_of_this_run();
            finish(out, tvdump_exit::ok);
        } else if (arg == "--version") {
            Output out(stdout);
            out.buffer() += pf::version_line(program_info());
            finish(out, tvdump_exit::ok);
        } else if (arg == "--layouts") {
            layouts = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--raw") {
            options.render.raw = true;
        } else if (arg == "--show-secrets") {
            options.render.show_secrets = true;
        } else if (arg == "--diff") {
            diff = true;
        } else if (arg == "--type") {
            options.type = take_value();
            if (!torva::datafiles::find_layout(options.type))
                usage("no layout is called '" + options.type + "'; tvdump --layouts lists them");
        } else if (arg == "--record") {
            const std::string n = take_value();
            if (!parse_number(n, options.first_record)) usage("--record wants a number: " + n);
            options.last_record = options.first_record;
        } else if (arg == "--records") {
            const std::string range = take_value();
            const std::size_t dash = range.find('-');
            // The order of the tests matters: the dash must exist before the text is cut at it,
            // and both ends must be parsed before they are compared. "3-7" gives 3 and 7, and
            // "5-5" is one record; "3-", "-7", "3-7-9" and "7-3" are refused.
            if (dash == std::string::npos ||
                !parse_number(std::string_view(range).substr(0, dash), options.first_record) ||
                !parse_number(std::string_view(range).substr(dash + 1), options.last_record) ||
                options.last_record < options.first_record)
                usage("--records wants a range A-B with A <= B: " + range);
        } else if (arg == "--field") {
            const std::string list = take_value();
            // Empty names are skipped: "A,,B" adds A and B. At the last name `comma` becomes the
            // list's size, so `start` ends one past it and stops the loop.
            for (std::size_t start = 0; start <= list.size();) {
                std::size_t comma = list.find(',', start);
                if (comma == std::string::npos) comma = list.size();
                if (comma > start) options.fields.push_back(list.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (option || (arg.starts_with("-") && arg.size() > 1)) {
            // A lone "--" also ends up here, so it does not mark the end of the options; a lone
            // "-" counts as a file name. The message uses args[i] because `arg` has lost its
            // "=value" part.
            usage("unknown option '" + args[i] + "'");
        } else {
            files.push_back(args[i]);
        }
    }

    Output out(stdout);
    if (layouts) {
        if (diff || !files.empty()) usage("--layouts takes no files");
        torva::tools::list_layouts(out);
        finish(out, tvdump_exit::ok);
    }
    if (diff) {
        if (files.size() != 2) usage("--diff compares two files or folders: OLD NEW");
        finish(out, diff_paths(files[0], files[1], options, out));
    }
    if (files.empty()) usage("no file named");
    int result = tvdump_exit::ok;
    for (const std::string &file : files) {
        const int code = dump_file(file, options, out);
        // A file that fails does not stop the ones after it, and a later success does not hide the
        // failure.
        if (code != tvdump_exit::ok) result = code;
        out.flush(); // a complaint on standard error comes after the records before it
    }
    finish(out, result);
}
