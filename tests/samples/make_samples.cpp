// make_samples FOLDER: one small installation of each release the conversions read, made by
// the generator the tests build their installations with, for a SysOp to try the programs on.
// Each is FOLDER/<name>/BBS, seen as C:\BBS when TORVA_DRIVE_C names FOLDER/<name>.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/release_files.h"

namespace {

namespace fs = std::filesystem;
using torva::installation::Release;

struct Sample {
    const char *folder;
    Release release;
    const char *program;
    const char *keys; // the answers of a run that converts it, as printf writes them
    const char *what;
};

constexpr Sample samples[] = {
    {"telegard-2.5", Release::telegard_25, "tgconv", "Y1\\r",
     "Telegard 2.5: STATUS.DAT, GFILES\\MODEM.DAT, EVENTS.DAT, STRING.DAT, POLIST.DAT, USER.LST"},
    {"release-1", Release::release_1, "conv10to12", "Y",
     "Torva BBS release 1: STATUS.DAT, GFILES\\STRING.DAT, POLIST.DAT, USER.LST, NODES.DAT"},
    {"release-1.1", Release::release_11, "conv11to12", "Y",
     "Torva BBS release 1.1: STATUS.DAT, GFILES\\STRING.DAT, POLIST.DAT, USER.LST, NODES.DAT"},
    {"release-1.2", Release::release_12, "conv12to13", "Y",
     "Torva BBS release 1.2: STUFF.DAT, GFILES\\STRING.DAT, POLIST.DAT, USER.LST, NODES.DAT "
     "(nodes 1 and 2), TEMP\\n\\x"},
};

// How to try one: the line of its README.
std::string try_line(const Sample &sample) {
    const std::string dir = std::string("/tmp/") + sample.folder;
    return std::string("cp -r ") + sample.folder + " " + dir + " && cd " + dir +
           "/BBS && printf '" + sample.keys + "' | TORVA_DRIVE_C=" + dir + " " + sample.program;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples FOLDER\n");
        return 64;
    }
    const fs::path out = argv[1];
    std::string index = "Sample installations, one of each release the conversion programs read.\n"
                        "Copy one, cd into its BBS folder and run the program, for example:\n\n";
    for (const Sample &sample : samples) {
        const fs::path home = out / sample.folder / "BBS";
        fs::remove_all(out / sample.folder);
        torva::testing::write_release_installation(home, sample.release);
        std::ofstream(out / sample.folder / "README") << sample.what << "\n\n"
                                                      << try_line(sample) << "\n";
        index += std::string(sample.folder) + ": " + sample.what + "\n  " + try_line(sample) +
                 "\n\n";
    }
    index += "Each BBS folder is C:\\BBS when TORVA_DRIVE_C names the folder above it; the\n"
             "conversion keeps what it changes in BACKUP and --undo puts it back.\n";
    std::ofstream(out / "README") << index;
    return 0;
}
