/*
 * Reads the journals in the backup folders and judges whether each can be believed before its
 * folder is acted on. find_runs passes every backup folder to look_at_run, which reads the journal
 * and has damage_of test it: first that it could be read, then that its program fits the folder's
 * name, then that its paths lie inside the installation, and last, for a journal at READY, that
 * file times do not contradict it. The first objection found becomes the run's damage text, and an
 * empty text means there was none. Nothing here changes a file.
 */
#include "installation/run_journals.h"

#include <algorithm>
#include <utility>

#include "datafiles/system_config.h"
#include "datafiles/telegard_status.h"
#include "installation/backup.h"
#include "installation/release_files.h"
#include "installation/rollback.h"
#include "platform/dos_fs.h"
#include "platform/dos_names.h"
#include "platform/failure.h"

namespace torva::installation {
namespace pf = torva::platform;
namespace df = torva::datafiles;

namespace {

// Strictly earlier, seconds first and nanoseconds to break a tie. Equal times do not count as
// before, so a change stamped at the journal's own moment is not taken as older than it.
bool before(const pf::FileTime &a, const pf::FileTime &b) {
    return std::pair(a.seconds, a.nanoseconds) < std::pair(b.seconds, b.nanoseconds);
}

// A folder as a prefix of the names in it: "C:\BBS\GFILES\".
std::string place_of(std::string_view path) {
    // Blanks at both ends are dropped first, so a field of blanks gives no place at all. The
    // closing backslash matters to the prefix test in outside_places: without it C:\BBS would also
    // take in C:\BBS2.
    std::string text(path);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(text.begin());
    if (text.empty()) return {};
    std::string full = pf::full_path(pf::strip_trailing_backslashes(text));
    if (full.empty()) return {};
    if (full.back() != '\\') full += '\\';
    return full;
}

// The folders a system record names, read as the record of whichever release its size shows.
void add_record_places(std::string_view name, std::vector<std::string> &places) {
    // A file too short for either record adds nothing: it falls to the SystemConfig branch, where
    // read_record finds too few bytes and returns none.
    const FileFacts facts = file_facts(name);
    if (!facts.exists) return;
    std::vector<std::string> paths;
    if (facts.size >= sizeof(df::TelegardStatus) && facts.size < sizeof(df::SystemConfig)) {
        if (const auto t = read_record<df::TelegardStatus>(name, 0))
            paths = {t->gfiles_path.str(), t->afiles_path.str(), t->menus_path.str(),
                     t->trap_path.str(),   t->msgs_path.str(),   t->tfiles_path.str(),
                     t->temp_path.str(),   t->swap_path.str()};
    } else if (const auto s = read_record<df::SystemConfig>(name, 0)) {
        paths = {s->stuff_path.str(), s->gfiles_path.str(), s->afiles_path.str(),
                 s->menus_path.str(), s->trap_path.str(),   s->msgs_path.str(),
                 s->tfiles_path.str(), s->temp_path.str(),  s->swap_path.str()};
    }
    for (const std::string &path : paths)
        if (std::string place = place_of(path); !place.empty()) places.push_back(place);
}

// Where the runs of the installation keep their files: the home directory and the folders its
// system record names, as it is now and as the folder kept it. TVSETUP makes the folders the
// SysOp types, which its journal names as directories.
std::vector<std::string> installation_places(std::string_view folder, const Journal &journal) {
    // The home directory is in the list from the start, so a journal can still be judged when
    // neither system file can be read.
    std::vector<std::string> places{place_of(".")};
    for (const char *name : {"STUFF.DAT", "STATUS.DAT"}) {
        add_record_places(name, places);
        const std::string full = pf::full_path(name);
        // The kept copy is read as well because the run may have replaced the system file with one
        // that names other folders; paths in the journal may lie in the old ones.
        for (const KeptFile &kept : journal.files)
            if (kept.path == full) add_record_places(std::string(folder) + "\\" + kept.kept, places);
    }
    if (const RunProgram *program = run_program_named(journal.program);
        program != nullptr && !program->converts) {
        for (const KeptDirectory &d : journal.directories)
            places.push_back(d.path + "\\");
        for (const std::string &d : journal.absent_directories)
            places.push_back(d + "\\");
    }
    return places;
}

std::string outside_places(std::string_view folder, const Journal &journal) {
    const std::vector<std::string> places = installation_places(folder, journal);
    const auto inside = [&](const std::string &path) {
        const std::string as_place = path + "\\";
        return std::any_of(places.begin(), places.end(),
                           [&](const std::string &place) { return as_place.starts_with(place); });
    };
    // All four lists count, the absent names too, because put_back deletes the absent files it
    // finds and removes the absent directories once they are empty.
    std::vector<std::string> names;
    for (const KeptFile &f : journal.files)
        names.push_back(f.path);
    for (const std::string &f : journal.absent_files)
        names.push_back(f);
    for (const KeptDirectory &d : journal.directories)
        names.push_back(d.path);
    for (const std::string &d : journal.absent_directories)
        names.push_back(d);
    for (const std::string &name : names)
        if (!inside(name))
            return "it names " + name + ", outside the home directory and the folders of the "
                                        "installation";
    return {};
}

// What a journal that stops at READY says, against what is there: a run changes files and
// directories only after its journal is written, so a name it speaks of whose entry, or whose
// folder, has not changed since before then shows what the run found. A name it calls empty
// must still be empty; a kept file still in its place must be the kept one; a kept file or
// directory gone from a folder unchanged since cannot have been taken away by the run.
std::string there_before(std::string_view folder, const JournalReading &reading) {
    const Journal &journal = reading.journal;
    // A name whose change time cannot be read counts as changed. It then proves nothing, and the
    // journal is not faulted for it.
    const auto unchanged = [&](const std::string &name) {
        pf::FileTime changed;
        return pf::get_change_time(name, changed) == 0 && before(changed, reading.written);
    };
    // Removing an entry changes the time of the directory that holds it, so an older time there
    // shows that nothing was taken out since the journal was written. A parent that is itself gone
    // gives no such evidence.
    const auto folder_unchanged = [&](const std::string &name) {
        const std::string parent = pf::strip_trailing_backslashes(pf::folder_part(name));
        return !parent.empty() && directory_exists(parent) && unchanged(parent);
    };
    const std::string was_there = ", but it was there, unchanged, before the journal was written";
    const std::string was_not = ", but its folder has not changed since before the journal was "
                                "written";
    for (const std::string &name : journal.absent_files)
        if (pf::file_exists(name) && unchanged(name))
            return "it says " + name + " held no file" + was_there;
    for (const std::string &name : journal.absent_directories)
        if (directory_exists(name) && unchanged(name))
            return "it says the directory " + name + " was not there" + was_there;
    for (const KeptFile &kept : journal.files) {
        if (pf::file_exists(kept.path)) {
            // The journal is faulted only when the file in place clearly differs and the folder's
            // copy still matches what was recorded. An unreadable file is no proof, and a bad kept
            // copy is left to kept_files_not_as_kept to report.
            if (unchanged(kept.path) && holds_kept(kept.path, kept) == KeptMatch::different &&
                holds_kept(std::string(folder) + "\\" + kept.kept, kept) == KeptMatch::same)
                return "it keeps for " + kept.path + " a file that is not the one there "
                                                     "before the journal was written";
        } else if (folder_unchanged(kept.path)) {
            return "it keeps " + kept.path + ", which is gone" + was_not;
        }
    }
    for (const KeptDirectory &d : journal.directories)
        if (!directory_exists(d.path) && folder_unchanged(d.path))
            return "it says the directory " + d.path + " was there, which is gone" + was_not;
    return {};
}

// The order counts: the journal's contents are used only once its status is read, and the names it
// gives are looked up on the disk for there_before only after they proved to lie inside the
// installation.
std::string damage_of(std::string_view folder, const JournalReading &reading,
                      const RunProgram &running) {
    using Status = JournalReading::Status;
    switch (reading.status) {
    case Status::absent:
        // A folder without a journal is not damaged, so callers must look at the reading's status
        // too before they take an empty damage text for a usable journal.
        return {};
    case Status::damaged:
        return reading.problem;
    case Status::unreadable:
        return "JOURNAL.TXT cannot be read (" + pf::describe_dos_error(reading.code) + ")";
    case Status::read:
        break;
    }
    const Journal &journal = reading.journal;
    const std::string base = folder_base_of(folder);
    const RunProgram *known = run_program_named(journal.program);
    // The running program's own journal passes on its name and folder base alone, without needing
    // an entry in run_programs.
    const bool own = journal.program == running.name && base == running.folder_base;
    if (!own) {
        if (known == nullptr)
            return "it names the program " + journal.program + ", which keeps no backup folders";
        if (known->folder_base != base)
            return "it names " + journal.program + ", whose backup folders are BACKUP\\" +
                   std::string(known->folder_base) + ".nnn";
    }
    if (std::string outside = outside_places(folder, journal); !outside.empty()) return outside;
    // The comparison with the disk holds only at READY; for a journal in another state the checks
    // end with the paths.
    if (journal.state == RunState::ready) return there_before(folder, reading);
    return {};
}

} // namespace

// The pointer leads into the run_programs table, so callers do not own it; an unknown name gives
// null. Names must match exactly.
const RunProgram *run_program_named(std::string_view name) {
    for (const RunProgram &program : run_programs)
        if (program.name == name) return &program;
    return nullptr;
}

std::string folder_base_of(std::string_view folder) {
    const std::string_view name = pf::last_component(folder);
    // C:\BBS\BACKUP\CONV1012.001 gives CONV1012. A name without a dot is returned whole, since
    // substr then runs to the end.
    return std::string(name.substr(0, name.find('.')));
}

FoundRun look_at_run(std::string_view folder, const RunProgram &running) {
    // The damage starts out empty and is filled in next, because damage_of needs the reading
    // already stored in the run.
    FoundRun run{std::string(folder), read_journal(folder), {}};
    run.damage = damage_of(folder, run.reading, running);
    return run;
}

std::vector<FoundRun> find_runs(const RunProgram &running) {
    std::vector<FoundRun> runs;
    // Damaged runs stay in the list, in the order all_backup_folders gives, so a caller must test
    // damage before acting on an entry.
    for (const std::string &folder : all_backup_folders())
        runs.push_back(look_at_run(folder, running));
    return runs;
}

std::string damaged_run_text(const FoundRun &run) {
    // The folder's name and the damage text, which may quote names from the journal, are escaped
    // so that control characters in them do not reach the screen raw.
    return "Passed over: the journal in " + pf::escape_controls(pf::full_path(run.folder)) +
           " is damaged or not this installation's (" + pf::escape_controls(run.damage) +
           "); nothing in that folder is acted on.";
}

} // namespace torva::installation
