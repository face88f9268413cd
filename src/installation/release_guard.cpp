#include "installation/release_guard.h"

#include <cctype>
#include <string>

#include "console/console.h"
#include "installation/backup.h"
#include "installation/release_files.h"
#include "platform/dos_fs.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"

namespace torva::installation {
namespace pf = torva::platform;
using R = Release;

namespace {

constexpr std::uint64_t system_record_size = sizeof(datafiles::SystemConfig);
constexpr std::uint64_t telegard_status_size = 5666;

std::string sentence(std::string text) {
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text + ".";
}

// "This installation looks like release 1.2 (STUFF.DAT, ...); conv10to12 converts release 1."
void say_what_it_is(const ReleaseReport &report, const ConversionSource &source) {
    console::write_line(pf::escape_controls("This installation looks like " + describe(report) +
                                            "; " + std::string(source.program) + " converts " +
                                            std::string(release_name(source.from)) + "."));
    console::write_line(pf::escape_controls(sentence(next_step(report))));
}

[[noreturn]] void refuse(const ReleaseReport &report, const ConversionSource &source,
                         std::string_view operation, std::string_view name, int code) {
    say_what_it_is(report, source);
    console::write_line("Nothing has been changed.");
    if (code == wrong_release_code) pf::end_program(code);
    pf::fail_file_operation(operation, name, code);
}

void ask_or_end(const ReleaseReport &report, const ConversionSource &source, YesNoReader ask) {
    say_what_it_is(report, source);
    console::write("Convert anyway(Y/N)? ");
    if (ask()) return;
    console::write_line("Nothing has been changed.");
    pf::end_program(0);
}

} // namespace

void require_release(const ConversionSource &source, YesNoReader ask) {
    const ReleaseReport report = detect_release();
    const FileFacts status = file_facts("STATUS.DAT"), stuff = file_facts("STUFF.DAT");
    const std::string rename_onto = "rename STATUS.DAT to the existing";

    // The system file: what the program's first file operation would find.
    if (source.from == R::release_12) {
        if (!stuff.exists)
            refuse(report, source, "open", "STUFF.DAT", pf::dos_error::file_not_found);
        if (stuff.size < system_record_size)
            refuse(report, source, "read", "STUFF.DAT", pf::dos_error::read_past_end);
        if (report.release == R::fresh_setup)
            refuse(report, source, "open", report.gfiles_path + "nodes.dat",
                   pf::dos_error::file_not_found);
    } else {
        const char *missing = source.from == R::telegard_25 ? "open" : "rename";
        if (!status.exists)
            refuse(report, source, missing, "STATUS.DAT", pf::dos_error::file_not_found);
        if (stuff.exists)
            refuse(report, source, rename_onto, "STUFF.DAT", pf::dos_error::access_denied);
        const std::uint64_t least =
            source.from == R::telegard_25 ? telegard_status_size : system_record_size;
        if (status.size < least)
            refuse(report, source, "read", "STATUS.DAT", pf::dos_error::read_past_end);
        // A Torva system record read as Telegard's would be turned into garbage.
        if (source.from == R::telegard_25 && status.size >= system_record_size)
            refuse(report, source, {}, {}, wrong_release_code);
    }
    if (report.release == R::cut_short) refuse(report, source, {}, {}, wrong_release_code);

    // The softer evidence: only a consistent picture of another release is worth a question,
    // and a repeated run of the program has its own.
    const ReleaseSet &c = report.candidates;
    if (c.empty() || c.contains(source.from)) return;
    if (c == ReleaseSet{source.to} && !backup_numbers(source.backup_base).empty()) return;
    ask_or_end(report, source, ask);
}

} // namespace torva::installation
