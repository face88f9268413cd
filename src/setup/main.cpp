// TVSETUP: sets up a Torva BBS installation in the current directory.
#include "console/console.h"
#include "console/serial_port.h"
#include "platform/exit_chain.h"
#include "platform/program_entry.h"
#include "setup/main_flow.h"

int main(int argc, char **argv) {
    torva::platform::start_program(
        argc, argv,
        {"TVSETUP", torva::setup::setup_version,
         "Sets up a Torva BBS installation in the current directory, the BBS home: creates its\n"
         "directories, writes every data file of a new installation and moves the data, text,\n"
         "colour and menu files into place, or recreates STUFF.DAT alone."});
    torva::console::install_serial_exit_hook();
    torva::console::start_screen_console();
    torva::platform::end_program(torva::setup::run_setup());
}
