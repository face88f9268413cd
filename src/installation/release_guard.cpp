#include "installation/release_guard.h"

#include <string>

#include "console/console.h"
#include "datafiles/telegard_status.h"
#include "installation/backup.h"
#include "installation/release_files.h"
#include "installation/transaction.h"
#include "platform/dos_fs.h"
#include "platform/dos_names.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"

namespace torva::installation {
namespace pf = torva::platform;
using R = Release;

namespace {

constexpr std::uint64_t system_record_size = sizeof(datafiles::SystemConfig);
constexpr std::uint64_t telegard_status_size = sizeof(datafiles::TelegardStatus);

std::string sentence(std::string text) {
    if (!text.empty())
        text[0] = platform::ascii_upper(text[0]);
    return text + ".";
}

// "This installation looks like release 1.2 (STUFF.DAT, ...); conv10to12 converts release 1."
void say_what_it_is(const ReleaseReport &report, const ConversionSource &source) {
    const bool told = report.release != Release::unknown || !report.candidates.empty();
    const std::string what = told ? "This installation looks like " + describe(report)
                                  : "The files do not tell which release this installation is" +
                                        describe(report).substr(std::string("unknown").size());
    console::write_line(pf::escape_controls(what + "; " + std::string(source.program) +
                                            " converts " + std::string(release_name(source.from)) +
                                            "."));
    console::write_line(pf::escape_controls(sentence(next_step(report))));
}

[[noreturn]] void refuse(const ReleaseReport &report, const ConversionSource &source) {
    say_what_it_is(report, source);
    console::write_line(nothing_changed_line());
    pf::end_program(wrong_release_code);
}

void ask_or_end(const ReleaseReport &report, const ConversionSource &source, YesNoReader ask) {
    say_what_it_is(report, source);
    console::write("Convert anyway(Y/N)? ");
    if (ask()) return;
    console::write_line(nothing_changed_line());
    pf::end_program(0);
}

} // namespace

void require_release(const ConversionSource &source, YesNoReader ask) {
    const ReleaseReport report = detect_release();
    const FileFacts status = file_facts("STATUS.DAT"), stuff = file_facts("STUFF.DAT");

    // A system file the program cannot convert: the program's own checks, which come next and
    // before its first change, end it with the code and report its first file operation would
    // give; what the installation looks like comes first.
    bool explained = false;
    if (source.from == R::release_12) {
        explained =
            !stuff.exists || stuff.size < system_record_size || report.release == R::fresh_setup;
    } else {
        const std::uint64_t least =
            source.from == R::telegard_25 ? telegard_status_size : system_record_size;
        explained = !status.exists || stuff.exists || status.size < least;
    }
    if (explained) {
        say_what_it_is(report, source);
        return;
    }
    // A Torva system record read as Telegard's would be turned into garbage.
    if (source.from == R::telegard_25 && status.size == system_record_size) refuse(report, source);
    // A run whose journal says it stopped half way: its files are of two releases until it is
    // rolled back. (Work files alone leave every data file whole, and the run replaces them.)
    if (report.unfinished_run) refuse(report, source);

    // The softer evidence: only a consistent picture of another release is worth a question,
    // and a repeated run of the program has its own.
    const ReleaseSet &c = report.candidates;
    if (c.empty() || c.contains(source.from)) return;
    if (c == ReleaseSet{source.to} && !backup_numbers(source.backup_base).empty()) return;
    ask_or_end(report, source, ask);
}

} // namespace torva::installation
