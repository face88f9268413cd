#include "installation/transaction.h"

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "installation/release_plan.h"
#include "installation/rollback.h"
#include "platform/dos_fs.h"
#include "platform/dos_names.h"
#include "platform/durable.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"
#include "platform/terminal.h"

namespace torva::installation {
namespace pf = torva::platform;

namespace {

// Room the journal and the folder's own entries take, besides the kept copies.
constexpr std::uint64_t journal_room = 64 * 1024;

enum class Phase { none, backing_up, changing, finished };

struct ActiveRun {
    Phase phase = Phase::none;
    BackupWork work;
    Journal journal;
    std::string folder;
    pf::ExitProc previous_exit = nullptr;
};

ActiveRun &active() {
    // Never destroyed: the roll-back runs in the exit procedures, after the static destructors.
    static auto *run = new ActiveRun;
    return *run;
}

void report_left(const std::vector<std::string> &left, const std::string &folder) {
    console::write_line("Could not put back:");
    for (const std::string &line : left)
        console::write_line("  " + line);
    console::write_line("The backup folder " + pf::full_path(folder) +
                        " keeps them; the next run offers to roll back again.");
}

// A run's folder once everything is back: it goes, and BACKUP with it when the run made it. It
// takes a work name first, so that a removal cut short leaves a work folder that the next run
// removes, and never a folder that looks like a backup.
void remove_rolled_back_folder(const std::string &folder, const Journal &journal) {
    (void)record_state(folder, RunState::rolled_back);
    const std::string parent(backup_parent);
    const bool parent_goes = journal.made_parent && pf::find_entries(parent + "\\*.*").size() == 1;
    const std::string name(pf::last_component(folder));
    const std::string work =
        parent_goes ? pf::work_name(parent) : parent + "\\" + pf::work_name(name);
    if (pf::entry_exists(work)) (void)remove_folder(work);
    if (pf::rename_file(parent_goes ? parent : folder, work) != 0) return;
    (void)pf::sync_parent_directory(work);
    (void)remove_folder(work);
    (void)pf::sync_parent_directory(work);
}

void roll_back_at_exit() {
    ActiveRun &run = active();
    if (run.phase == Phase::backing_up) {
        // Nothing has changed yet: the unfinished backup goes whole.
        if (pf::entry_exists(run.work.work_folder)) (void)remove_folder(run.work.work_folder);
        (void)pf::sync_parent_directory(run.work.work_folder);
    } else if (run.phase == Phase::changing) {
        const auto left = put_back(run.folder, run.journal);
        if (left.empty()) {
            remove_rolled_back_folder(run.folder, run.journal);
            console::write_line("Rolled back: the installation is as it was before this run.");
        } else {
            report_left(left, run.folder);
        }
    }
    run.phase = Phase::none;
    pf::exit_proc() = run.previous_exit;
}

void show_keeping(const std::string &folder) {
    console::write_line("Keeping the files this run changes in " + pf::escape_controls(folder));
}

struct FoundRun {
    std::string folder;
    Journal journal;
};

std::vector<FoundRun> runs_with_journals() {
    std::vector<FoundRun> runs;
    for (const std::string &folder : all_backup_folders()) {
        Journal journal;
        const int code = read_journal(folder, journal);
        if (code == 0) runs.push_back({folder, journal});
        // No journal: a folder of a release that kept none, or no journal of ours.
        if (code == 0 || code == pf::dos_error::file_not_found ||
            code == pf::dos_error::read_past_end)
            continue;
        pf::fail_file_operation("read", folder + "\\" + std::string(journal_name), code);
    }
    return runs;
}

// Every file name the journal knows: the kept files and the names that held none.
std::vector<std::string> journal_paths(const Journal &journal) {
    std::vector<std::string> paths;
    for (const KeptFile &f : journal.files)
        paths.push_back(f.path);
    paths.insert(paths.end(), journal.absent_files.begin(), journal.absent_files.end());
    return paths;
}

// The files that are no longer as the finished run left them: an undo puts back or removes
// them, and what was done to them since is lost.
std::vector<std::string> changed_since(const Journal &journal) {
    std::vector<std::string> changed;
    for (const LeftFile &left : journal.left) {
        LeftFile now;
        if (const int code = look_at_file(left.path, now); code != 0)
            pf::fail_file_operation("read", left.path, code);
        if (now != left) changed.push_back(left.path);
    }
    return changed;
}

} // namespace

bool read_yes_or_no() {
    for (;;) {
        const std::uint8_t raw = console::read_key();
        if (raw == 0) {
            // An extended key: its scan code is no answer (Shift+F6 arrives as 0, 89 = "Y").
            console::read_key();
            continue;
        }
        const char key = pf::ascii_upper(static_cast<char>(raw));
        if (key == 'Y' || key == 'N') {
            console::write_line(std::string(1, key));
            return key == 'Y';
        }
    }
}

bool anything_to_keep(const RunPlan &plan) {
    for (const auto *names : {&plan.replaced, &plan.renamed})
        for (const std::string &name : *names)
            if (pf::file_exists(name)) return true;
    return false;
}

void begin_run(const RunPlan &plan) {
    const std::uint64_t needed = room_needed(plan) + journal_room;
    const std::int64_t available = pf::free_bytes_at(".");
    if (available >= 0 && needed > static_cast<std::uint64_t>(available)) {
        console::write_line("This run needs " + std::to_string(needed) + " bytes free on " +
                            pf::full_path(".").substr(0, 2) + "; there are " +
                            std::to_string(available) + ".");
        console::write_line(nothing_changed_line());
        pf::end_program(pf::dos_error::disk_write_failed);
    }
    ActiveRun &run = active();
    run.work = plan_backup(plan.folder_base);
    if (run.work.final_folder.empty()) {
        console::write_line("There is no free backup folder number left in " +
                            pf::full_path(std::string(backup_parent)) +
                            ": move old backups away first.");
        pf::end_program(pf::dos_error::access_denied);
    }
    if (dry_run()) end_with_plan(plan, needed);
    run.previous_exit = pf::exit_proc();
    pf::exit_proc() = roll_back_at_exit;
    run.phase = Phase::backing_up;
    run.journal = make_backup(plan, run.work, show_keeping);
    pf::end_if_signalled();
    put_backup_in_place(run.work);
    run.folder = pf::full_path(run.work.final_folder);
    run.phase = Phase::changing;
}

void finish_run() {
    // A signal that came during the last step's writing to the disk still stops the run.
    pf::end_if_signalled();
    ActiveRun &run = active();
    // What the run leaves, read back, so that an undo can name what changed after it.
    std::vector<LeftFile> left;
    for (const std::string &path : journal_paths(run.journal)) {
        LeftFile seen;
        if (const int code = look_at_file(path, seen); code != 0)
            pf::fail_file_operation("read", path, code);
        left.push_back(seen);
    }
    if (const int code = record_finished(run.folder, left); code != 0)
        pf::fail_file_operation("write", run.folder + "\\" + std::string(journal_name), code);
    run.phase = Phase::finished;
    // Finished on the disk: a signal from here on stops nothing, and the closing lines that say
    // so are written.
    pf::hold_end_signals();
}

const std::string &run_folder() {
    return active().folder;
}

namespace {
bool rolled_back_in_this_run = false;
} // namespace

std::string_view nothing_changed_line() {
    return rolled_back_in_this_run ? "Nothing else has been changed." : "Nothing has been changed.";
}

void offer_rollback(YesNoReader ask) {
    for (const std::string &folder : leftover_work_folders()) {
        (void)remove_folder(folder);
        (void)pf::sync_parent_directory(folder);
    }
    for (const FoundRun &found : runs_with_journals()) {
        const Journal &journal = found.journal;
        const std::string full = pf::full_path(found.folder);
        if (journal.state == RunState::rolled_back) {
            // Put back already; only its folder was still on its way out.
            remove_rolled_back_folder(found.folder, journal);
            continue;
        }
        if (journal.state != RunState::ready && journal.state != RunState::undoing) continue;
        if (journal.state == RunState::ready) {
            console::write_line("A run of " + journal.program + " begun " + journal.started +
                                " was cut short.");
            console::write_line("The files as they were before it are kept in " +
                                pf::escape_controls(full) + ".");
        } else {
            console::write_line("An undo of the " + journal.program + " run kept in " +
                                pf::escape_controls(full) + ",");
            console::write_line("begun " + journal.state_time + ", was cut short.");
        }
        console::write("Roll back(Y/N)? ");
        if (!ask()) {
            console::write_line(nothing_changed_line());
            pf::end_program(0);
        }
        const auto left = put_back(found.folder, journal);
        if (!left.empty()) {
            report_left(left, found.folder);
            pf::end_program(pf::dos_error::access_denied);
        }
        if (journal.state == RunState::ready) {
            remove_rolled_back_folder(found.folder, journal);
        } else if (const int code = record_state(found.folder, RunState::undone); code != 0) {
            pf::fail_file_operation("write", found.folder + "\\" + std::string(journal_name), code);
        }
        console::write_line("Rolled back: the installation is as it was before that run.");
        rolled_back_in_this_run = true;
    }
}

std::optional<std::string> latest_backup(std::string_view folder_base) {
    const auto numbers = backup_numbers(folder_base);
    for (auto n = numbers.rbegin(); n != numbers.rend(); ++n) {
        const std::string folder = backup_folder_name(folder_base, *n);
        Journal journal;
        // A folder without a journal comes from a release of these tools that kept none.
        if (read_journal(folder, journal) == 0 &&
            (journal.state == RunState::undone || journal.state == RunState::rolled_back))
            continue;
        return pf::full_path(folder);
    }
    return std::nullopt;
}

int undo_latest_run(const std::string &program, std::string_view folder_base, YesNoReader ask) {
    const auto numbers = backup_numbers(folder_base);
    std::optional<FoundRun> target;
    for (auto n = numbers.rbegin(); n != numbers.rend() && !target; ++n) {
        const std::string folder = backup_folder_name(folder_base, *n);
        Journal journal;
        if (read_journal(folder, journal) != 0) continue;
        if (journal.state == RunState::finished) target = FoundRun{folder, journal};
    }
    if (!target) {
        console::write_line("There is no finished run of " + program + " to undo in " +
                            pf::full_path(".") + ".");
        return 0;
    }
    // A later run of another program built on this one's files: that one goes first. Runs are
    // ordered by when their journals took the FINISHED line, to the nanosecond.
    const auto finished_at = [](const std::string &folder) {
        pf::FileTime time;
        (void)pf::get_file_time(folder + "\\" + std::string(journal_name), time);
        return std::pair(time.seconds, time.nanoseconds);
    };
    for (const FoundRun &other : runs_with_journals()) {
        if (other.folder == target->folder || other.journal.state != RunState::finished) continue;
        if (finished_at(other.folder) > finished_at(target->folder)) {
            console::write_line("The " + other.journal.program + " run of " +
                                other.journal.started + " (" + pf::full_path(other.folder) + ")");
            console::write_line("came after it: undo that one first.");
            return pf::dos_error::access_denied;
        }
    }
    const std::string full = pf::full_path(target->folder);
    console::write_line("The " + program + " run of " + target->journal.started +
                        " kept the files it changed in");
    console::write_line(full + ".");
    if (const auto changed = changed_since(target->journal); !changed.empty()) {
        console::write_line("These files have changed since that run ended; undoing it loses "
                            "those changes:");
        for (const std::string &path : changed)
            console::write_line("  " + pf::escape_controls(path));
    }
    console::write("Undo it(Y/N)? ");
    if (!ask()) {
        console::write_line(nothing_changed_line());
        return 0;
    }
    if (const int code = record_state(target->folder, RunState::undoing); code != 0)
        pf::fail_file_operation("write", target->folder + "\\" + std::string(journal_name), code);
    const auto left = put_back(target->folder, target->journal);
    if (!left.empty()) {
        report_left(left, target->folder);
        return pf::dos_error::access_denied;
    }
    if (const int code = record_state(target->folder, RunState::undone); code != 0)
        pf::fail_file_operation("write", target->folder + "\\" + std::string(journal_name), code);
    console::write_line("Undone: the installation is as it was before that run.");
    console::write_line(full + " is marked undone.");
    return 0;
}

} // namespace torva::installation
