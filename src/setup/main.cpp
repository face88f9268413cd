// TVSETUP: sets up a Torva BBS installation in the current directory.
#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/serial_port.h"
#include "installation/run_guard.h"
#include "installation/transaction.h"
#include "platform/exit_chain.h"
#include "platform/program_entry.h"
#include "setup/main_flow.h"

// Every run goes through the same opening: the arguments are checked against the help table, then
// the home lock is taken, and only then does a console start. From there it splits. With --undo it
// works on the line console and ends with the result of undo_latest_run; otherwise it opens the
// screen console and ends with the result of run_setup. Both ways call offer_rollback first, so a
// run that was cut short is dealt with before anything else is changed.
int main(int argc, char **argv) {
    namespace in = torva::installation;
    namespace pf = torva::platform;
    const std::string version =
        "TVSETUP " + std::string(torva::setup::setup_version) + ", writes release 1.2 data files";
    // The fields are filled by position, so their order matters. The texts describe behaviour that
    // lives elsewhere and have to change with it: TEMP\1\1 to TEMP\1\4, for instance, are the
    // subdirectories that begin_setup_run adds to its plan.
    const pf::ProgramInfo info{
        "TVSETUP",
        version,
        "Sets up a Torva BBS installation in the current directory, the BBS home: creates its\n"
        "directories, writes every data file of a new installation and moves the data, text,\n"
        "colour and menu files into place, or recreates STUFF.DAT alone.",
        {{"--undo", "puts the installation back as it was before the newest run of TVSETUP "
                    "that replaced files of an existing installation (after a question naming "
                    "its backup folder, BACKUP\\TVSETUP.nnn) and marks that folder undone."},
         torva::console::transcript_option},
        {{"STUFF.DAT", "the system configuration, in the home directory, with the nine paths; "
                       "the one file \"[2] Recreate STUFF.DAT\" writes"},
         {"GFILES\\*", "every data file of a new installation (USER.LST, STRING.DAT, "
                       "MODEM1.DAT, EVENTS.DAT and the others), written by \"[1] Initialize "
                       "BBS\" in the directories it asks for and creates (GFILES, MSGS, "
                       "MENUS, TFILES, AFILES, TRAP, TEMP with TEMP\\1\\1 to TEMP\\1\\4, "
                       "SWAP)"},
         {"*.DIR *.ANS *.MSG", "with *.CFG, *.MNU and COMPUTER.TXT: moved from the home "
                               "directory into GFILES, AFILES and MENUS"},
         {"BACKUP\\TVSETUP.nnn", "made before a run over an existing installation changes "
                                 "it: the files as they were, and the run's JOURNAL.TXT"}},
        pf::terminal_variables,
        {{"0", "the run finished, [3] Exit was chosen, N was answered to \"Roll back(Y/N)? \", "
               "or an --undo was done, declined or had nothing to undo"},
         {"1", "N to \"Proceed? \" over an existing installation (nothing has been changed); "
               "a directory that could not be made; the input ended while a key was awaited "
               "(keys through a pipe); a terminal smaller than 80x25, or one that cannot place "
               "its cursor (TERM); an unknown TORVA_CHARSET; the current directory on no "
               "mapped drive"},
         pf::exit_help::file_not_found,
         pf::exit_help::path_not_found,
         pf::exit_help::access_denied_with_backups,
         {"64", "an argument it does not know, or a --transcript FILE that exists or cannot be "
                "made; nothing was done"},
         pf::exit_help::transcript_unwritten,
         pf::exit_help::home_locked,
         pf::exit_help::read_past_end,
         {"101", "disk full or write failed, or the room a backup needs is not free"},
         pf::exit_help::signalled}};
    // Comes before the lock and the consoles, so that an unknown argument can end with code 64 and
    // nothing done.
    const auto options = pf::start_program(argc, argv, info);
    const bool undo = std::find(options.begin(), options.end(), "--undo") != options.end();
    // The same name that begin_setup_run stores in its plan. The result is dereferenced at once,
    // so the name must be a known one.
    const in::RunProgram &running = *in::run_program_named("TVSETUP");
    // One run at a time: another program working on this home is named before the screen.
    in::take_home_lock();
    if (undo) {
        torva::console::start_line_console();
        // An unfinished run is settled before undo_latest_run looks for the newest one.
        in::offer_rollback(running, in::read_yes_or_no);
        torva::platform::end_program(in::undo_latest_run(running, in::read_yes_or_no));
    }
    // Installed before the screen starts, so the hook is already in place if that start ends the
    // program, as a terminal smaller than 80x25 does.
    torva::console::install_serial_exit_hook();
    torva::console::start_screen_console();
    // A run cut short is put back, or left as it is, before the menu.
    in::offer_rollback(running, in::read_yes_or_no);
    torva::platform::end_program(torva::setup::run_setup());
}
