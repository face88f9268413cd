#include "platform/program_entry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos_fs.h"

namespace torva::platform {

void start_program(int argc, char **argv, const ProgramInfo &info) {
    const std::string name(info.name);
    if (argc > 1) {
        const std::string argument = argv[1];
        if (argc == 2 && (argument == "--help" || argument == "-h")) {
            std::printf("Usage: %s\n\n%.*s\n\n"
                        "Run it in the BBS home directory; it takes no arguments.\n"
                        "Drives: TORVA_DRIVE_C=<folder> (any letter A-Z) mounts a folder as that "
                        "drive;\nwithout it, drive C: is the root folder /.\n",
                        name.c_str(), static_cast<int>(info.summary.size()), info.summary.data());
            std::exit(0);
        }
        if (argc == 2 && argument == "--version") {
            std::printf("%s %.*s\n", name.c_str(), static_cast<int>(info.version.size()),
                        info.version.data());
            std::exit(0);
        }
        std::fprintf(stderr,
                     "%s: unexpected argument '%s'. %s takes no arguments: it works on the "
                     "current directory, which must be the BBS home directory (see %s --help).\n",
                     name.c_str(), argument.c_str(), name.c_str(), name.c_str());
        std::exit(2);
    }
    if (!current_directory()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), unmapped_directory_message().c_str());
        std::exit(1);
    }
}

const char *program_name() {
    return program_invocation_short_name;
}

} // namespace torva::platform
