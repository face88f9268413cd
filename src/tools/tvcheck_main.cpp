// tvcheck: tells which release the installation in the current directory is and what DOS will
// find in it, changing nothing.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/dos_fs.h"
#include "platform/failure.h"
#include "platform/program_entry.h"
#include "tools/tvcheck_checks.h"

namespace {

// Shared by the ways a report can fail: a name that is not a file, a standard output that cannot
// be written, an exception. It differs from 1, which says that the report was made and holds a
// failure.
constexpr int trouble_code = 2;

// A FIFO or a device where a data file belongs: the report is not made, as the name cannot be
// read the way DOS reads a file.
void refuse_non_file(const std::string &dos_name, std::string_view kind) {
    // kind is a string_view and need not end in a zero byte, so %.*s prints it by its length; the
    // precision argument has to be an int, hence the cast.
    std::fprintf(stderr, "tvcheck: %s is %.*s, not a file\n",
                 torva::platform::escape_controls(dos_name).c_str(), static_cast<int>(kind.size()),
                 kind.data());
    // Ends the process from inside the read that met the name. main prints after the whole report
    // is built, so standard output gets no partial report.
    std::exit(trouble_code);
}

} // namespace

int main(int argc, char **argv) {
    namespace pf = torva::platform;
    namespace tools = torva::tools;
    const auto options = pf::start_program(
        argc, argv,
        {"tvcheck",
         "checks an installation of any release, changing nothing",
         "Checks the Torva BBS installation in the current directory and changes nothing: which "
         "release it is and what to run next; the nine paths of STUFF.DAT as DOS will find them "
         "(a directory, on a mapped drive, every component there, valid 8.3 names, no names "
         "that differ only in case); each data file (there, whole records, one-record files one "
         "record long, readable and writable by the account that owns the home, no case "
         "twins); work files left over; an unfinished run; the backup folders. One line per "
         "finding: OK, WARN or FAIL and the path, then a summary line.",
         {{"--json", "the findings as one JSON object, for scripts"}},
         {{"STUFF.DAT", "or STATUS.DAT: the system file, in the home directory, and every file "
                        "and directory its paths name (read)"},
          {"GFILES\\*", "the data files (read), and the backup folders BACKUP\\*.nnn with "
                        "their journals"}},
         {},
         {{"0", "nothing fails (warnings alone included)"},
          {"1", "something fails, or the current directory lies on no mapped drive"},
          {"2", "trouble: the report could not be made or written, or a name it reads is a "
                "FIFO, a device, a socket or a directory, not a file (one line on standard "
                "error names it)"},
          pf::exit_help::usage}});
    // Has to be set before check_installation, whose reads lead to it.
    pf::on_non_file(refuse_non_file);
    try {
        const tools::CheckReport report = tools::check_installation();
        // --json is the one option declared above, so a non-empty options means that JSON was
        // asked for.
        const std::string text =
            options.empty() ? tools::text_report(report) : tools::json_report(report);
        // fputs may do no more than fill the stdio buffer; the flush brings out an error such as a
        // full disk while the exit code can still tell it.
        if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "tvcheck: cannot write to standard output\n");
            return trouble_code;
        }
        // Warnings do not count: three WARN lines without a FAIL give 0, a single FAIL gives 1.
        return report.count(tools::Level::fail) > 0 ? 1 : 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tvcheck: %s\n", e.what());
        return trouble_code;
    }
}
