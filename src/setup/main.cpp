// TVSETUP: sets up a Torva BBS installation in the current directory.
#include <algorithm>

#include "console/console.h"
#include "console/serial_port.h"
#include "installation/transaction.h"
#include "platform/exit_chain.h"
#include "platform/program_entry.h"
#include "setup/main_flow.h"

int main(int argc, char **argv) {
    namespace in = torva::installation;
    const auto options = torva::platform::start_program(
        argc, argv,
        {"TVSETUP", torva::setup::setup_version,
         "Sets up a Torva BBS installation in the current directory, the BBS home: creates its\n"
         "directories, writes every data file of a new installation and moves the data, text,\n"
         "colour and menu files into place, or recreates STUFF.DAT alone.",
         {{"--undo", "puts the installation back as it was before the newest run of TVSETUP "
                     "that replaced files of an existing installation (after a question naming "
                     "its backup folder, BACKUP\\TVSETUP.nnn) and marks that folder undone."},
          torva::console::transcript_option}});
    const bool undo = std::find(options.begin(), options.end(), "--undo") != options.end();
    if (undo) {
        torva::console::start_line_console();
        in::offer_rollback(in::read_yes_or_no);
        torva::platform::end_program(in::undo_latest_run("TVSETUP", "TVSETUP", in::read_yes_or_no));
    }
    torva::console::install_serial_exit_hook();
    torva::console::start_screen_console();
    // A run cut short is put back, or left as it is, before the menu.
    in::offer_rollback(in::read_yes_or_no);
    torva::platform::end_program(torva::setup::run_setup());
}
