/*
 * Gathers the files and directories a run will touch into one plan, which begin() hands to the
 * installation journal; the keep calls add to that plan, so they come before begin().
 */
#include "convert/backup.h"

#include "console/console.h"
#include "installation/transaction.h"
#include "platform/failure.h"
#include "platform/program_entry.h"

namespace torva::convert {

Backup::Backup(std::string_view program) {
    plan_.program = platform::program_name();
    plan_.folder_base = std::string(program);
}

void Backup::keep_replaced(std::string_view dos_name, std::string_view work_name) {
    if (work_name.empty())
        plan_.replaces(dos_name);
    else
        plan_.replaces(dos_name, work_name);
}

void Backup::keep_renamed(std::string_view dos_name) {
    plan_.renames(dos_name);
}

void Backup::keep_directory(std::string_view dos_name) {
    plan_.directories.emplace_back(dos_name);
}

void Backup::begin() {
    installation::begin_run(plan_);
}

// The run is finished before the line is written, because scripts take "Conversion complete." as
// the sign of a conversion that ran.
void Backup::report_success() const {
    installation::finish_run();
    console::write_line("Conversion complete.");
    console::write_line("The files as they were before it are kept in " +
                        platform::escape_controls(installation::run_folder()));
}

} // namespace torva::convert
