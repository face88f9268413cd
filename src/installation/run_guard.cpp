/*
 * Ends the program before its first change when the home's lock is held elsewhere, or when an
 * emulator is seen on the drives and the SysOp does not want to go on. Both functions simply
 * return when the run may proceed.
 */
#include "installation/run_guard.h"

#include <cstdio>

#include "console/console.h"
#include "platform/dos_fs.h"
#include "platform/emulator_processes.h"
#include "platform/exit_chain.h"
#include "platform/home_lock.h"

namespace torva::installation {
namespace pf = torva::platform;

void take_home_lock() {
    const auto holder = pf::lock_home();
    if (!holder) return;
    const std::string line = pf::home_locked_line(*holder, pf::full_path(".")) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    pf::end_program(pf::home_locked_code);
}

void check_bbs_not_running(YesNoReader ask) {
    // Set only by a Y: a call that saw no emulator leaves it false, so the next call looks again.
    static bool going_on = false;
    if (going_on) return;
    const auto seen = pf::emulator_on_drives();
    if (!seen) return;
    // Two lines, so that a long DOS name alone runs past the 80 columns.
    console::write_line(pf::sighting_text(*seen) + ":");
    console::write_line(
        "the BBS may be running, and what it writes during this run would be lost.");
    console::write("Go on anyway(Y/N)? ");
    if (!ask()) {
        console::write_line(nothing_changed_line());
        pf::end_program(0);
    }
    going_on = true;
}

} // namespace torva::installation
