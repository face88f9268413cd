/*
 * Turns a RunPlan into the lines a dry run shows, then ends the program. The flag set here is
 * asked by begin_run once the room and the backup folder number have been checked; if it is on,
 * end_with_plan prints what plan_lines gathers. Gathering only looks at the disk, so the lines
 * tell its state at that moment.
 */
#include "installation/release_plan.h"

#include <algorithm>

#include "console/console.h"
#include "datafiles/layout_registry.h"
#include "datafiles/new_data_file.h"
#include "installation/release_files.h"
#include "platform/dos_fs.h"
#include "platform/dos_names.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"

namespace torva::installation {
namespace df = torva::datafiles;
namespace pf = torva::platform;

namespace {

// "1 record of 3647 bytes now", or the size alone for a file no layout fits.
std::string holds_now(const std::string &name) {
    const FileFacts facts = file_facts(name);
    const df::LayoutChoice choice = df::choose_layout(pf::last_component(name), facts.size);
    // A record size of 0 is turned away along with a missing layout, since the size divides below.
    if (!choice.layout || choice.layout->record_size == 0)
        return std::to_string(facts.size) + " bytes now";
    const std::uint64_t records = facts.size / choice.layout->record_size;
    std::string text = std::to_string(records) + (records == 1 ? " record" : " records") + " of " +
                       std::to_string(choice.layout->record_size) + " bytes";
    // Bytes past the last whole record are shown, not dropped: 7300 bytes in 3647-byte records
    // read as "2 records of 3647 bytes and 6 bytes more now".
    if (const std::uint64_t rest = facts.size % choice.layout->record_size; rest != 0)
        text += " and " + std::to_string(rest) + " bytes more";
    return text + " now";
}

bool is_work_file(const std::string &name, const RunPlan &plan) {
    return std::find(plan.work_files.begin(), plan.work_files.end(), name) !=
           plan.work_files.end();
}

bool dry_run_asked = false;

} // namespace

void set_dry_run(bool on) {
    dry_run_asked = on;
}

bool dry_run() {
    return dry_run_asked;
}

// begin_run comes here before it installs its exit procedure and makes the backup, so ending
// leaves nothing to roll back.
void end_with_plan(const RunPlan &plan, std::uint64_t room_needed) {
    console::write_line("Dry run: nothing has been changed. " + plan.program + " would");
    for (const std::string &line : plan_lines(plan, room_needed))
        console::write_line("  " + pf::escape_controls(line));
    pf::end_program(0);
}

std::vector<std::string> plan_lines(const RunPlan &plan, std::uint64_t room_needed) {
    std::vector<std::string> lines;
    for (const std::string &name : plan.replaced) {
        // A name listed both as replaced and as a work file gets no line; the match is on the
        // exact spelling in the plan.
        if (is_work_file(name, plan)) continue;
        const std::string shown = pf::full_path(name);
        lines.push_back(file_facts(name).exists ? "replace " + shown + " (" + holds_now(name) + ")"
                                                : "create " + shown);
    }
    for (const std::string &name : plan.renamed)
        lines.push_back("rename " + pf::full_path(name) + " (" + holds_now(name) + ")");
    // The plan names the directories the run may make or remove, each as often as a step does.
    std::vector<std::string> directories;
    for (const std::string &name : plan.directories) {
        const std::string shown = pf::full_path(name);
        // Compared by full path, and searched in a plain list so that the lines keep the plan's
        // order.
        if (std::find(directories.begin(), directories.end(), shown) != directories.end()) continue;
        directories.push_back(shown);
        lines.push_back(directory_exists(name)
                            ? "remove or remake the directory " + shown + " (there now)"
                            : "make the directory " + shown +
                                  " where a step needs it (not there now)");
    }
    // The same call begin_run makes, so the folder named is the one the run would take. begin_run
    // itself ends on an empty final_folder before it asks for a dry run, so the line about no free
    // number is for other callers.
    const BackupWork work = plan_backup(plan.folder_base);
    lines.push_back(work.final_folder.empty()
                        ? "find no free backup folder number: move old backups away first"
                        : "keep the files as they are now in " + pf::full_path(work.final_folder));
    const std::int64_t free = pf::free_bytes_at(".");
    // A negative count means the free room is not known, and the bracket is left out. The room
    // needed comes from the caller; begin_run has already added its allowance for the journal.
    lines.push_back("need " + std::to_string(room_needed) + " bytes of free room" +
                    (free < 0 ? std::string() : " (" + std::to_string(free) + " free)"));
    return lines;
}

} // namespace torva::installation
