/*
 * Carries a conversion from its command line to its last change. start_conversion_program handles
 * the options, the home lock, a run cut short and --undo, and returns only when a conversion or a
 * dry run is to go on. The check functions end the program on the first problem, so a step is
 * reached only after they have passed. run_release_12_conversion then joins the checks, the backup
 * and the four data steps. The steps share no record in memory: the three that follow the rename
 * read the system record again from STUFF.DAT to find their files.
 */
#include "convert/frame.h"

#include <cstdint>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

#include "console/console.h"
#include "datafiles/file_replacement.h"
#include "datafiles/protocol_entry.h"
#include "datafiles/record_conversion.h"
#include "datafiles/record_file.h"
#include "datafiles/string_table.h"
#include "datafiles/user_record.h"
#include "installation/release_plan.h"
#include "installation/run_guard.h"
#include "installation/transaction.h"
#include "platform/dos_names.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"
#include "platform/program_entry.h"

namespace torva::convert {
namespace df = torva::datafiles;
namespace pf = torva::platform;

namespace {

// The text stored into one slot of the table.
template <std::size_t N>
StringPatch text_patch(df::Str<N> df::StringTable::*slot, std::string text) {
    // The patch owns its text and holds a pointer to a member, not to a table, so it can be built
    // long before any table is read and applied to whichever one is passed in.
    return [slot, text = std::move(text)](df::StringTable &table) { (table.*slot).put(text); };
}

} // namespace

// The answer goes back to the caller, which can end a declined run through end_declined_run.
bool confirm_conversion(const ProgramTexts &texts) {
    using console::write_line;
    write_line(texts.banner);
    for (std::string_view line : texts.heading_lines)
        write_line(line);
    write_line();
    write_line("Make Sure Your In Your Current BBS Directory");
    write_line("And That You Have Backed Up All Files Incase");
    write_line("Some Problems Arise, And That You Have Touched");
    write_line("None Of Your Telegard Files");
    write_line();
    console::write("Continue(Y/N)? ");
    return read_yes_or_no();
}

// Only a backup folder found under this name brings up the question; without one the result is
// true and nothing is printed. The name to pass is that of the backup folders, such as "CONV1213",
// not that of the program.
bool confirm_repeated_conversion(std::string_view program) {
    const auto earlier = installation::latest_backup(program);
    if (!earlier) return true;
    console::write_line();
    console::write_line("This installation was converted before; its old files are kept in");
    console::write_line(pf::escape_controls(*earlier) + ".");
    console::write_line("Converting again changes the user records once more.");
    console::write("Convert again(Y/N)? ");
    return read_yes_or_no();
}

// Which name is right depends on the moment: STATUS.DAT before rename_system_file has run,
// STUFF.DAT after it.
df::SystemConfig read_system_record(std::string_view name) {
    return df::read_first_record<df::SystemConfig>(name);
}

// No separator is put between the two, so gfiles_path has to end in its own backslash:
// "C:\BBS\GFILES\" and "STRING.DAT" give "C:\BBS\GFILES\STRING.DAT".
std::string data_file_name(const df::SystemConfig &system, std::string_view name) {
    return system.gfiles_path.str() + std::string(name);
}

// ---- Checks ------------------------------------------------------------------------------------

void check_rename_free(std::string_view old_name, std::string_view new_name) {
    // A name that cannot be resolved at all is reported with its own error; only a name that
    // resolves but has no file behind it goes on to the hint about an earlier conversion.
    const pf::HostName old_file = pf::resolve(old_name);
    if (old_file.error != pf::dos_error::none)
        pf::fail_file_operation("rename", old_name, old_file.error);
    if (!old_file.exists) {
        // Without STATUS.DAT but with STUFF.DAT, the likeliest reason is a run that has
        // converted this installation already.
        if (pf::file_exists(new_name))
            console::write_line(pf::escape_controls(pf::full_path(new_name)) + " is there and " +
                                pf::escape_controls(pf::full_path(old_name)) +
                                " is not: converted already?");
        // The hint above only explains: the run ends with file_not_found whether or not the new
        // name exists.
        pf::fail_file_operation("rename", old_name, pf::dos_error::file_not_found);
    }
    // A new name already in use is refused here, while nothing has been changed, rather than at
    // the rename, when the backup has already been begun.
    if (pf::entry_exists(new_name))
        pf::fail_file_operation("rename " + std::string(old_name) + " to the existing", new_name,
                                pf::dos_error::access_denied);
}

void check_protocol_count(std::string_view name) {
    // With 0 as the least count an empty list is accepted, so this call ends the program only when
    // the file cannot be opened. A list of 50 entries passes the test below; one of 51 ends the
    // run with code 50.
    const std::uint64_t count = check_records<df::LegacyProtocolEntry>(name, 0);
    if (count > MAX_PROTOCOLS) {
        console::write_line(pf::escape_controls(pf::full_path(name)) + " holds " +
                            std::to_string(count) + " protocols;");
        console::write_line("at most " + std::to_string(MAX_PROTOCOLS) +
                            " can be converted. " +
                            std::string(installation::nothing_changed_line()));
        pf::end_program(too_many_protocols_code);
    }
}

namespace {

// The checks of release 1.2's steps after the rename.
void check_steps_after_rename(const df::SystemConfig &system,
                              std::optional<std::uint64_t> user_records) {
    // The checks follow the order of the steps, so when several files are at fault the one
    // reported is the one the steps would have come to first.
    check_records<df::StringTable>(data_file_name(system, "STRING.DAT"), 1);
    df::check_replaceable(data_file_name(system, "STRING.DAT"));
    check_protocol_count(data_file_name(system, "POLIST.DAT"));
    df::check_replaceable(data_file_name(system, "POLIST.DAT"));
    const std::string users = data_file_name(system, "user.lst");
    // No count means that nobody has looked at the user file yet, so it is opened and tested here.
    // With a count the file is not opened again: the caller has done that, and only the need for
    // one record is left to test.
    if (!user_records) {
        check_records<df::UserRecord>(users, 1);
        df::check_replaceable(users);
    } else if (*user_records < 1) {
        // This is the same failure that check_records reports for an empty file, so the exit code
        // does not depend on who counted the records.
        pf::fail_file_operation("read", users, pf::dos_error::read_past_end);
    }
}

} // namespace

void check_release_12_steps(const df::SystemConfig &system,
                            std::optional<std::uint64_t> user_records) {
    check_rename_free("STATUS.DAT", "STUFF.DAT");
    check_steps_after_rename(system, user_records);
}

// This only names the files; Backup::begin has to follow before the first of them is changed. The
// paths come from `system`, so it must be the record of the installation being converted.
void keep_release_12_files(Backup &backup, const df::SystemConfig &system) {
    backup.keep_renamed("STATUS.DAT");
    // STUFF.DAT counts as created because check_rename_free has refused any run that finds one
    // already there.
    backup.keep_created("STUFF.DAT");
    backup.keep_replaced(data_file_name(system, "STRING.DAT"));
    backup.keep_replaced(data_file_name(system, "POLIST.DAT"));
    backup.keep_replaced(data_file_name(system, "user.lst"));
}

// The 50 in the protocol line is plain text, as is the one in the exit codes of
// start_conversion_program: both have to follow MAX_PROTOCOLS if it changes.
std::vector<pf::HelpItem> release_12_files() {
    return {{"STATUS.DAT", "the system configuration, in the home directory: renamed STUFF.DAT"},
            {"GFILES\\STRING.DAT", "the string table: the texts of release 1.2 added"},
            {"GFILES\\POLIST.DAT", "the protocol list (at most 50), converted"},
            {"GFILES\\USER.LST", "the user records, stamped for release 1.2"}};
}

// ---- String patches ----------------------------------------------------------------------------

StringPatch clear_reserved_text() {
    return text_patch(&df::StringTable::reserved_text, "");
}

std::vector<StringPatch> release_11_patches() {
    return {text_patch(&df::StringTable::sysop_in_text, "Sysop Is In"),
            text_patch(&df::StringTable::sysop_out_text, "Sysop Is Out"),
            text_patch(&df::StringTable::phone_prompt, "Enter Full Phone Number"),
            text_patch(&df::StringTable::password_prompt, "Enter Password")};
}

std::vector<StringPatch> release_1_patches() {
    return {
        text_patch(&df::StringTable::scanning_text, std::string("\x03\x04") + "Scanning @C - @D"),
        text_patch(&df::StringTable::bracket_text, "^7[^5 @T ^7]"),
        text_patch(&df::StringTable::anonymous_text, "**Anonymous**"),
        text_patch(&df::StringTable::multitask_text,
                   "[> System under Multitasking environment <]")};
}

// The order matters where two patches store into the same slot: the later text is the one that
// stays.
void apply_string_patches(df::StringTable &table, const std::vector<StringPatch> &patches) {
    for (const StringPatch &patch : patches)
        patch(table);
}

// ---- Steps -------------------------------------------------------------------------------------

void rename_system_file() {
    // The other three steps open the system record as STUFF.DAT, so this one has to run before
    // them.
    df::rename_file("STATUS.DAT", "STUFF.DAT");
}

// Only the first record of the file is read and patched in memory, and the file itself is opened
// read-only: the changed table reaches it through the work file, once commit() is called.
void patch_string_table(const std::vector<StringPatch> &patches) {
    const std::string name = data_file_name(read_system_record("STUFF.DAT"), "STRING.DAT");
    auto table = df::read_first_record<df::StringTable>(name, pf::OpenMode::read_only);
    apply_string_patches(table, patches);
    // The table is one record: whatever followed it is not kept.
    df::FileReplacement work(name, pf::work_path(name),
                             df::FileReplacement::Report::work_file);
    work.write_record(table);
    work.commit();
}

// Each old entry becomes one new entry in the same order, written to a work file while the old
// list is only read.
void convert_protocol_list() {
    const std::string name = data_file_name(read_system_record("STUFF.DAT"), "POLIST.DAT");
    auto source = df::RecordFile<df::LegacyProtocolEntry>::open(name, pf::OpenMode::read_only);
    if (source.count() > MAX_PROTOCOLS) check_protocol_count(name);
    df::FileReplacement work(name, pf::work_path(name),
                             df::FileReplacement::Report::work_file);
    df::convert_records<df::LegacyProtocolEntry, df::ProtocolEntry>(
        source, work, [](const df::LegacyProtocolEntry &old_entry) {
            // The entry starts as zero bytes because the copy fills only fields whose names both
            // layouts share; a field that is new in ProtocolEntry would otherwise hold whatever
            // was in memory.
            auto entry = df::zeroed<df::ProtocolEntry>();
            df::copy_same_named_fields(old_entry, entry);
            return entry;
        });
    // The old list is closed before commit() puts the new one under its name, so that this step
    // holds no open handle on the file being replaced.
    source.close();
    work.commit();
}

// Unlike the two steps before it, this one uses no work file: stamp_user_record is applied to the
// records where they stand in user.lst.
void stamp_user_records() {
    const std::string name = data_file_name(read_system_record("STUFF.DAT"), "user.lst");
    df::update_in_place<df::UserRecord>(name, stamp_user_record);
}

void stamp_user_record(df::UserRecord &user) {
    // The flags are assigned, not merged, so whatever a record held there before is lost and the
    // backup is the place to find it.
    user.extra_flags = df::release_12_extra_flags();
}

void run_release_12_conversion(std::string_view backup_name,
                               const std::vector<StringPatch> &patches) {
    // The rename comes first: a STUFF.DAT in the way stops it before the record is ever read.
    check_rename_free("STATUS.DAT", "STUFF.DAT");
    // The record is still under its old name here; its gfiles_path serves both the checks and the
    // backup, so all of them look at the same files.
    const df::SystemConfig system = read_system_record("STATUS.DAT");
    // std::nullopt has the user file opened and counted in the check, since no earlier step of
    // this run has done so.
    check_steps_after_rename(system, std::nullopt);
    Backup backup(backup_name);
    keep_release_12_files(backup, system);
    // The plan must be complete by now and no data file changed yet: the files named above are
    // kept as they stand at this moment.
    backup.begin();
    rename_system_file();
    patch_string_table(patches);
    convert_protocol_list();
    stamp_user_records();
    // This comes last because it also closes the run; called earlier, it would announce a finished
    // conversion with steps still to do.
    backup.report_success();
}

void start_conversion_program(int argc, char **argv, const ConversionProgram &program) {
    // These are owned copies because a string_view need not end in a null character, which the
    // "%s" of the message below relies on.
    const std::string name(program.name), backup_name(program.backup_name);
    const std::string undo = "puts the installation back as it was before the newest finished "
                             "run of " +
                             name +
                             " in this home directory (after a question naming its backup "
                             "folder, BACKUP\\" +
                             backup_name + ".nnn) and marks that folder undone.";
    const std::string dry_run = "makes the checks and asks the questions of a run, up to its "
                                "first change, then shows what the run would replace, rename, "
                                "create and keep, and changes nothing. Exit code: 0 when the run "
                                "would start, else the code it would end with.";
    const std::string version = "writes release " + std::string(program.release) + " data files";
    // The list is copied because `program` is const and the backup folder is added as a last
    // entry.
    std::vector<pf::HelpItem> files = program.files;
    const std::string backup_folder = "BACKUP\\" + backup_name + ".nnn";
    files.push_back({backup_folder, "made by each run before its first change: the files as they "
                                    "were, and JOURNAL.TXT, the run's journal, which --undo and "
                                    "the roll-back of a run cut short read"});
    std::vector<pf::HelpItem> codes{
        {"0", "the run finished: its output has the line \"Conversion complete.\" (then the "
              "backup folder). Also 0: a declined run (N to \"Continue(Y/N)? \" or another "
              "question before the first change), whose last line is \"Nothing has been "
              "changed.\"; a dry run; an --undo done, declined or with nothing to undo. A "
              "script tells a conversion that ran from one that did not by the line "
              "\"Conversion complete.\""},
        {"1", "the input ended while an answer was awaited (keys through a pipe), an unknown "
              "TORVA_CHARSET, or the current directory lies on no mapped drive"},
        pf::exit_help::file_not_found,
        pf::exit_help::path_not_found,
        pf::exit_help::access_denied_with_backups};
    // A program that leaves the protocol list alone cannot end with this code, so its --help does
    // not show it.
    if (program.converts_protocol_list)
        codes.push_back({"50", "POLIST.DAT holds more than 50 protocols; nothing has been "
                               "changed"});
    codes.push_back({"64", "an argument it does not know, --undo with --dry-run, or a "
                           "--transcript FILE that exists or cannot be made; nothing was done"});
    codes.push_back({"65", "the installation is not of the release this program converts (it "
                           "says which program applies), or a run cut short is not rolled back "
                           "yet; nothing has been changed"});
    codes.push_back(pf::exit_help::transcript_unwritten);
    codes.push_back(pf::exit_help::home_locked);
    codes.push_back(pf::exit_help::read_past_end);
    codes.push_back({"101", "disk full or write failed, or the room the run needs is not free "
                            "(nothing has been changed then)"});
    codes.push_back(pf::exit_help::signalled);
    const pf::ProgramInfo info{.name = program.name,
                               .version = version,
                               .summary = program.summary,
                               .options = {{"--undo", undo},
                                           {"--dry-run", dry_run},
                                           console::transcript_option},
                               .files = files,
                               .environment = pf::terminal_variables,
                               .exit_codes = codes};
    const std::vector<std::string> options = pf::start_program(argc, argv, info);
    // An option counts only when it matches one of the returned strings exactly.
    const auto asked = [&](std::string_view option) {
        return std::find(options.begin(), options.end(), option) != options.end();
    };
    const bool undo_asked = asked("--undo");
    // This is refused before the lock is taken and the console started, which is why the message
    // goes straight to stderr.
    if (undo_asked && asked("--dry-run")) {
        std::fprintf(stderr, "%s: --undo and --dry-run do not go together.\n", name.c_str());
        pf::end_program(64);
    }
    // The mode has to be set before the lock and the roll-back below, since both ask dry_run()
    // whether they may act.
    installation::set_dry_run(asked("--dry-run"));
    // One run at a time: another program working on this home is named before anything else.
    if (!installation::dry_run()) installation::take_home_lock();
    console::start_line_console();
    // A run cut short is put back, or left as it is, before anything else; a dry run changes
    // nothing, and the release check then names the run cut short.
    const installation::RunProgram running{program.name, program.backup_name};
    if (!installation::dry_run()) installation::offer_rollback(running, read_yes_or_no);
    // The undo comes after the offered roll-back, so a run cut short is dealt with before an
    // older, finished one is undone. Its result becomes the exit code and control does not return
    // to the caller.
    if (undo_asked) pf::end_program(installation::undo_latest_run(running, read_yes_or_no));
}

// A declined run shares code 0 with a finished one and its closing line with the refusal in
// check_protocol_count, so a script needs both the code and the line to tell the three apart.
void end_declined_run() {
    console::write_line(installation::nothing_changed_line());
    pf::end_program(0);
}

} // namespace torva::convert
