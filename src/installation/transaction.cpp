#include "installation/transaction.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "installation/release_plan.h"
#include "installation/rollback.h"
#include "installation/run_guard.h"
#include "installation/run_journals.h"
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

void report_not_put_back(const std::vector<std::string> &left) {
    console::write_line("Could not put back:");
    for (const std::string &line : left)
        console::write_line("  " + pf::escape_controls(line));
}

void report_left(const std::vector<std::string> &left, const std::string &folder) {
    report_not_put_back(left);
    console::write_line("The backup folder " + pf::escape_controls(pf::full_path(folder)) +
                        " keeps them; the next run offers to roll back again.");
}

// Files put into directories the run made after it began: named once, before the line that
// says the rest is back.
void report_stayed(const std::vector<std::string> &stayed) {
    if (stayed.empty()) return;
    console::write_line("Put there after the run began, these stay where they are, with the "
                        "directories that hold them:");
    for (const std::string &name : stayed)
        console::write_line("  " + pf::escape_controls(name));
}

// The end of the line that says a run is put back: nothing more, or the files that stayed.
std::string but_for(const PutBack &back) {
    return back.stayed.empty() ? "." : ", but for the files above.";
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
        const PutBack back = put_back(run.folder, run.journal);
        if (back.left.empty()) {
            report_stayed(back.stayed);
            remove_rolled_back_folder(run.folder, run.journal);
            console::write_line("Rolled back: the installation is as it was before this run" +
                                but_for(back));
        } else {
            report_left(back.left, run.folder);
        }
    }
    run.phase = Phase::none;
    pf::exit_proc() = run.previous_exit;
}

void show_keeping(const std::string &folder) {
    console::write_line("Keeping the files this run changes in " + pf::escape_controls(folder));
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
    check_bbs_not_running(read_yes_or_no);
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
                            pf::escape_controls(pf::full_path(std::string(backup_parent))) +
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

// A folder passed over is named once in a run, whichever step meets it first.
void say_passed_over(const FoundRun &run) {
    static std::vector<std::string> said;
    if (std::find(said.begin(), said.end(), run.folder) != said.end()) return;
    said.push_back(run.folder);
    console::write_line(damaged_run_text(run));
}
} // namespace

std::string_view nothing_changed_line() {
    return rolled_back_in_this_run ? "Nothing else has been changed." : "Nothing has been changed.";
}

void offer_rollback(const RunProgram &running, YesNoReader ask) {
    for (const std::string &folder : leftover_work_folders()) {
        (void)remove_folder(folder);
        (void)pf::sync_parent_directory(folder);
    }
    for (const FoundRun &found : find_runs(running)) {
        if (!found.has_journal() && found.damage.empty()) continue;
        if (!found.usable()) {
            say_passed_over(found);
            continue;
        }
        const Journal &journal = found.journal();
        const std::string full = pf::escape_controls(pf::full_path(found.folder));
        if (journal.state == RunState::rolled_back) {
            // Put back already; only its folder was still on its way out.
            remove_rolled_back_folder(found.folder, journal);
            continue;
        }
        if (journal.state != RunState::ready && journal.state != RunState::undoing) continue;
        const std::string program = pf::escape_controls(journal.program);
        if (journal.state == RunState::ready) {
            console::write_line("A run of " + program + " begun " +
                                pf::escape_controls(journal.started) + " was cut short.");
            console::write_line("The files as they were before it are kept in " + full + ".");
        } else {
            console::write_line("An undo of the " + program + " run kept in " + full + ",");
            console::write_line("begun " + pf::escape_controls(journal.state_time) +
                                ", was cut short.");
        }
        console::write("Roll back(Y/N)? ");
        if (!ask()) {
            console::write_line(nothing_changed_line());
            pf::end_program(0);
        }
        if (const auto problems = kept_files_not_as_kept(found.folder, journal); !problems.empty()) {
            report_left(problems, found.folder);
            console::write_line(nothing_changed_line());
            pf::end_program(pf::dos_error::access_denied);
        }
        check_bbs_not_running(ask);
        // A run cut short changed nothing that has not changed since its journal was written.
        const PutBack back =
            put_back(found.folder, journal,
                     journal.state == RunState::ready
                         ? std::optional<pf::FileTime>(found.reading.written)
                         : std::nullopt);
        if (!back.left.empty()) {
            report_left(back.left, found.folder);
            pf::end_program(pf::dos_error::access_denied);
        }
        report_stayed(back.stayed);
        if (journal.state == RunState::ready) {
            remove_rolled_back_folder(found.folder, journal);
        } else if (const int code = record_state(found.folder, RunState::undone); code != 0) {
            pf::fail_file_operation("write", found.folder + "\\" + std::string(journal_name), code);
        }
        console::write_line("Rolled back: the installation is as it was before that run" +
                            but_for(back));
        rolled_back_in_this_run = true;
    }
}

std::optional<std::string> latest_backup(std::string_view folder_base) {
    const auto numbers = backup_numbers(folder_base);
    for (auto n = numbers.rbegin(); n != numbers.rend(); ++n) {
        const std::string folder = backup_folder_name(folder_base, *n);
        // A folder without a journal comes from a release of these tools that kept none.
        const JournalReading reading = read_journal(folder);
        if (reading.status == JournalReading::Status::read &&
            (reading.journal.state == RunState::undone ||
             reading.journal.state == RunState::rolled_back))
            continue;
        return pf::full_path(folder);
    }
    return std::nullopt;
}

int undo_latest_run(const RunProgram &running, YesNoReader ask) {
    const std::string program(running.name);
    const auto numbers = backup_numbers(running.folder_base);
    std::optional<FoundRun> target;
    for (auto n = numbers.rbegin(); n != numbers.rend() && !target; ++n) {
        FoundRun run = look_at_run(backup_folder_name(running.folder_base, *n), running);
        if (!run.damage.empty()) {
            // What it did is not known, so no older run can be undone past it.
            say_passed_over(run);
            console::write_line("--undo does not go past it: move it out of " +
                                pf::escape_controls(pf::full_path(std::string(backup_parent))) +
                                " first.");
            return pf::dos_error::access_denied;
        }
        if (run.usable() && run.journal().state == RunState::finished) target = std::move(run);
    }
    if (!target) {
        console::write_line("There is no finished run of " + program + " to undo in " +
                            pf::escape_controls(pf::full_path(".")) + ".");
        return 0;
    }
    const Journal &journal = target->journal();
    // A later run of another program built on this one's files: that one goes first. Runs are
    // ordered by when their journals took the FINISHED line, to the nanosecond.
    const auto finished_at = [](const std::string &folder) {
        pf::FileTime time;
        (void)pf::get_file_time(folder + "\\" + std::string(journal_name), time);
        return std::pair(time.seconds, time.nanoseconds);
    };
    for (const FoundRun &other : find_runs(running)) {
        if (other.folder == target->folder || !other.usable() ||
            other.journal().state != RunState::finished)
            continue;
        if (finished_at(other.folder) > finished_at(target->folder)) {
            console::write_line("The " + pf::escape_controls(other.journal().program) + " run of " +
                                pf::escape_controls(other.journal().started) + " (" +
                                pf::escape_controls(pf::full_path(other.folder)) + ")");
            console::write_line("came after it: undo that one first.");
            return pf::dos_error::access_denied;
        }
    }
    const std::string full = pf::escape_controls(pf::full_path(target->folder));
    console::write_line("The " + program + " run of " + pf::escape_controls(journal.started) +
                        " kept the files it changed in");
    console::write_line(full + ".");
    if (const auto changed = changed_since(journal); !changed.empty()) {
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
    if (const auto problems = kept_files_not_as_kept(target->folder, journal); !problems.empty()) {
        report_not_put_back(problems);
        console::write_line(nothing_changed_line());
        return pf::dos_error::access_denied;
    }
    check_bbs_not_running(ask);
    if (const int code = record_state(target->folder, RunState::undoing); code != 0)
        pf::fail_file_operation("write", target->folder + "\\" + std::string(journal_name), code);
    const PutBack back = put_back(target->folder, journal);
    if (!back.left.empty()) {
        report_left(back.left, target->folder);
        return pf::dos_error::access_denied;
    }
    report_stayed(back.stayed);
    if (const int code = record_state(target->folder, RunState::undone); code != 0)
        pf::fail_file_operation("write", target->folder + "\\" + std::string(journal_name), code);
    console::write_line("Undone: the installation is as it was before that run" + but_for(back));
    console::write_line(full + " is marked undone.");
    return 0;
}

} // namespace torva::installation
