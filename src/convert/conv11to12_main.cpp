// conv11to12: brings a release 1.1 installation to release 1.2.
#include "convert/frame.h"
#include "installation/release_guard.h"
#include "platform/exit_chain.h"

// The operator's confirmation and the release check both come before the conversion, so a declined
// run ends with the data files not yet converted.
int main(int argc, char **argv) {
    using namespace torva::convert;
    start_conversion_program(argc, argv,
                             {"conv11to12", "CONV1112", "1.2",
                              "Converts the data files of a Torva BBS release 1.1 installation, "
                              "in place, to release 1.2.",
                              release_12_files()});
    if (!confirm_conversion(
            {banner_12,
             {"Will Convert: STRING.DAT", "              POLIST.DAT", "              STATUS.DAT",
              "              USER.LST", "From:", "Torva BBS Ver 1.1"}}))
        end_declined_run();
    namespace in = torva::installation;
    in::require_release(
        {"conv11to12", in::Release::release_11, in::Release::release_12, "CONV1112"},
        read_yes_or_no);
    // The patch that clears the reserved text stands first and the release 1.1 patches follow in
    // their own order; the conversion gets them as one list.
    std::vector<StringPatch> patches{clear_reserved_text()};
    for (auto &patch : release_11_patches())
        patches.push_back(patch);
    run_release_12_conversion("CONV1112", patches);
    torva::platform::end_program(0);
}
