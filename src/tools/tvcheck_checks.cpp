#include "tools/tvcheck_checks.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "datafiles/layout_registry.h"
#include "datafiles/system_config.h"
#include "datafiles/telegard_status.h"
#include "installation/backup.h"
#include "installation/release_files.h"
#include "installation/run_journals.h"
#include "platform/cp437.h"
#include "platform/dos_fs.h"
#include "platform/dos_view.h"
#include "platform/failure.h"
#include "platform/drive_map.h"
#include "platform/emulator_processes.h"

namespace torva::tools {
namespace df = torva::datafiles;
namespace in = torva::installation;
namespace pf = torva::platform;
using R = in::Release;

namespace {

// Used as a mask: data_files intersects it with the possible releases to choose between the older
// and the newer layouts.
const in::ReleaseSet before_12{R::telegard_25, R::release_1, R::release_11};

// A data file the BBS reads from GFILES, the layouts (by their record's name in the registry of
// layouts) it has in Telegard's installation, before release 1.2 and from 1.2 on, and the
// releases in which it must be there: those whose conversion or BBS needs it. No layout: a
// file of those releases this check does not read.
struct DataFile {
    // Appended directly to the GFILES path, both to search for the file and to name it in a
    // finding.
    const char *name; // a DOS mask for the files of a kind ("*.DIR")
    // A null layout makes data_files pass over the file, without even a finding that it is
    // missing.
    const char *telegard;
    const char *before_12;
    const char *from_12;
    // One release in common with the possible ones is enough to make a missing file a FAIL. An
    // empty set never does.
    in::ReleaseSet needed;
};

// Also the fallback of possible() when detection leaves no candidate at all.
const in::ReleaseSet every{R::telegard_25, R::release_1,  R::release_11,
                           R::release_12,  R::release_13, R::fresh_setup};
// Doubles as a marker: data_files and needed_by compare a file's needed set with it for equality.
// EVENTS.DAT, which lists telegard_25 as well, is therefore not treated as one of these files.
const in::ReleaseSet fresh{R::fresh_setup};

// Findings come out in the order of these rows. The layout names must match the registry's, since
// a name find_layout does not know is reported as a FAIL.
const DataFile known_data_files[] = {
    {"STRING.DAT", "StringTable", "StringTable", "StringTable", every},
    {"USER.LST", "UserRecord", "UserRecord", "UserRecord", every},
    {"POLIST.DAT", "LegacyProtocolEntry", "LegacyProtocolEntry", "ProtocolEntry", before_12},
    {"NODES.DAT", nullptr, "NodeRecord", "NodeRecord", {R::release_12}},
    {"MODEM.DAT", "TelegardModem", nullptr, nullptr, {R::telegard_25}},
    {"EVENTS.DAT", "TelegardEvent", "EventRecord", "EventRecord", {R::telegard_25, R::fresh_setup}},
    {"MODEM1.DAT", nullptr, "ModemConfig", "ModemConfig", fresh},
    {"FIDONET.DAT", nullptr, "FidoNetConfig", "FidoNetConfig", fresh},
    {"NAMES.LST", nullptr, "NameIndexEntry", "NameIndexEntry", fresh},
    {"MACRO.LST", nullptr, "MacroRecord", "MacroRecord", fresh},
    {"BOARDS.DAT", nullptr, "BoardRecord", "BoardRecord", fresh},
    {"UPLOADS.DAT", nullptr, "FileAreaRecord", "FileAreaRecord", fresh},
    {"ZLOG.DAT", nullptr, "ZlogEntry", "ZlogEntry", fresh},
    {"LASTON.DAT", nullptr, "LastCallerEntry", "LastCallerEntry", fresh},
    {"GFILES.DAT", nullptr, "GfilesEntry", "GfilesEntry", fresh},
    {"VERBOSE.DAT", nullptr, "VerboseRecord", "VerboseRecord", fresh},
    {"VOTING.DAT", nullptr, "VotingTopic", "VotingTopic", fresh},
    {"SHORTMSG.DAT", nullptr, "ShortMessage", "ShortMessage", fresh},
    {"*.DIR", nullptr, "FileDirEntry", "FileDirEntry", {}},
};

// The releases the files may be of: the one found, or every candidate.
in::ReleaseSet possible(const in::ReleaseReport &release) {
    // unknown and cut_short name no usable release, so these two go by the candidates instead.
    if (release.release != R::unknown && release.release != R::cut_short)
        return in::ReleaseSet{release.release};
    return release.candidates.empty() ? every : release.candidates;
}

class Checker {
public:
    explicit Checker(CheckReport &report) : report_(report) {}

    // An empty path is allowed for a finding that belongs to no file; text_report then leaves out
    // the path and its colon.
    void add(Level level, std::string path, std::string text) {
        report_.findings.push_back({level, std::move(path), std::move(text)});
    }

    void release() {
        const in::ReleaseReport &r = report_.release;
        Level level = Level::ok;
        if (!r.run_in_progress.empty())
            level = Level::warn;
        else if (r.release == R::cut_short || (r.release == R::unknown && r.candidates.empty()))
            level = Level::fail;
        else if (r.release == R::unknown)
            level = Level::warn;
        const std::string home = pf::full_path(".");
        add(level, home, "release: " + in::describe(r));
        add(level == Level::fail ? Level::fail : Level::ok, home, "next step: " + in::next_step(r));
        for (const in::Evidence &e : r.evidence)
            add(Level::ok, e.where, e.found);
        for (const std::string &line : r.undecided)
            add(Level::ok, home, "cannot tell: " + line);
    }

    // Each drive and where its folder came from, so that a path on the wrong folder can be
    // traced to the variable or the emulator's configuration that put it there.
    void drives() {
        const pf::DriveMap &map = pf::drive_map();
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const pf::MappedDrive &drive = map.drives[static_cast<std::size_t>(letter - 'A')];
            const std::string root = std::string(1, letter) + ":\\";
            const std::string name = "drive " + root.substr(0, 2);
            const std::string mounted_as = "line " + std::to_string(drive.line) +
                                           " of the emulator's configuration mounts it as " +
                                           drive.not_usable;
            if (drive.source == pf::DriveSource::host_root && !drive.not_usable.empty())
                add(Level::warn, root, name + " is the host's root folder /: " + mounted_as);
            else if (drive.source == pf::DriveSource::host_root)
                add(Level::ok, root, name + " is the host's root folder /: nothing maps it");
            else if (drive.folder)
                add(Level::ok, root,
                    name + " is " + drive.folder->string() + " (" + pf::drive_origin(letter) + ")");
            else if (!drive.not_usable.empty())
                add(Level::warn, root, name + " is not mapped: " + mounted_as);
        }
        add(Level::ok, "", pf::drive_report().back());
        if (const auto emulator = pf::emulator_on_drives())
            add(Level::warn, "", pf::sighting_text(*emulator) + ": the BBS may be running");
    }

    // Ends without a finding when detection named no system file. Otherwise it checks the size,
    // the access and the host names, and goes on to the nine paths if the record could be taken
    // from the file.
    void system_file() {
        const in::ReleaseReport &r = report_.release;
        if (r.system_file.empty()) return;
        const std::string path = pf::full_path(r.system_file);
        const in::FileFacts facts = in::file_facts(r.system_file);
        // Everything but telegard_25 is measured against SystemConfig, an undecided release
        // included.
        const std::size_t size =
            r.release == R::telegard_25 ? sizeof(df::TelegardStatus) : sizeof(df::SystemConfig);
        // The size must match exactly: a file of two whole records fails here, unlike the
        // many-record files one_file checks.
        if (facts.error != 0)
            add(Level::fail, path, "cannot be read: " + pf::describe_dos_error(facts.error));
        else if (facts.size != size)
            add(Level::fail, path,
                std::to_string(facts.size) + " bytes: one system record is " +
                    std::to_string(size));
        else
            add(Level::ok, path, std::to_string(facts.size) + " bytes, one system record");
        // Runs whatever the size check said, so one pass can show a wrong size and missing access
        // together.
        data_file_access(r.system_file);
        twins(r.system_file);
        if (r.system) paths(*r.system);
    }

    void paths(const df::SystemConfig &system) {
        // The labels are more than display text: path() compares them with "GFILES" and "TEMP" to
        // decide where a closing backslash is required. The pointers refer into the caller's
        // record and are used within this call.
        const std::array<std::pair<const char *, const df::Str<79> *>, 9> named{{
            {"GFILES", &system.gfiles_path},
            {"MSGS", &system.msgs_path},
            {"MENUS", &system.menus_path},
            {"TFILES", &system.tfiles_path},
            {"AFILES", &system.afiles_path},
            {"TRAP", &system.trap_path},
            {"TEMP", &system.temp_path},
            {"SWAP", &system.swap_path},
            {"Stuff", &system.stuff_path},
        }};
        for (const auto &[label, field] : named)
            path(label, field->str());
    }

    // Follows one stored path from its drive down to the last directory. An empty value, an
    // unmapped drive, a missing step or a last step that is no directory ends the check; name
    // problems are collected along the way, so several can be reported for one path.
    void path(const std::string &label, const std::string &value) {
        const std::string what = label + " path";
        // Must come before the backslash test, as back() needs at least one character. That test
        // matters because names are simply appended: "C:\GFILES" and "USER.LST" would give
        // "C:\GFILESUSER.LST".
        if (value.empty()) {
            add(Level::warn, "", what + " is empty");
            return;
        }
        const std::string shown = pf::full_path(value);
        // The programs put file names right behind the data and TEMP paths.
        if (value.back() != '\\' && (label == "GFILES" || label == "TEMP"))
            add(Level::fail, value,
                what + " does not end in a backslash: file names are put "
                       "right behind it");
        const pf::PathView view = pf::view_path(value);
        const std::string drive = std::string(1, view.drive) + ":";
        // Without any folder behind the drive there is nothing to walk. A drive standing for the
        // host's root does have one, so it gets a warning and the walk goes on.
        if (!view.drive_mapped && !view.drive_is_host_root) {
            add(Level::fail, shown,
                what + ": drive " + drive + " is not mapped (TORVA_DRIVE_" +
                    std::string(1, view.drive) + ")");
            return;
        }
        if (view.drive_is_host_root)
            add(Level::warn, shown,
                what + ": drive C: is not mapped, so it is the host's root folder /, which is "
                       "not what a DOS emulator shows as C: (set TORVA_DRIVE_C, or mount C: in the "
                       "emulator's configuration)");
        // Speaks for the host names along the path alone. A missing backslash or a host-root drive
        // has its own finding above and leaves this true.
        bool sound = true;
        for (const pf::PathStep &step : view.steps) {
            // No host name means that this step was not found, so nothing below it can be judged
            // either. The finding names the first missing step, not the whole path.
            if (step.host_name.empty()) {
                add(Level::fail, step.dos_path, what + ": " + step.dos_path + " does not exist");
                return;
            }
            // The walk goes on after a bad name, since the directories below can still be looked
            // at on the host.
            if (!step.valid_83) {
                sound = false;
                add(Level::fail, step.dos_path,
                    what + ": the host name \"" + step.host_name +
                        "\" is no 8.3 DOS name; DOSBox shows it as " +
                        (step.dos_shows.empty() ? std::string("another name") : step.dos_shows) +
                        ", so DOS does not find this path");
            }
            // Tested independently of the 8.3 rule, so one step can bring both findings.
            if (!step.case_twins.empty()) {
                sound = false;
                std::string names;
                for (const std::string &twin : step.case_twins)
                    names += ", \"" + twin + "\"";
                add(Level::fail, step.dos_path,
                    what + ": host names that differ only in case: \"" + step.host_name + "\"" +
                        names + "; DOS sees one of them");
            }
        }
        // A path without steps has no last one to ask, hence the empty test before back().
        if (!view.steps.empty() && !view.steps.back().is_directory) {
            add(Level::fail, shown, what + " is not a directory");
            return;
        }
        if (sound) add(Level::ok, shown, what + ": a directory DOS finds under this name");
    }

    // Chooses one layout per file from the possible releases, then reports missing files and
    // checks the records of those found. It returns without a finding when there is no GFILES path
    // or no such directory, because each file would otherwise be listed as missing.
    void data_files() {
        const in::ReleaseReport &r = report_.release;
        if (r.gfiles_path.empty() || !directory_found(r.gfiles_path)) return;
        const in::ReleaseSet releases = possible(r);
        // Telegard's layouts apply when no other release is possible. With {telegard_25,
        // release_1} this is false and the older Torva layouts are used.
        const bool telegard = releases == in::ReleaseSet{R::telegard_25};
        // True when all possible releases lie before 1.2. For {release_11, release_12} the
        // intersection is {release_11}, which differs from the whole set, so the layouts from 1.2
        // on are taken.
        const bool old = (releases & before_12) == releases;
        for (const DataFile &file : known_data_files) {
            const char *name = telegard ? file.telegard : old ? file.before_12 : file.from_12;
            if (name == nullptr) continue; // not a file of these releases, or Telegard's own
            const df::Layout *layout = df::find_layout(name);
            // Guards against a name in the table without a counterpart in the registry; without a
            // layout there is no record size to divide by.
            if (layout == nullptr) {
                add(Level::fail, pf::full_path(r.gfiles_path + file.name),
                    std::string("tvcheck knows no layout ") + name + " to check it by");
                continue;
            }
            const std::vector<pf::DirEntry> found = pf::find_entries(r.gfiles_path + file.name);
            if (found.empty()) {
                // A mask stands for any number of files, none included, so an empty result is no
                // finding.
                if (std::string_view(file.name).find('*') != std::string_view::npos) continue;
                const std::string path = pf::full_path(r.gfiles_path + file.name);
                // With several possible releases, a file that any of them needs is a FAIL.
                // Otherwise the warning is for files of a fresh setup, and for releases from 1.2
                // on: MODEM1.DAT missing in release_12 is a WARN, in release_11 it goes
                // unmentioned.
                if (!(releases & file.needed).empty())
                    add(Level::fail, path, "missing: " + needed_by(file, releases));
                else if (file.needed == fresh && (releases & before_12).empty())
                    add(Level::warn, path, "missing: the BBS reads it here");
                continue;
            }
            // A name that is listed twice is checked once, or its findings would be doubled. Host
            // names that differ in case are reported by twins, which one_file calls.
            std::vector<std::string> seen;
            for (const pf::DirEntry &entry : found) {
                if (entry.is_directory) continue;
                if (std::find(seen.begin(), seen.end(), entry.name) != seen.end()) continue;
                seen.push_back(entry.name);
                one_file(r.gfiles_path + entry.name, layout->record_size, layout->one_record);
            }
        }
    }

    // Checks that the file divides into whole records, then its access and its host names. A file
    // that cannot be read ends with that one finding. The size must not be zero, as it is the
    // divisor.
    void one_file(const std::string &name, std::size_t size, bool one_record) {
        const std::string path = pf::full_path(name);
        const in::FileFacts facts = in::file_facts(name);
        if (facts.error != 0) {
            add(Level::fail, path, "cannot be read: " + pf::describe_dos_error(facts.error));
            return;
        }
        // With records of 100 bytes, a file of 250 gives 2 records and a rest of 50, which fails.
        // An empty file gives 0 and 0, which passes unless the layout calls for exactly one
        // record.
        const std::uint64_t records = facts.size / size, rest = facts.size % size;
        const std::string counted = std::to_string(records) + " record" +
                                    (records == 1 ? "" : "s") + " of " + std::to_string(size) +
                                    " bytes";
        if (rest != 0)
            add(Level::fail, path,
                counted + " and a trailing part of " + std::to_string(rest) + " bytes");
        else if (one_record && records != 1)
            add(Level::fail, path, counted + ": it holds exactly one");
        else
            add(Level::ok, path, counted);
        data_file_access(name);
        twins(name);
    }

    // Judges by the owner of the home directory, not by the account running the check. If the
    // access cannot be determined, nothing is reported.
    void data_file_access(const std::string &name) {
        const auto access = pf::owner_access(name, ".");
        if (!access) return;
        // When both rights are missing, the text names reading alone.
        if (!access->readable || !access->writable)
            add(Level::fail, pf::full_path(name),
                std::string("not ") + (!access->readable ? "readable" : "writable") +
                    " by the account that owns the home directory");
    }

    // Reports host files that one DOS name could mean, and which of them the programs open, so
    // that the reader can tell which copy holds the live data.
    void twins(const std::string &name) {
        const std::vector<std::string> names = pf::case_twins_of(name);
        if (names.empty()) return;
        std::string list;
        for (const std::string &n : names)
            list += (list.empty() ? "\"" : ", \"") + n + "\"";
        add(Level::fail, pf::full_path(name),
            "host files that differ only in case: " + list + "; the programs read " +
                pf::resolve(name).host.filename().string() + ", DOS may read another");
    }

    void leftovers() {
        const in::ReleaseReport &r = report_.release;
        const Level level = r.run_in_progress.empty() ? Level::fail : Level::warn;
        for (const std::string &work : r.work_files)
            add(level, work,
                r.run_in_progress.empty()
                    ? "a work file left over by a run that stopped; the data file beside it is "
                      "as the run found it or as it made it, whole"
                    : "a work file of " + r.run_in_progress);
        if (r.release == R::cut_short)
            add(level, pf::full_path("."), "unfinished run: " + in::next_step(r));
    }

    void backups() {
        const in::ReleaseReport &r = report_.release;
        for (std::size_t i = 0; i < r.backups.size(); ++i) {
            const in::BackupFolder &backup = r.backups[i];
            const bool latest =
                i + 1 == r.backups.size() || r.backups[i + 1].program != backup.program;
            const std::string run = backup.program + " run " + std::to_string(backup.number);
            if (!backup.damage.empty())
                damaged(backup.folder, run, backup.damage);
            else if (backup.journal)
                journal_state(backup, run);
            else
                add(Level::ok, backup.folder, run + ": " + backup_state(backup, latest));
        }
        // TVSETUP's folders tell nothing of the release, but one the programs pass over is
        // said as the conversions' are.
        for (const in::RunProgram &program : in::run_programs) {
            if (program.converts) continue;
            for (const int number : in::backup_numbers(program.folder_base)) {
                const in::FoundRun found =
                    in::look_at_run(in::backup_folder_name(program.folder_base, number), program);
                const std::string run = std::string(program.folder_base) + " run " +
                                        std::to_string(number);
                if (!found.damage.empty())
                    damaged(pf::full_path(found.folder), run, found.damage);
            }
        }
        for (const std::string &work : in::leftover_work_folders())
            add(Level::warn, pf::full_path(work),
                "a backup that was never completed; nothing had changed, and the next "
                "conversion removes it");
    }

    // A folder whose journal no run of ours wrote as it stands: what is wrong, and what it holds.
    void damaged(const std::string &folder, const std::string &run, const std::string &damage) {
        std::string held;
        for (const pf::DirEntry &entry : pf::find_entries(folder + "\\*.*"))
            held += (held.empty() ? "" : ", ") + entry.name + (entry.is_directory ? "\\" : "");
        add(Level::fail, folder,
            run + ": its journal is damaged or not this installation's (" + damage +
                "); no program rolls it back or undoes it. It holds " +
                (held.empty() ? std::string("nothing") : held) + ".");
    }

    // What the run's journal says of it.
    void journal_state(const in::BackupFolder &backup, const std::string &run) {
        const in::Journal &journal = *backup.journal;
        const std::string by = run + " (" + journal.program + ", begun " + journal.started + ")";
        switch (journal.state) {
        case in::RunState::finished:
            add(Level::ok, backup.folder, by + ": finished " + journal.state_time);
            return;
        case in::RunState::undone:
            add(Level::ok, backup.folder, by + ": undone " + journal.state_time);
            return;
        case in::RunState::rolled_back:
            add(Level::ok, backup.folder,
                by + ": rolled back " + journal.state_time + "; the folder is on its way out");
            return;
        case in::RunState::planned:
            add(Level::warn, backup.folder,
                by + ": its backup was never completed (no READY line), so nothing had changed "
                     "and it holds nothing to roll back");
            return;
        case in::RunState::ready:
        case in::RunState::undoing:
            break;
        }
        const in::ReleaseReport &r = report_.release;
        if (!r.run_in_progress.empty() && r.unfinished_run &&
            r.unfinished_run->folder == backup.folder)
            return add(Level::warn, backup.folder, by + ": " + r.run_in_progress);
        add(Level::fail, backup.folder,
            by + ": cut short; run " + journal.program +
                " again: it offers to roll the run back (Y puts every file back)");
    }

private:
    static bool directory_found(const std::string &path) { return in::directory_exists(path); }

    // Words the reason for a file already known to be needed. The specific cases come first: the
    // general sentences at the end would fit NODES.DAT too, but would not name the program that
    // reads it.
    static std::string needed_by(const DataFile &file, in::ReleaseSet releases) {
        if (file.needed == fresh) return "TVSETUP writes it and the BBS reads it here";
        const std::string name = file.name;
        if (name == "NODES.DAT") return "conv12to13 reads the node list here";
        if ((releases & before_12) == releases) return "the conversion reads it here";
        return "the BBS reads it here";
    }

    // Where the file a backup folder kept lives: STATUS.DAT in the home, the others in GFILES.
    std::string kept_at(const std::string &base) const {
        return base == "STATUS.DAT" ? base : report_.release.gfiles_path + base;
    }

    // Deduces how a run without a journal ended. The verdicts go from the most specific to the
    // least: files that are still linked also have equal bytes, so testing for equality first
    // would call an unchanged installation undone.
    std::string backup_state(const in::BackupFolder &backup, bool latest) const {
        const std::vector<pf::DirEntry> kept = pf::find_entries(backup.folder + "\\*.*");
        // Both all_ flags start true and would stay so for an empty folder; any keeps that case
        // apart.
        bool all_linked = true, all_equal = true, any = false;
        for (const pf::DirEntry &entry : kept) {
            if (entry.is_directory) continue;
            any = true;
            const std::string copy = backup.folder + "\\" + entry.name;
            const std::string current = kept_at(entry.name);
            // Equal identities mean that both names lead to one file on the disk, so the current
            // file was not replaced after it was kept. If either identity is not to be had, the
            // pair counts as not linked.
            const auto a = pf::file_identity(copy), b = pf::file_identity(current);
            all_linked = all_linked && a && b && *a == *b;
            // Once one pair differs, the short circuit spares reading the remaining files.
            all_equal = all_equal && same_bytes(copy, current);
        }
        if (!any) return "empty: the run stopped before it kept a file";
        if (all_linked) return "the run kept its files and changed none of them";
        if (all_equal) return "undone: every file it kept is back in place";
        const in::ReleaseReport &r = report_.release;
        // A CONV1213 run has reached its goal at release_13 alone; for the other programs
        // release_12 is enough, and release_13 counts as well because it lies beyond.
        const bool target_13 = backup.program == "CONV1213";
        const bool reached = target_13 ? r.release == R::release_13
                                       : r.release == R::release_12 || r.release == R::release_13;
        // An older run cannot be judged by the present release, which a later run may have brought
        // about, so it gets the open wording below.
        if (latest && reached) return "finished; the files as they were before it are kept here";
        return "the files have changed since it ran (finished, or undone in part)";
    }

    static bool same_bytes(const std::string &a, const std::string &b) {
        const in::FileFacts fa = in::file_facts(a), fb = in::file_facts(b);
        // Files of different size need no reading. Two empty files skip the loop and count as
        // equal.
        if (!fa.exists || !fb.exists || fa.size != fb.size) return false;
        bool equal = true;
        std::uint64_t at = 0;
        constexpr std::size_t block = 1 << 16;
        // Compares block by block, so large files are not held in memory whole. A file of 100000
        // bytes takes two rounds, of 65536 and 34464 bytes.
        while (equal && at < fa.size) {
            const auto count =
                static_cast<std::size_t>(std::min<std::uint64_t>(block, fa.size - at));
            const auto x = in::read_bytes(a, at, count), y = in::read_bytes(b, at, count);
            // A block that cannot be read counts as a difference, so a read error does not pass
            // for a restored file.
            equal = x && y && *x == *y;
            at += count;
        }
        return equal;
    }

    // A reference, not a copy: the report must outlive the Checker.
    CheckReport &report_;
};

// Both reports use these words, so changing one changes the JSON values as well as the text. A
// value outside the three levels reads as FAIL.
const char *level_name(Level level) {
    switch (level) {
    case Level::ok:
        return "OK";
    case Level::warn:
        return "WARN";
    case Level::fail:
        return "FAIL";
    }
    return "FAIL";
}

// Turns CP437 text into a quoted JSON string. The conversion to UTF-8 comes first, so that
// characters beyond ASCII can go through the loop byte by byte without being escaped.
std::string json_string(std::string_view text) {
    const std::string utf8 = pf::cp437_to_utf8(text);
    std::string out = "\"";
    for (const char c : utf8) {
        // DOS paths depend on this: C:\GFILES is written as C:\\GFILES.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

// Counted afresh from the findings at each call, so there is no separate total to keep in step
// with add().
int CheckReport::count(Level level) const {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                          [&](const Finding &f) { return f.level == level; }));
}

// Detection must come before the Checker's steps, which all work in the light of report.release.
// The order of the calls is the order of the findings in both reports.
CheckReport check_installation() {
    CheckReport report;
    report.release = in::detect_release();
    Checker checker(report);
    checker.release();
    checker.drives();
    checker.system_file();
    checker.data_files();
    checker.leftovers();
    checker.backups();
    return report;
}

std::string text_report(const CheckReport &report) {
    std::string out;
    for (const Finding &f : report.findings) {
        std::string level = level_name(f.level);
        level.resize(5, ' ');
        // Names of the host and texts of the files may hold any byte: none reaches the terminal
        // as a control code.
        out += pf::cp437_to_utf8(pf::escape_controls(level + (f.path.empty() ? "" : f.path + ": ") +
                                                     f.text)) +
               "\n";
    }
    out += pf::cp437_to_utf8("tvcheck: " + std::to_string(report.count(Level::ok)) + " OK, " +
                             std::to_string(report.count(Level::warn)) + " WARN, " +
                             std::to_string(report.count(Level::fail)) + " FAIL; " +
                             in::describe(report.release)) +
           "\n";
    return out;
}

// Puts the JSON together by hand. Texts that vary go through json_string, which adds the quotes
// and escapes; the counts are written as bare numbers.
std::string json_report(const CheckReport &report) {
    const in::ReleaseReport &r = report.release;
    std::string out =
        "{\n  \"release\": " + json_string(in::release_name(r.release)) + ",\n  \"candidates\": [";
    const std::vector<R> members = r.candidates.members();
    // The comma goes before each member but the first, so none trails at the end, and an empty
    // list stays valid.
    for (std::size_t i = 0; i < members.size(); ++i)
        out += (i ? ", " : "") + json_string(in::release_name(members[i]));
    out += "],\n  \"description\": " + json_string(in::describe(r)) +
           ",\n  \"next_step\": " + json_string(in::next_step(r)) + ",\n  \"findings\": [";
    for (std::size_t i = 0; i < report.findings.size(); ++i) {
        const Finding &f = report.findings[i];
        // The std::string is needed because two character pointers cannot be joined with +.
        out += std::string(i ? "," : "") + "\n    {\"level\": " + json_string(level_name(f.level)) +
               ", \"path\": " + json_string(f.path) + ", \"text\": " + json_string(f.text) + "}";
    }
    out += "\n  ],\n  \"summary\": {\"ok\": " + std::to_string(report.count(Level::ok)) +
           ", \"warn\": " + std::to_string(report.count(Level::warn)) +
           ", \"fail\": " + std::to_string(report.count(Level::fail)) + "}\n}\n";
    return out;
}

} // namespace torva::tools
