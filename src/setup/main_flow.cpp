#include "setup/main_flow.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/prompts.h"
#include "datafiles/new_data_file.h"
#include "datafiles/system_config.h"
#include "platform/dos_fs.h"
#include "platform/dos_view.h"
#include "platform/drive_map.h"
#include "platform/exit_chain.h"
#include "setup/initialize.h"
#include "setup/path_table.h"

namespace torva::setup {
namespace {

constexpr int path_field_width = 60;

struct PathPrompt {
    std::initializer_list<const char *> explanation;
    const char *prompt;
};

const PathPrompt path_prompts[path_count] = {
    {{"GFILES pathname.  This is the directory where the Torva data",
      "files and miscellaneous Torva text files will be located."},
     "GFILES pathname: "},
    {{"MSGS pathname.  This directory should contain all the message",
      "files (*.BRD, *.MIX, *.TRE) used by Torva for both private", "and public messages."},
     "MSGS pathname: "},
    {{"MENUS pathname.  This is the directory where the Torva menu", "files will be located."},
     "MENUS pathname: "},
    {{"TFILES pathname.  This is the directory where the Torva",
      "\"text file section\" text files will be located in."},
     "TFILES pathname: "},
    {{"AFILES pathname.  This is the directory where the Torva",
      "menu help files, ANSI displays, etc. will be located."},
     "AFILES pathname: "},
    {{"TRAP pathname.  This is the directory where Torva will",
      "output all User Audit traps, chat conversations (CHAT.MSG),",
      "and SysOp logs (SYSOP*.LOG)."},
     "TRAP pathname: "},
    {{"TEMP pathname.  Torva uses this directory to convert between",
      "archive formats, receive batch uploads, and allow users to",
      "decompress archives to download single files, etc."},
     "TEMP pathname: "},
    {{"SWAP pathname.  This is the directory where Torva's swap",
      "shell function will store its memory image file (if it cannot", "swap to EMS memory)."},
     "SWAP pathname: "},
    {{"Stuff pathname.  This is the directory where the stuff that",
      "Torva BBS runs - <PKUNZIP.EXE and such>"},
     "Stuff pathname: "},
};

void show_banner() {
    console::clear_screen();
    console::text_background(1);
    console::text_colour(15);
    console::go_to_xy(1, 1);
    console::clear_to_end_of_line();
    console::go_to_xy(10, 1);
    console::write("Torva v" + std::string(setup_version) + " Initialization Utility");
    console::write(" - for Linux terminals");
    console::go_to_xy(1, 2);
    console::clear_to_end_of_line();
    console::go_to_xy(10, 2);
    // Where the drives come from, so that a wrong mapping shows before anything is stored.
    console::write(platform::drive_summary(71));
    console::text_background(0);
    console::text_colour(7);
    console::set_window(1, 3, 80, 25);
}

// The menu key: "1", "2" or "3"; every other key, extended keys with their scan code, is
// passed over without a trace.
char read_menu_choice() {
    console::write_line();
    console::write_line("[1] Initialize BBS");
    console::write_line("[2] Recreate STUFF.DAT");
    console::write_line("[3] Exit");
    console::write_line();
    console::write("Choice: ");
    for (;;) {
        // read_key waits for the key itself; polling key_pressed first would only spin.
        const auto key = static_cast<char>(console::read_key());
        if (key == 0) {
            console::read_key();
            continue;
        }
        if (key >= '1' && key <= '3') {
            console::write(std::string(1, key));
            console::write_line();
            return key;
        }
    }
}

// Whether the home directory already holds an installation. A STUFF.DAT that is there but
// cannot be opened (read-only, say) counts as well: the SysOp is warned before anything is
// done, and the writer then stops at the read-only file rather than replace it.
bool installation_exists() {
    platform::FileHandle file;
    if (platform::open_file("stuff.dat", platform::OpenMode::read_write, file) == 0) {
        platform::close_file(file);
        return true;
    }
    return platform::file_exists("stuff.dat");
}

void confirm_overwrite() {
    console::text_colour(28);
    console::write("WARNING!!");
    console::text_colour(14);
    console::write_line("  \"STUFF.DAT\" file already exists..");
    console::write_line("Torva BBS has already been initialized!");
    console::write_line("If you proceed, ALL DATA FILES WILL BE ERASED AND INITIALIZED!!!");
    console::write_line();
    if (!console::confirm_prompt("Proceed? ")) {
        console::write_line();
        platform::end_program(1);
    }
    console::write_line();
}

void ask_paths(PathTable &table) {
    console::text_colour(14);
    console::write_line();
    console::write_line("You will now be prompted several times for names of directorys");
    console::write_line("that will be used by Torva.  Each directory will be created");
    console::write_line("and the appropriate files will be moved there-in if needbe.");
    console::write_line();
    for (std::size_t i = 0; i < path_count; ++i) {
        console::text_colour(14);
        for (const char *line : path_prompts[i].explanation)
            console::write_line(line);
        console::write_line();
        console::say_prompt(path_prompts[i].prompt);
        console::edit_field(table[gfiles_entry + i], path_field_width);
        console::write_line();
        console::write_line();
    }
}

// A path that DOS will not find where the host has it is named before anything is made, one
// line per path; the run goes on as the SysOp asked.
void warn_about_dos_paths(const PathTable &table) {
    for (std::size_t i = 0; i < path_count; ++i) {
        const std::string &value = table[gfiles_entry + i];
        const std::vector<std::string> problems = platform::dos_path_problems(value);
        if (problems.empty()) continue;
        const std::string prompt = path_prompts[i].prompt;
        std::string line =
            "Warning: " + prompt.substr(0, prompt.find(" pathname")) + " path " + value + ": ";
        for (std::size_t k = 0; k < problems.size(); ++k)
            line += (k == 0 ? "" : "; ") + problems[k];
        console::write_line(line);
    }
}

} // namespace

int run_setup() {
    auto &options = console::edit_options;
    options.edit_normal_fg = 11;
    options.edit_normal_bg = 0;
    options.edit_active_fg = 15;
    options.edit_active_bg = 1;

    show_banner();
    const char choice = read_menu_choice();
    if (choice == '3') platform::end_program(0);
    // Every path stored would then name a host folder, which DOS under the emulator does not
    // have: say so before the SysOp types them.
    if (const std::string warning = platform::host_root_warning(); !warning.empty()) {
        console::text_colour(14);
        console::write_line(warning);
        console::text_colour(7);
    }
    if (installation_exists()) confirm_overwrite();
    // A file that cannot be replaced ends the run now, before the SysOp types nine paths.
    if (choice == '1')
        check_new_installation_files();
    else
        datafiles::check_replaceable("STUFF.DAT");

    PathTable &table = path_table();
    fill_default_paths(table, platform::current_directory().value_or("C:\\"));
    ask_paths(table);

    console::clear_screen();
    warn_about_dos_paths(table);
    begin_setup_run(table, choice == '1');
    if (choice == '1')
        initialize_bbs(table);
    else
        datafiles::write_stuff_dat(installation_paths(table));
    finish_setup_run();

    console::write_line();
    console::say_bullet("Torva BBS installed and initialized successfully!");
    console::say_bullet("This program, \"TVSETUP.EXE\", can now be deleted.");
    console::say_bullet("Thanks for trying Torva!");
    return 0;
}

} // namespace torva::setup
