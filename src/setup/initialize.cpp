#include "setup/initialize.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "console/prompts.h"
#include "datafiles/board_record.h"
#include "datafiles/event_record.h"
#include "datafiles/fidonet_config.h"
#include "datafiles/file_area_record.h"
#include "datafiles/file_dir_entry.h"
#include "datafiles/gfiles_entry.h"
#include "datafiles/last_caller_entry.h"
#include "datafiles/macro_record.h"
#include "datafiles/modem_config.h"
#include "datafiles/name_index_entry.h"
#include "datafiles/new_data_file.h"
#include "datafiles/short_message.h"
#include "datafiles/string_table.h"
#include "datafiles/system_config.h"
#include "datafiles/user_record.h"
#include "datafiles/verbose_record.h"
#include "datafiles/voting_topic.h"
#include "datafiles/zlog_entry.h"
#include "installation/transaction.h"
#include "platform/dos_fs.h"
#include "platform/failure.h"
#include "setup/directory_tree.h"
#include "setup/file_moves.h"

namespace torva::setup {
namespace {

// The data files that go to GFILES by name, in the order they are moved. PROTOCOL.DAT is not
// written here; it goes along when the SysOp has put one in the home directory.
constexpr const char *gfiles_names[] = {"USER.LST",    "NAMES.LST",    "MACRO.LST",    "BOARDS.DAT",
                                        "EVENTS.DAT",  "FIDONET.DAT",  "GFILES.DAT",   "LASTON.DAT",
                                        "MODEM1.DAT",  "PROTOCOL.DAT", "SHORTMSG.DAT", "STRING.DAT",
                                        "UPLOADS.DAT", "VERBOSE.DAT",  "VOTING.DAT",   "ZLOG.DAT"};

// The data files of a new installation, written in the home directory.
const char *const new_installation_files[] = {
    "STUFF.DAT",  "MODEM1.DAT",  "STRING.DAT",  "FIDONET.DAT",  "USER.LST",   "NAMES.LST",
    "MACRO.LST",  "BOARDS.DAT",  "UPLOADS.DAT", "ZLOG.DAT",     "EVENTS.DAT", "LASTON.DAT",
    "GFILES.DAT", "VERBOSE.DAT", "VOTING.DAT",  "SHORTMSG.DAT", "SYSOP.DIR",  "MISC.DIR"};

} // namespace

void check_new_installation_files() {
    for (const char *name : new_installation_files)
        datafiles::check_replaceable(name);
}

namespace {

// A directory to make or write into, or a place a data file moves to, that a link takes off
// the drives ends the run before the first directory is made.
void check_paths_on_drives(const PathTable &table) {
    const auto path = [&](std::size_t entry) {
        return platform::strip_trailing_backslashes(table[entry]);
    };
    std::vector<std::string> names;
    for (std::size_t i = 0; i < path_count; ++i)
        names.push_back(path(gfiles_entry + i));
    names.push_back(path(temp_entry) + "\\1");
    for (const char *name : gfiles_names)
        names.push_back(path(gfiles_entry) + "\\" + name);
    for (const char *name : {"SYSOP.DIR", "MISC.DIR"})
        names.push_back(path(gfiles_entry) + "\\" + name);
    // The SysOp's own files that the moves will take along.
    const std::pair<const char *, std::size_t> moved[] = {
        {"*.DIR", gfiles_entry}, {"*.ANS", afiles_entry}, {"*.MSG", afiles_entry},
        {"COMPUTER.TXT", afiles_entry}, {"*.CFG", afiles_entry}, {"*.MNU", menus_entry}};
    for (const auto &[mask, entry] : moved)
        for (const platform::DirEntry &file : platform::find_entries(mask))
            names.push_back(path(entry) + "\\" + file.name);
    for (const std::string &name : names)
        if (const int code = platform::check_on_drives(name); code != 0)
            platform::fail_file_operation("create", name, code);
}

} // namespace

namespace {

bool setup_run_begun = false;

// Whether begin_setup_run has checked the paths of the table the run goes on with, so that
// initialize_bbs need not walk them all again: a link planted since is refused at the change
// it would lead off the drives.
bool paths_checked = false;

// A directory of the table as create_directory_tree leaves it, with one backslash.
std::string table_directory(const PathTable &table, std::size_t entry) {
    return platform::strip_trailing_backslashes(strip_blanks(table[entry])) + "\\";
}

// The files of the home directory that a mask's moves take into `directory`, and the names
// they take there.
void plan_moves(installation::RunPlan &plan, std::string_view mask, const std::string &directory) {
    for (const platform::DirEntry &entry : platform::find_entries(mask)) {
        if (entry.is_directory) continue;
        plan.replaces(entry.name);
        plan.rewrites(directory + entry.name);
    }
}

} // namespace

void begin_setup_run(const PathTable &table, bool whole) {
    // Before the backup: a kept copy of a file behind such a link could never be put back.
    if (whole) check_paths_on_drives(table);
    paths_checked = whole;
    installation::RunPlan plan;
    plan.program = "TVSETUP";
    plan.folder_base = "TVSETUP";
    plan.replaces("STUFF.DAT");
    if (whole) {
        for (const char *name : new_installation_files)
            plan.replaces(name);
        const std::string gfiles = table_directory(table, gfiles_entry);
        const std::string afiles = table_directory(table, afiles_entry);
        // A move writes its destination: a copy keeps what was there.
        for (const char *name : gfiles_names) {
            plan.replaces(name);
            plan.rewrites(gfiles + name);
        }
        plan_moves(plan, "*.DIR", gfiles);
        plan_moves(plan, "*.ANS", afiles);
        plan_moves(plan, "*.MSG", afiles);
        plan_moves(plan, "COMPUTER.TXT", afiles);
        plan_moves(plan, "*.CFG", afiles);
        plan_moves(plan, "*.MNU", table_directory(table, menus_entry));
        for (const char *name : {"SYSOP.DIR", "MISC.DIR"})
            plan.rewrites(gfiles + name);
        for (std::size_t i = 0; i < path_count; ++i)
            plan.directories.push_back(table_directory(table, gfiles_entry + i));
        const std::string temp = table_directory(table, temp_entry);
        for (const char *sub : {"1", "1\\1", "1\\2", "1\\3", "1\\4"})
            plan.directories.push_back(temp + sub);
    }
    // A new installation replaces nothing of an older one: the files it moves are the SysOp's
    // own, put in their places as always.
    installation::RunPlan existing;
    existing.replaces("STUFF.DAT");
    if (whole) {
        for (const char *name : new_installation_files)
            existing.replaces(name);
        for (const char *name : gfiles_names)
            existing.replaces(table_directory(table, gfiles_entry) + name);
    }
    if (!installation::anything_to_keep(existing)) return;
    installation::begin_run(plan);
    setup_run_begun = true;
}

void finish_setup_run() {
    if (setup_run_begun) installation::finish_run();
}

void initialize_bbs(PathTable &table) {
    if (!paths_checked) check_paths_on_drives(table);
    paths_checked = false;
    console::section_bar("Creating Torva directory paths");
    create_directory_tree(table);

    // STUFF.DAT first: later writers take the board's name, phone and SysOp from its record.
    // Checked once more here: the files may have changed while the SysOp typed the paths.
    console::section_bar("Creating Torva data files");
    check_new_installation_files();
    datafiles::write_stuff_dat(installation_paths(table));
    datafiles::write_modem_dat();
    datafiles::write_string_table();
    datafiles::write_fidonet_dat();
    datafiles::write_user_list();
    datafiles::write_name_index();
    datafiles::write_macro_list();
    datafiles::write_board_list();
    datafiles::write_file_areas();
    datafiles::write_zlog();
    datafiles::write_event_list();
    datafiles::write_last_callers();
    datafiles::write_gfiles_list();
    datafiles::write_verbose();
    datafiles::write_voting();
    datafiles::write_short_message();
    datafiles::write_area_dir("sysop");
    datafiles::write_area_dir("misc");

    const std::string &gfiles = table[gfiles_entry];
    const std::string &afiles = table[afiles_entry];
    console::section_bar("Moving data files into GFILES directory");
    for (const char *name : gfiles_names)
        move_to_dir(name, gfiles);
    move_matching("*.DIR", gfiles);

    console::section_bar("Moving ANSI text files into AFILES directory");
    move_matching("*.ANS", afiles);

    console::section_bar("Moving normal text files into AFILES directory");
    move_matching("*.MSG", afiles);
    move_to_dir("COMPUTER.TXT", afiles);

    console::section_bar("Moving color configuration files into AFILES directory");
    move_matching("*.CFG", afiles);

    console::section_bar("Moving menu files into MENUS directory");
    move_matching("*.MNU", table[menus_entry]);
    finish_moves();

    // The closing lines speak of success; files that stayed behind are said once more here.
    if (const int left = files_left_behind(); left > 0) {
        console::write_line();
        console::say_bullet(std::to_string(left) + (left == 1 ? " file" : " files") +
                            " could not be moved and stayed in " +
                            platform::escape_controls(platform::current_directory().value_or(
                                "the home directory")) +
                            " (see \"Move failed\" above).");
    }
}

} // namespace torva::setup
