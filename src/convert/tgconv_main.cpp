// tgconv: converts the data files of a Telegard 2.5i or 2.5k installation, in place, to
// release 1.2.
#include "convert/frame.h"
#include "convert/telegard.h"
#include "installation/release_guard.h"
#include "platform/exit_chain.h"

#include <string>

int main(int argc, char **argv) {
    using namespace torva::convert;
    start_conversion_program(argc, argv, "tgconv", "TGCONV", "1.2",
                             "Converts the data files of a Telegard BBS 2.5i or 2.5k installation, "
                             "in place, to Torva BBS release 1.2.");
    if (!confirm_conversion(
            {banner_12, {"Will Convert From:", "Telegard BBS Ver 2.5i", "Telegard BBS Ver 2.5k"}}))
        torva::platform::end_program(0);
    namespace in = torva::installation;
    in::require_release({"tgconv", in::Release::telegard_25, in::Release::release_12, "TGCONV"},
                        read_yes_or_no);
    const torva::datafiles::SystemConfig system = check_telegard_steps();
    // The modem step's question comes before the first change, so that an operator who
    // stops there leaves the installation as it was.
    const std::string node = ask_node_number();
    check_modem_file(system, node);
    Backup backup("TGCONV");
    keep_telegard_files(backup, system, node);
    backup.begin();

    convert_status_dat();
    convert_modem_dat(node);
    convert_events();
    rename_system_file();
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
