// conv12to13: brings a release 1.2 installation to release 1.3.
#include "convert/backup.h"
#include "convert/frame.h"
#include "convert/release13.h"
#include "datafiles/system_config.h"
#include "installation/release_guard.h"
#include "platform/exit_chain.h"

// Questions and checks come first, then the backup, and the two conversion steps last.
int main(int argc, char **argv) {
    using namespace torva::convert;
    start_conversion_program(
        argc, argv,
        {"conv12to13",
         "CONV1213",
         "1.3",
         "Converts a Torva BBS release 1.2 installation to release 1.3: the per-node TEMP "
         "directories and the user records.",
         {{"STUFF.DAT", "the system configuration, in the home directory: where GFILES and TEMP "
                        "are (read)"},
          {"GFILES\\NODES.DAT", "the node list the BBS keeps, 2-byte records, the node's "
                                "character first (read; a fresh installation has none)"},
          {"GFILES\\USER.LST", "the user records, converted in place"},
          {"TEMP\\n\\x", "the TEMP directories of release 1.2 (n 1-4, x each node), "
                         "rebuilt as TEMP\\x\\n"}},
         false});
    if (!confirm_conversion({banner_13,
                             {"Will Convert: Temp Directory", "              USER.LST",
                              "From:", "Torva BBS Ver 1.2"}}))
        end_declined_run();
    namespace in = torva::installation;
    in::require_release(
        {"conv12to13", in::Release::release_12, in::Release::release_13, "CONV1213"},
        read_yes_or_no);
    if (!confirm_repeated_conversion("CONV1213")) end_declined_run();
    // The step check runs before the backup folder exists. It also yields the system
    // configuration, from which the files to keep are chosen.
    const torva::datafiles::SystemConfig system = check_release_13_steps();
    // Constructing the Backup already creates a folder on the disk, so it waits until the operator
    // has agreed and the checks are done.
    Backup backup("CONV1213");
    // This must precede the two steps below: USER.LST is converted in place, and kept any later it
    // would be the new version.
    keep_release_13_files(backup, system);
    backup.begin();

    rebuild_temp_directories();
    reorder_user_fields();
    // Reached only when both steps have returned, so the message of success is not shown for a run
    // that ended in one of them.
    backup.report_success();
    torva::platform::end_program(0);
}
