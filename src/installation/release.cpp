/*
 * Works out which release a BBS home directory holds by gathering findings, each with the set of
 * releases it fits, and intersecting those sets. The system file is read first because it names
 * the GFILES and TEMP paths that the later looks need; leftover work files, backup folders and the
 * home lock are looked at after that. Everything is shared through one ReleaseReport that the look
 * functions append to and decide() settles. describe() and next_step() then turn the finished
 * report into text without touching the disk.
 */
#include "installation/release.h"

#include "installation/run_journals.h"

#include <algorithm>
#include <cstddef>

#include "datafiles/node_record.h"
#include "datafiles/protocol_entry.h"
#include "datafiles/string_table.h"
#include "datafiles/telegard_status.h"
#include "datafiles/user_record.h"
#include "installation/backup.h"
#include "installation/release_files.h"
#include "installation/run_journals.h"
#include "platform/dos_fs.h"
#include "platform/dos_names.h"
#include "platform/home_lock.h"

namespace torva::installation {
namespace df = torva::datafiles;
namespace pf = torva::platform;

namespace {

using R = Release;

// These sizes tell the files apart, so the structs must match the disk layout byte for byte. The
// messages below spell the numbers out (5666, 6349), and a changed struct needs its messages
// changed too.
constexpr std::size_t system_record_size = sizeof(df::SystemConfig);
constexpr std::uint64_t telegard_status_size = sizeof(df::TelegardStatus);

// The two sets split the six releases at 1.2 with no overlap, so one finding from each side leaves
// no candidate at all.
const ReleaseSet before_12{R::telegard_25, R::release_1, R::release_11};
const ReleaseSet from_12{R::release_12, R::release_13, R::fresh_setup};


std::string with_size(std::uint64_t size) {
    return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

// Fills system_file, the GFILES and TEMP paths and, for Torva's layout, the whole record. Exact
// sizes are tested before ranges: a STATUS.DAT of 6000 bytes is neither 5666 nor 6349 and not
// above 6349, so it counts as Telegard's with more behind it.
void look_at_system_files(ReleaseReport &report) {
    const FileFacts status = file_facts("STATUS.DAT");
    const FileFacts stuff = file_facts("STUFF.DAT");
    if (status.exists && stuff.exists) {
        // The empty set rules out every release, since whatever it is intersected with becomes
        // empty. STUFF.DAT is still taken as the system file, so its paths can be read and the
        // other looks add their findings.
        report.evidence.push_back({pf::full_path("STUFF.DAT"),
                                   "both STATUS.DAT (" + with_size(status.size) +
                                       ") and STUFF.DAT (" + with_size(stuff.size) +
                                       ") are there: no release keeps both",
                                   "STATUS.DAT and STUFF.DAT both", ReleaseSet{}});
        report.system_file = "STUFF.DAT";
    } else if (status.exists) {
        report.system_file = "STATUS.DAT";
        Evidence e{pf::full_path("STATUS.DAT"), with_size(status.size), "", ReleaseSet{}};
        if (status.size == telegard_status_size) {
            e.found += ": Telegard's system record";
            e.brief = "a 5666-byte STATUS.DAT";
            e.fits = {R::telegard_25};
        } else if (status.size == system_record_size) {
            e.found += ": Torva's system record under the name releases 1 and 1.1 give it";
            e.brief = "a 6349-byte STATUS.DAT";
            e.fits = {R::release_1, R::release_11};
        } else if (status.size > system_record_size) {
            e.found += ": a system record with more behind it, Telegard's or Torva's";
            e.fits = {R::telegard_25, R::release_1, R::release_11};
        } else if (status.size > telegard_status_size) {
            e.found += ": Telegard's system record with more behind it";
            e.brief = "a Telegard STATUS.DAT";
            e.fits = {R::telegard_25};
        } else {
            // e.fits keeps the empty set it was built with, so a file this short fits no release.
            e.found += ": shorter than Telegard's system record (5666) and Torva's (6349)";
            e.brief = "a STATUS.DAT of " + with_size(status.size);
        }
        report.evidence.push_back(e);
    } else if (stuff.exists) {
        report.system_file = "STUFF.DAT";
        Evidence e{pf::full_path("STUFF.DAT"), with_size(stuff.size), "STUFF.DAT", from_12};
        if (stuff.size < system_record_size) {
            e.found += ": shorter than the system record (6349)";
            e.fits = ReleaseSet{};
        } else {
            e.found += ": the system record under the name it has from release 1.2 on";
        }
        report.evidence.push_back(e);
    } else {
        report.evidence.push_back({pf::full_path("STUFF.DAT"),
                                   "neither STUFF.DAT nor STATUS.DAT is here: this is no BBS "
                                   "home directory",
                                   "no STUFF.DAT or STATUS.DAT", ReleaseSet{}});
        // With system_file and gfiles_path left empty, detect_release() skips the looks into
        // GFILES and decide() answers unknown.
        return;
    }

    const std::string &name = report.system_file;
    const FileFacts &facts = name == "STATUS.DAT" ? status : stuff;
    // From 5666 up to 6348 bytes the file can hold Telegard's record but not Torva's.
    // report.system stays unset then, so later code must test it before use.
    if (name == "STATUS.DAT" && facts.size >= telegard_status_size &&
        facts.size < system_record_size) {
        if (auto telegard = read_record<df::TelegardStatus>(name, 0)) {
            report.gfiles_path = telegard->gfiles_path.str();
            report.temp_path = telegard->temp_path.str();
        }
    } else if (auto system = read_record<df::SystemConfig>(name, 0)) {
        report.system = system;
        report.gfiles_path = system->gfiles_path.str();
        report.temp_path = system->temp_path.str();
    }
}

// This and none_empty() are not opposites: for {true, false} both return false. The string table
// look relies on that to notice a table with some of its texts filled and some not.
bool all_empty(std::initializer_list<bool> slots) {
    return std::all_of(slots.begin(), slots.end(), [](bool empty) { return empty; });
}
bool none_empty(std::initializer_list<bool> slots) {
    return std::none_of(slots.begin(), slots.end(), [](bool empty) { return empty; });
}

// Sorts the table by which of eight texts are empty. All eight empty means Telegard or release 1;
// the first four filled and the last four empty means 1.1; all eight filled means 1.2 or 1.3; only
// the two sysop texts empty means TVSETUP's table. Other mixtures leave brief empty and decide
// nothing.
void look_at_string_table(ReleaseReport &report) {
    // The file name is appended without a separator, so gfiles_path has to end in a backslash of
    // its own. The other looks into GFILES build their names the same way.
    const std::string name = report.gfiles_path + "STRING.DAT";
    Evidence e{pf::full_path(name), "", "", ReleaseSet::all()};
    const auto table = read_record<df::StringTable>(name, 0);
    if (!table) {
        // A missing or short table still fits all releases, so it narrows nothing and is kept for
        // the report alone.
        e.found =
            file_facts(name).exists ? "shorter than one string record (3647 bytes)" : "missing";
        report.evidence.push_back(e);
        return;
    }
    // Release 1 (and Telegard) lack four texts that release 1.1 has; release 1.1 lacks four
    // more that the conversions to release 1.2 store. TVSETUP leaves two of those empty.
    const bool scanning = table->scanning_text.empty(), bracket = table->bracket_text.empty(),
               anonymous = table->anonymous_text.empty(), multitask = table->multitask_text.empty();
    const bool sysop_in = table->sysop_in_text.empty(), sysop_out = table->sysop_out_text.empty(),
               phone = table->phone_prompt.empty(), password = table->password_prompt.empty();
    const bool lacks_11 = all_empty({sysop_in, sysop_out, phone, password});
    if (all_empty({scanning, bracket, anonymous, multitask}) && lacks_11) {
        e.found = "without the texts release 1.1 added (scanning_text, bracket_text, "
                  "anonymous_text, multitask_text) and those release 1.2 added";
        e.brief = "a string table without the texts of release 1.1";
        e.fits = {R::telegard_25, R::release_1};
    } else if (none_empty({scanning, bracket, anonymous, multitask})) {
        if (lacks_11) {
            e.found = "with the texts of release 1.1 but without those release 1.2 added "
                      "(sysop_in_text, sysop_out_text, phone_prompt, password_prompt)";
            e.brief = "a string table without the texts of release 1.2";
            e.fits = {R::release_11};
        } else if (none_empty({sysop_in, sysop_out, phone, password})) {
            e.found = "with the texts a conversion to release 1.2 stores";
            e.brief = "a string table of release 1.2";
            // A fresh setup is left out because TVSETUP's table has two of these texts empty.
            e.fits = {R::release_12, R::release_13};
        } else if (sysop_in && sysop_out && none_empty({phone, password})) {
            e.found = "as TVSETUP writes it (sysop_in_text and sysop_out_text empty)";
            // look_for_fresh_setup() finds this finding by its exact brief, so the wording here
            // and there must change together.
            e.brief = "TVSETUP's string table";
            e.fits = from_12;
        }
    }
    // An empty brief here means that no pattern above matched; e.fits is then still the full set.
    if (e.brief.empty())
        e.found = "some of the texts that tell the releases apart are there and some are not: "
                  "it cannot tell";
    report.evidence.push_back(e);
}

// Tells the two record layouts apart by which size divides the file length. 1536 bytes is 2 x 768
// but leaves 42 over when divided by 166, so it is the old layout; 498 bytes is 3 x 166 and no
// multiple of 768, so it is the new one.
void look_at_protocol_list(ReleaseReport &report) {
    const std::string name = report.gfiles_path + "POLIST.DAT";
    const FileFacts facts = file_facts(name);
    Evidence e{pf::full_path(name), "", "", ReleaseSet::all()};
    constexpr std::uint64_t legacy_size = sizeof(df::LegacyProtocolEntry);
    constexpr std::uint64_t current_size = sizeof(df::ProtocolEntry);
    const bool legacy = facts.size % legacy_size == 0, current = facts.size % current_size == 0;
    if (!facts.exists) {
        e.found = "missing: TVSETUP writes none, and every conversion to release 1.2 needs one";
        // look_for_fresh_setup() searches for this exact text as well.
        e.brief = "no POLIST.DAT";
        e.fits = from_12;
    } else if (facts.size == 0) {
        // Zero is a multiple of both sizes, so this case comes before the division results are
        // used.
        e.found = "empty: no record tells its size";
    } else if (legacy && !current) {
        e.found = with_size(facts.size) + ", " + std::to_string(facts.size / legacy_size) +
                  " protocol records of 768 bytes, the layout before release 1.2";
        e.brief = "768-byte protocol records";
        e.fits = before_12;
    } else if (current && !legacy) {
        e.found = with_size(facts.size) + ", " + std::to_string(facts.size / current_size) +
                  " protocol records of 166 bytes, the layout of release 1.2";
        e.brief = "166-byte protocol records";
        e.fits = from_12;
    } else if (legacy) {
        // The first length that both sizes divide is 63744 bytes, which is 83 old records or 384
        // new ones. Such a file narrows nothing.
        e.found = with_size(facts.size) + ": whole records of 768 bytes and of 166 alike";
    } else {
        e.found = with_size(facts.size) + ": whole records of neither 768 bytes nor 166";
    }
    report.evidence.push_back(e);
}

// Counts the records that carry the stamp and lets the list speak only when all of them agree: 12
// of 12 means release 1.2 or later, 0 of 12 means earlier, and 3 of 12 leaves every release
// possible.
void look_at_user_records(ReleaseReport &report) {
    const std::string name = report.gfiles_path + "USER.LST";
    constexpr std::size_t size = sizeof(df::UserRecord);
    constexpr std::size_t at = offsetof(df::UserRecord, extra_flags);
    Evidence e{pf::full_path(name), "", "", ReleaseSet::all()};
    std::uint64_t records = 0, stamped = 0;
    const bool read = for_each_record(name, size, [&](const std::uint8_t *record) {
        ++records;
        // The flags are a bit set, lowest bit first: 0xFF holds members 0 to 7 and 0x03 holds 8
        // and 9. A record that also had member 10 would show 0x07 in the second byte and not count
        // as stamped.
        const auto flags = df::from_bytes<decltype(df::UserRecord::extra_flags)>(record + at);
        // {0..9}: the stamp of every conversion to release 1.2 and of TVSETUP.
        if (flags.bytes[0] == 0xFF && flags.bytes[1] == 0x03) ++stamped;
    });
    if (!read) {
        e.found = "missing or unreadable";
    } else if (records == 0) {
        // Tested before the comparisons below, because with no records 0 == 0 would pass for a
        // list in which every record is stamped.
        e.found = "holds no whole user record";
    } else if (stamped == records) {
        e.found = std::to_string(records) + " user records, each with extra_flags {0..9}";
        e.brief = "user records stamped {0..9}";
        e.fits = from_12;
    } else if (stamped == 0) {
        e.found = std::to_string(records) + " user records, none with extra_flags {0..9}";
        e.brief = "user records without the stamp of release 1.2";
        e.fits = before_12;
    } else {
        e.found = std::to_string(stamped) + " of " + std::to_string(records) +
                  " user records with extra_flags {0..9}: it cannot tell";
    }
    report.evidence.push_back(e);
    // Added whatever the records showed, so this note is in the report even when other findings
    // settle the release.
    report.undecided.push_back("User records carry no release mark: those of release 1.2 and "
                               "1.3 look alike.");
}

// The node characters of the node list, none when there is no list.
std::optional<std::string> look_at_node_list(ReleaseReport &report) {
    // Returns nothing when the list cannot be read, and an empty string when it is there without a
    // record. look_at_temp_layout() treats both as no nodes, but only the first can count towards
    // a fresh setup.
    const std::string name = report.gfiles_path + "NODES.DAT";
    Evidence e{pf::full_path(name), "", "", ReleaseSet::all()};
    std::string nodes;
    const bool read = for_each_record(name, sizeof(df::NodeRecord), [&](const std::uint8_t *r) {
        nodes.push_back(static_cast<char>(df::from_bytes<df::NodeRecord>(r).node_character));
    });
    if (!read) {
        // conv12to13 needs it, but a release 1.2 installation that never ran it may lack it.
        e.found = "missing: the BBS writes it, TVSETUP does not, and conv12to13 needs it";
        // The brief stays empty on purpose of the lookup in look_for_fresh_setup(), which takes a
        // finding on NODES.DAT without a brief as a missing list.
        report.evidence.push_back(e);
        return std::nullopt;
    }
    e.found = std::to_string(nodes.size()) + " node" + (nodes.size() == 1 ? "" : "s") +
              (nodes.empty() ? "" : " (" + nodes + ")");
    e.brief = "a node list";
    // Every release but a fresh setup, since the BBS writes this file and TVSETUP does not.
    e.fits = {R::telegard_25, R::release_1, R::release_11, R::release_12, R::release_13};
    report.evidence.push_back(e);
    return nodes;
}

// Checks both directory trees for every node. For nodes "12" the older layout needs TEMP\1\1 and
// TEMP\1\2 up to TEMP\4\1 and TEMP\4\2; the newer one needs TEMP\1\1 to TEMP\1\4 and TEMP\2\1 to
// TEMP\2\4.
void look_at_temp_layout(ReleaseReport &report, const std::optional<std::string> &nodes) {
    const std::string &temp = report.temp_path;
    if (temp.empty()) return;
    Evidence e{pf::full_path(temp), "", "", ReleaseSet::all()};
    // Without this return the loop below would not run and both layouts would count as present.
    if (!nodes || nodes->empty()) {
        e.found = "the layout of the TEMP directories is per node: without a node list it "
                  "cannot tell";
        report.evidence.push_back(e);
        return;
    }
    // Both start true and one missing directory turns a layout false for good, so a tree complete
    // for some nodes only does not count.
    bool layout_12 = true, layout_13 = true;
    for (char x : *nodes) {
        const std::string node(1, x);
        layout_13 = layout_13 && directory_exists(temp + node);
        for (char n = '1'; n <= '4'; ++n) {
            layout_12 = layout_12 && directory_exists(temp + n + "\\" + node);
            layout_13 = layout_13 && directory_exists(temp + node + "\\" + n);
        }
    }
    const bool only_node_1 = nodes->find_first_not_of('1') == std::string::npos;
    if (layout_12 && !layout_13) {
        e.found = "TEMP\\n\\x for each node x: the layout before release 1.3";
        e.brief = "TEMP in the layout of release 1.2";
        e.fits = {R::telegard_25, R::release_1, R::release_11, R::release_12};
    } else if (layout_13 && !layout_12 && only_node_1) {
        // This branch must stand before the general one for release 1.3, which would otherwise
        // take a fresh TVSETUP tree for that release. e.fits stays the full set.
        e.found = "TEMP\\1\\1 to TEMP\\1\\4: the tree TVSETUP makes, which is also release "
                  "1.3's layout for node 1: it cannot tell";
    } else if (layout_13 && !layout_12) {
        e.found = "TEMP\\x\\n for each node x: the layout of release 1.3";
        e.brief = "TEMP in the layout of release 1.3";
        e.fits = {R::release_13};
    } else {
        e.found = layout_12 ? "the directories of both layouts: it cannot tell"
                            : "the directories of neither layout for every node";
    }
    report.evidence.push_back(e);
}

// TVSETUP's own files and nothing the BBS or a conversion adds: its string table, and neither a
// protocol list nor a node list. Each alone fits release 1.2 and 1.3 as well; together they are
// an installation the BBS has not run in yet.
void look_for_fresh_setup(ReleaseReport &report) {
    // Reads the findings already made, so it has to run after the looks at the string table,
    // protocol list and node list. Those findings leave 1.2, 1.3 and a fresh setup possible; the
    // one added here narrows them to the fresh setup.
    const auto found = [&](std::string_view brief) {
        return std::any_of(report.evidence.begin(), report.evidence.end(),
                           [&](const Evidence &e) { return e.brief == brief; });
    };
    const bool nodes_missing =
        std::any_of(report.evidence.begin(), report.evidence.end(), [&](const Evidence &e) {
            return e.where == pf::full_path(report.gfiles_path + "NODES.DAT") && e.brief.empty();
        });
    if (found("TVSETUP's string table") && found("no POLIST.DAT") && nodes_missing)
        report.evidence.push_back({pf::full_path(report.gfiles_path),
                                   "TVSETUP's string table and neither a protocol list nor a "
                                   "node list: as TVSETUP leaves an installation",
                                   "no node list",
                                   {R::fresh_setup}});
}

// A conversion to release 1.2 kept its files here and conv12to13 none: not release 1.3, unless
// that folder was removed; and no fresh installation has conversion backups.
void look_at_backups(ReleaseReport &report) {
    if (report.backups.empty()) return;
    // The last folder filed, ordered by program first and by number within it. It supplies the
    // path and name shown, while the test below goes through all the folders.
    const BackupFolder &latest = report.backups.back();
    const bool converted_13 =
        std::any_of(report.backups.begin(), report.backups.end(),
                    [](const BackupFolder &b) { return b.program == "CONV1213"; });
    Evidence e{latest.folder, "", "", ReleaseSet::all()};
    if (converted_13) {
        e.found = "conv12to13 ran here, unless it was undone";
        // Release 1.2 stays possible because the folder alone does not show whether the run was
        // undone. With no brief, describe() leaves this finding out.
        e.fits = {R::release_12, R::release_13};
    } else {
        e.found = latest.program + " ran here and conv12to13 did not (or its backup folder is "
                                   "gone)";
        e.brief = "a backup folder of " + latest.program;
        // The releases before 1.2 stay in for the same reason: a run that was undone may have left
        // its folder behind.
        e.fits = {R::telegard_25, R::release_1, R::release_11, R::release_12};
    }
    report.evidence.push_back(e);
}

// Work files are left wherever a run cut short made them: in the home and GFILES, where the
// conversions and TVSETUP replace data files, and in AFILES and MENUS, where TVSETUP's moves
// copy the SysOp's files; EVENTS.TMP is tgconv's work file of EVENTS.DAT.
void look_for_leftovers(ReleaseReport &report) {
    // The mask without a folder covers the home, which is the current directory.
    std::vector<std::string> masks{pf::work_name_mask("")};
    if (!report.gfiles_path.empty()) {
        masks.push_back(pf::work_name_mask(report.gfiles_path));
        masks.push_back(report.gfiles_path + "EVENTS.TMP");
    }
    // report.system is set for Torva's layout alone, so with Telegard's record only the home and
    // GFILES are searched.
    if (report.system)
        for (const std::string &folder :
             {report.system->afiles_path.str(), report.system->menus_path.str()})
            if (!folder.empty())
                masks.push_back(pf::work_name_mask(pf::strip_trailing_backslashes(folder) + "\\"));
    for (const std::string &mask : masks)
        for (const pf::DirEntry &entry : pf::find_entries(mask))
            if (!entry.is_directory) {
                // The entry holds a bare name, so the folder of the mask is put back in front
                // before the full path is made.
                std::string name(pf::folder_part(mask));
                name += entry.name;
                report.work_files.push_back(pf::full_path(name));
            }
    // Two of the folders may be the same directory and then list a file twice. unique() drops
    // neighbours only, so the sort has to come first.
    std::sort(report.work_files.begin(), report.work_files.end());
    report.work_files.erase(std::unique(report.work_files.begin(), report.work_files.end()),
                            report.work_files.end());

    // The backup folders of the conversions tell of a conversion run here.
    for (const RunProgram &program : run_programs) {
        if (!program.converts) continue;
        for (const int number : backup_numbers(program.folder_base)) {
            const std::string folder = backup_folder_name(program.folder_base, number);
            const FoundRun run = look_at_run(folder, program);
            BackupFolder backup{pf::full_path(folder), std::string(program.folder_base), number,
                                std::nullopt, run.damage};
            // Without a usable journal the folder is still listed, with run.damage kept beside it,
            // but it cannot count as unfinished.
            if (run.usable()) backup.journal = run.journal();
            report.backups.push_back(backup);
        }
    }
    // There is no early exit, so when several runs are unfinished the one filed last is kept.
    for (const BackupFolder &backup : report.backups)
        if (backup.unfinished()) report.unfinished_run = backup;
    if (!report.unfinished_run) return;
    // The lock is looked at only once an unfinished run is known; a holder without one is not
    // reported.
    if (const auto holder = pf::home_lock_holder()) {
        // unfinished() is true only when there is a journal, so it can be dereferenced here. Its
        // program name stands in when the lock holder gives none.
        const std::string &program =
            holder->program.empty() ? report.unfinished_run->journal->program : holder->program;
        report.run_in_progress =
            "a run of " + program + " (process " + std::to_string(holder->pid) + ") is in progress";
    }
}

// Intersects all findings, then picks the first case that applies: no system file, an unfinished
// run, work files, a single candidate. A 6349-byte STATUS.DAT {1, 1.1} with a string table {1.1}
// gives release 1.1; STUFF.DAT with 768-byte protocol records gives the empty set and so unknown.
void decide(ReleaseReport &report) {
    report.candidates = ReleaseSet::all();
    for (const Evidence &e : report.evidence)
        report.candidates = report.candidates & e.fits;
    const std::vector<Release> members = report.candidates.members();
    if (report.system_file.empty()) {
        report.release = R::unknown;
    } else if (report.unfinished_run) {
        report.release = R::cut_short;
        report.undecided.push_back(
            "The journal in " + report.unfinished_run->folder +
            (report.run_in_progress.empty()
                 ? " says its run was cut short before it finished."
                 : " is of an unfinished run: " + report.run_in_progress + "."));
    } else if (!report.work_files.empty()) {
        // The candidates are kept in the report, but half-replaced files may mislead, so they do
        // not name the release here.
        report.release = R::cut_short;
        report.undecided.push_back("Work files are left over: a run stopped before it ended.");
    } else if (members.size() == 1) {
        report.release = members.front();
    } else {
        report.release = R::unknown;
        // No member means the findings contradict each other; several mean they agree but do not
        // go far enough.
        std::string why = members.empty() ? "The files are of different releases."
                                          : "The files fit " + report.candidates.text() + ".";
        if (members.empty() && !report.backups.empty())
            why += " A conversion kept files in " + report.backups.back().folder +
                   ": was a run undone in part?";
        report.undecided.push_back(why);
    }
}

} // namespace

bool BackupFolder::unfinished() const {
    // A run that is being undone counts as well, because its files may be partly put back. Without
    // a journal the answer is false.
    return journal && (journal->state == RunState::ready || journal->state == RunState::undoing);
}

// Returns views of string literals, which stay valid for the whole program. There is no default
// case, so a compiler that checks enum switches can point out a new release left out here.
std::string_view release_name(Release release) {
    switch (release) {
    case R::telegard_25:
        return "Telegard 2.5";
    case R::release_1:
        return "release 1";
    case R::release_11:
        return "release 1.1";
    case R::release_12:
        return "release 1.2";
    case R::release_13:
        return "release 1.3";
    case R::fresh_setup:
        return "a fresh TVSETUP installation";
    case R::cut_short:
        return "a run cut short";
    case R::unknown:
        break;
    }
    return "unknown";
}

// The list fixes the order in which text() prints the releases. cut_short and unknown are not in
// it, so they are never members.
std::vector<Release> ReleaseSet::members() const {
    std::vector<Release> out;
    for (Release r : {R::telegard_25, R::release_1, R::release_11, R::release_12, R::release_13,
                      R::fresh_setup})
        if (contains(r)) out.push_back(r);
    return out;
}

std::string ReleaseSet::text() const {
    const std::vector<Release> list = members();
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The last name gets "or" and the earlier ones a comma: three members give "release 1.2,
        // release 1.3 or a fresh TVSETUP installation".
        if (i > 0) out += i + 1 == list.size() ? " or " : ", ";
        out += release_name(list[i]);
    }
    return out.empty() ? std::string("no release") : out;
}

// The order matters: paths first, then the looks that use them, then the leftovers, which also
// fill the backup list look_at_backups() reads, and decide() last, when no more evidence can come.
ReleaseReport detect_release() {
    ReleaseReport report;
    look_at_system_files(report);
    if (!report.gfiles_path.empty()) {
        look_at_string_table(report);
        look_at_protocol_list(report);
        look_at_user_records(report);
        // The node list is read as an argument, so its finding is filed before the one on TEMP.
        look_at_temp_layout(report, look_at_node_list(report));
    }
    look_for_leftovers(report);
    if (!report.gfiles_path.empty()) look_for_fresh_setup(report);
    look_at_backups(report);
    decide(report);
    return report;
}

// Names the release, or the candidates when it is unknown, and adds in brackets the briefs of
// findings that narrowed the choice. For a run cut short or an unknown release, all such briefs
// are shown.
std::string describe(const ReleaseReport &report) {
    std::string briefs;
    for (const Evidence &e : report.evidence) {
        if (e.brief.empty() || e.fits == ReleaseSet::all()) continue;
        // What speaks for the release named, or against every release when none fits.
        if (report.release != R::cut_short && report.release != R::unknown &&
            !e.fits.contains(report.release))
            continue;
        briefs += (briefs.empty() ? "" : ", ") + e.brief;
    }
    // The std::string is needed because two plain character pointers cannot be added.
    if (report.release == R::cut_short && !report.work_files.empty())
        briefs += (briefs.empty() ? "" : ", ") + std::string("work files left over");
    std::string what;
    // A live run comes first, since the release is cut_short then and its name would say that the
    // run had stopped.
    if (!report.run_in_progress.empty())
        what = report.run_in_progress;
    else if (report.release != R::unknown)
        what = std::string(release_name(report.release));
    else if (!report.candidates.empty() && !report.system_file.empty())
        what = report.candidates.text();
    else
        what = "unknown";
    return briefs.empty() ? what : what + " (" + briefs + ")";
}

std::string next_step(const ReleaseReport &report) {
    switch (report.release) {
    case R::telegard_25:
        return "run tgconv next";
    case R::release_1:
        return "run conv10to12 next";
    case R::release_11:
        return "run conv11to12 next";
    case R::release_12:
        return "run conv12to13 next";
    case R::release_13:
        return "nothing to do";
    case R::fresh_setup:
        return "nothing to do: the BBS can run (conv12to13 is for installations the BBS has "
               "kept a node list in)";
    case R::cut_short:
        // Tested before the advice to run the program again, so nobody is told to roll back a run
        // that is still going.
        if (!report.run_in_progress.empty())
            return "wait until it has ended, then run tvcheck again";
        if (report.unfinished_run && report.unfinished_run->journal)
            return "run " + report.unfinished_run->journal->program +
                   " again: it offers to roll the run of " +
                   report.unfinished_run->journal->state_time + " back (Y puts every file back)";
        return "run the program that stopped once more: its work files give way, and each data "
               "file is whole, as it was or as the run made it";
    case R::unknown:
        break;
    }
    // Reached for an unknown release alone, as the other cases return. The sets are compared for
    // equality, so an empty or any other mixture falls through to the last line.
    const ReleaseSet &c = report.candidates;
    if (c == ReleaseSet{R::release_1, R::release_11})
        return "run conv10to12 if this is release 1, conv11to12 if it is release 1.1";
    if (c == ReleaseSet{R::release_12, R::release_13})
        return "run conv12to13 next unless it has run here already";
    if (c == ReleaseSet{R::release_12, R::release_13, R::fresh_setup} ||
        c == ReleaseSet{R::release_12, R::fresh_setup})
        return "run conv12to13 next if the BBS has a node list and it has not run here";
    return "none that these files name (tvcheck lists what they show)";
}

} // namespace torva::installation
