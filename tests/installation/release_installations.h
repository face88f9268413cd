// Installations of every release in a temporary drive, built by release_files.h; a fresh one
// comes from TVSETUP itself.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "installation/journal.h"
#include "support/release_files.h"
#include "support/run_program.h"
#include "support/temp_drive.h"

namespace torva::testing {

// C:\BBS with GFILES and TEMP below it, the paths its system record names.
class ReleaseHome {
public:
    ReleaseHome() { std::filesystem::create_directories(gfiles()); }

    std::filesystem::path home() const { return drive.home(); }
    std::filesystem::path gfiles() const { return drive.home() / "GFILES"; }
    std::filesystem::path temp() const { return drive.home() / "TEMP"; }

    // Builds the files of `release` (telegard_25 to release_13).
    void build(Release release, const std::string &nodes = "12") {
        write_release_installation(home(), release, nodes);
    }
    void write_nodes(const std::string &nodes) { write_node_list(gfiles(), nodes); }

    // TVSETUP's "[1] Initialize BBS" with every default.
    ProgramResult run_tvsetup() { return run(TORVA_TVSETUP, "1" + std::string(9, '\r')); }
    ProgramResult run(const std::string &program, const std::string &keys,
                      const std::vector<std::string> &arguments = {}) {
        return run_program(program, arguments, keys, {"TORVA_DRIVE_C=" + drive.root().string()});
    }

    // A run of `program` cut short: its backup folder BACKUP\<base>.001 with a journal that
    // stops at READY (begun 2026-12-23 14:30:05). Returns the folder's DOS path.
    std::string cut_short_run(const std::string &program, const std::string &base) {
        std::filesystem::create_directories(home() / "BACKUP" / (base + ".001"));
        installation::Journal journal;
        journal.program = program;
        journal.started = "2026-12-23 14:30:05";
        const std::string folder = "C:\\BBS\\BACKUP\\" + base + ".001";
        if (installation::write_journal(folder, journal) != 0) ADD_FAILURE() << folder;
        return folder;
    }

    static df::StringTable string_table(Release release) { return release_string_table(release); }

    TempDrive drive;
};

} // namespace torva::testing
