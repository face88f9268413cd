// A small run through the installation layer, for the tests: it asks "Continue(Y/N)? ", then
// replaces GFILES\USER.LST (every byte turned over), renames STATUS.DAT to STUFF.DAT, creates
// GFILES\NEW.DAT, removes the directory TEMP\1 and makes TEMP\A, as a conversion would. With
// the argument --undo it undoes its newest run.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "installation/transaction.h"
#include "platform/dos_fs.h"
#include "platform/durable.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"

namespace pf = torva::platform;
namespace in = torva::installation;

namespace {

// Keys other than Y and N are passed over without an echo, and a small letter counts as its
// capital. The same function answers the roll-back, undo and continue questions, so the input "YN"
// accepts a roll-back and then declines the new run.
bool read_answer() {
    for (;;) {
        const char key = static_cast<char>(std::toupper(torva::console::read_key()));
        if (key == 'Y' || key == 'N') {
            torva::console::write_line(std::string(1, key));
            return key == 'Y';
        }
    }
}

// Zero means success. The callers test nothing afterwards, so they rely on a failure ending the
// program here.
void check(int code, const char *operation, const std::string &name) {
    if (code != 0) pf::fail_file_operation(operation, name, code);
}

// The new version of a file, written in blocks beside it and renamed over it.
void rewrite(const std::string &name, const std::string &work) {
    pf::FileHandle source;
    check(pf::open_file(name, pf::OpenMode::read_only, source), "open", name);
    pf::FileHandle out;
    check(pf::create_work_file(work, name, out), "create", work);
    std::vector<unsigned char> block(4096);
    for (;;) {
        // Asked once a block, so a signal need not wait for the end of a long file; until the
        // rename the old file still stands under its name.
        pf::end_if_signalled();
        std::size_t got = 0;
        check(pf::read_file(source, block.data(), block.size(), got), "read", name);
        // A read of no bytes is the end: 9003 bytes come as 4096, 4096 and 811, then 0.
        if (got == 0) break;
        for (std::size_t i = 0; i < got; ++i)
            block[i] = static_cast<unsigned char>(~block[i]);
        check(pf::write_file(out, block.data(), got), "write", work);
    }
    check(pf::close_file(source), "close", name);
    // The contents must reach the disk before the rename, or a power cut could leave the name on
    // an incomplete file.
    check(pf::sync_file(out), "write", work);
    check(pf::close_file(out), "close", work);
    check(pf::replace_file(work, name), "rename", work);
    check(pf::sync_parent_directory(name), "write", name);
}

} // namespace

int main(int argc, char **argv) {
    torva::console::start_line_console();
    const in::RunProgram probe{"run_probe", "PROBE"};
    // Comes before the undo and the new run, so that both start from an installation no cut-off
    // run has left half changed.
    in::offer_rollback(probe, read_answer);
    if (argc > 1 && std::strcmp(argv[1], "--undo") == 0)
        pf::end_program(in::undo_latest_run(probe, read_answer));
    torva::console::write("Continue(Y/N)? ");
    if (!read_answer()) pf::end_program(0);

    in::RunPlan plan{"run_probe", "PROBE", {}, {}, {}, 0, {}, {}};
    plan.replaces("GFILES\\USER.LST");
    plan.renames("STATUS.DAT");
    // The new name of STATUS.DAT counts as a created file, since the rename makes it appear.
    plan.creates("STUFF.DAT");
    plan.creates("GFILES\\NEW.DAT");
    plan.directories = {"TEMP\\1", "TEMP\\A"};
    pf::FileHandle users;
    check(pf::open_file("GFILES\\USER.LST", pf::OpenMode::read_only, users), "open", "GFILES\\USER.LST");
    // Until the rename the work file stands beside the old one, so the run needs room for a second
    // USER.LST.
    check(pf::file_size(users, plan.work_bytes), "read", "GFILES\\USER.LST");
    check(pf::close_file(users), "close", "GFILES\\USER.LST");
    // Must come before the first change below.
    in::begin_run(plan);

    rewrite("GFILES\\USER.LST", "GFILES\\USER.$$$");
    check(pf::rename_file("STATUS.DAT", "STUFF.DAT"), "rename", "STATUS.DAT");
    check(pf::sync_directory("."), "write", ".");
    pf::FileHandle created;
    check(pf::create_file("GFILES\\NEW.DAT", created), "create", "GFILES\\NEW.DAT");
    check(pf::write_file(created, "new", 3), "write", "GFILES\\NEW.DAT");
    check(pf::sync_file(created), "write", "GFILES\\NEW.DAT");
    check(pf::close_file(created), "close", "GFILES\\NEW.DAT");
    check(pf::remove_directory("TEMP\\1"), "remove the directory", "TEMP\\1");
    check(pf::make_directory("TEMP\\A"), "make the directory", "TEMP\\A");
    // Comes after the last change: a run killed earlier is still unfinished and can be rolled
    // back.
    in::finish_run();
    torva::console::write_line("Conversion complete.");
    torva::console::write_line("The files as they were before it are kept in " + in::run_folder());
    pf::end_program(0);
}
