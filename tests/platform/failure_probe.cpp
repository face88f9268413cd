// A small program for the tests of the failure report and of program entry: it starts like the
// real programs and then runs the operation named by TORVA_PROBE (open, write-full, read-past-end,
// make-directory-quietly: a directory made as a step that passes over a failure makes it) on
// the name in TORVA_PROBE_FILE.
#include <cstdlib>
#include <cstring>
#include <string>

#include "datafiles/record_file.h"
#include "platform/dos_fs.h"
#include "platform/exit_chain.h"
#include "platform/program_entry.h"

int main(int argc, char **argv) {
    torva::platform::start_program(
        argc, argv, {"probe", "writes nothing", "Runs one record-file operation for a test."});
    const char *operation = std::getenv("TORVA_PROBE");
    const char *name = std::getenv("TORVA_PROBE_FILE");
    if (operation == nullptr || name == nullptr) return 9;
    using torva::datafiles::RawRecord;
    using torva::datafiles::RecordFile;
    const std::string op = operation;
    if (op == "open") {
        auto file = RecordFile<RawRecord<10>>::open(name);
        file.close();
    } else if (op == "read-past-end") {
        auto file = RecordFile<RawRecord<10>>::open(name);
        while (true)
            (void)file.read_next();
    } else if (op == "make-directory-quietly") {
        (void)torva::platform::make_directory(name);
    } else if (op == "write-full") {
        // Records added at the end of a file that the disk lets grow no further.
        auto file = RecordFile<RawRecord<10>>::open(name);
        file.seek(file.count());
        file.write_next(RawRecord<10>{});
        file.close();
    }
    torva::platform::end_program(0);
}
