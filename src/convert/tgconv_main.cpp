// tgconv: converts the data files of a Telegard 2.5i or 2.5k installation, in place, to
// release 1.2.
#include "convert/frame.h"
#include "convert/telegard.h"
#include "installation/release_guard.h"
#include "platform/exit_chain.h"

#include <string>

// Runs the conversion in three stages: questions and checks, then the backup, then the changes. A
// refusal or failed check in the first stage comes before the files are altered, so new checks
// belong ahead of the backup and new changes behind it, with their files added to
// keep_telegard_files.
int main(int argc, char **argv) {
    using namespace torva::convert;
    start_conversion_program(
        argc, argv,
        {"tgconv",
         "TGCONV",
         "1.2",
         "Converts the data files of a Telegard BBS 2.5i or 2.5k installation, in place, to "
         "Torva BBS release 1.2. It asks the node number the modem configuration is for.",
         {{"STATUS.DAT", "Telegard's system record, in the home directory: converted, and "
                         "renamed STUFF.DAT"},
          {"GFILES\\MODEM.DAT", "Telegard's modem configuration (read): written as "
                                "MODEMn.DAT for node n"},
          {"GFILES\\EVENTS.DAT", "the events, converted (through EVENTS.TMP)"},
          {"GFILES\\STRING.DAT", "the string table: the texts of later releases added"},
          {"GFILES\\POLIST.DAT", "the protocol list (at most 50), converted"},
          {"GFILES\\USER.LST", "the user records, stamped for release 1.2"}}});
    if (!confirm_conversion(
            {banner_12, {"Will Convert From:", "Telegard BBS Ver 2.5i", "Telegard BBS Ver 2.5k"}}))
        end_declined_run();
    namespace in = torva::installation;
    in::require_release({"tgconv", in::Release::telegard_25, in::Release::release_12, "TGCONV"},
                        read_yes_or_no);
    const torva::datafiles::SystemConfig system = check_telegard_steps();
    // The modem step's question comes before the first change, so that an operator who
    // stops there leaves the installation as it was.
    const std::string node = ask_node_number();
    check_modem_file(system, node);
    Backup backup("TGCONV");
    // The files are named to the backup before it begins and before the first step writes, while
    // they still hold their old contents.
    keep_telegard_files(backup, system, node);
    backup.begin();

    // The order of the steps is fixed by the system file. The modem and event steps read the
    // converted record as STATUS.DAT, so they stand between its conversion and the rename; the
    // user step reads STUFF.DAT and has to follow the rename.
    convert_status_dat();
    convert_modem_dat(node);
    convert_events();
    rename_system_file();
    // Gathers the patches in one list, the cleared reserved text first and then those of each
    // release in turn, so that the string table is patched in a single call.
    std::vector<StringPatch> patches{clear_reserved_text()};
    for (auto &patch : release_1_patches())
        patches.push_back(patch);
    for (auto &patch : release_11_patches())
        patches.push_back(patch);
    patch_string_table(patches);
    convert_protocol_list();
    prepare_and_stamp_user_records();
    backup.report_success();
    torva::platform::end_program(0);
}
