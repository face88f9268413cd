// Installations of every release, built from the typed records with what each release has on
// disk: the system file under its name and size, the string table's slots filled as far as the
// release has them, the protocol list's record size, the user records' stamp, a node list and
// the TEMP layout. A fresh one comes from TVSETUP itself.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "datafiles/node_record.h"
#include "datafiles/protocol_entry.h"
#include "datafiles/string_table.h"
#include "datafiles/system_config.h"
#include "datafiles/user_record.h"
#include "installation/journal.h"
#include "installation/release.h"
#include "support/run_program.h"
#include "support/temp_drive.h"

namespace torva::testing {

namespace df = torva::datafiles;
using installation::Release;

template <typename Record> std::string record_bytes(const Record &r) {
    const auto bytes = df::bytes_of(r);
    return std::string(bytes.begin(), bytes.end());
}

template <typename Record> std::string records(const Record &r, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += record_bytes(r);
    return out;
}

// C:\BBS with GFILES and TEMP below it, the paths its system record names.
class ReleaseHome {
public:
    ReleaseHome() { std::filesystem::create_directories(gfiles()); }

    std::filesystem::path home() const { return drive.home(); }
    std::filesystem::path gfiles() const { return drive.home() / "GFILES"; }
    std::filesystem::path temp() const { return drive.home() / "TEMP"; }

    // Builds the files of `release` (telegard_25 to release_13).
    void build(Release release, const std::string &nodes = "12") {
        using R = Release;
        const bool torva = release != R::telegard_25;
        const bool from_12 = release == R::release_12 || release == R::release_13;
        if (!torva) {
            std::string status(5666, '\0');
            df::Str<79> path = df::zeroed<df::Str<79>>();
            path = "C:\\BBS\\GFILES\\";
            status.replace(0, 80, record_bytes(path));
            path = "C:\\BBS\\TEMP\\";
            status.replace(480, 80, record_bytes(path));
            TempDrive::write(home() / "STATUS.DAT", status);
            TempDrive::write(gfiles() / "MODEM.DAT", std::string(242, '\0'));
            TempDrive::write(gfiles() / "EVENTS.DAT", std::string(2 * 63, '\0'));
        } else {
            auto system = df::zeroed<df::SystemConfig>();
            system.gfiles_path = "C:\\BBS\\GFILES\\";
            system.temp_path = "C:\\BBS\\TEMP\\";
            system.sysop_name = "System Operator";
            TempDrive::write(home() / (from_12 ? "STUFF.DAT" : "STATUS.DAT"), record_bytes(system));
        }
        TempDrive::write(gfiles() / "STRING.DAT", record_bytes(string_table(release)));

        if (from_12) {
            auto entry = df::zeroed<df::ProtocolEntry>();
            entry.first_text = "Zmodem";
            TempDrive::write(gfiles() / "POLIST.DAT", records(entry, 3));
        } else {
            auto entry = df::zeroed<df::LegacyProtocolEntry>();
            entry.first_text = "Zmodem";
            TempDrive::write(gfiles() / "POLIST.DAT", records(entry, 3));
        }
        auto user = df::zeroed<df::UserRecord>();
        user.user_name = "SYSOP";
        if (from_12) user.extra_flags.insert_range(0, 9);
        TempDrive::write(gfiles() / "USER.LST", records(user, 3));

        if (!torva) return;
        write_nodes(nodes);
        if (release == R::release_13)
            make_temp_13(nodes);
        else
            make_temp_12(nodes);
    }

    void write_nodes(const std::string &nodes) {
        std::string list;
        for (char x : nodes) {
            auto node = df::zeroed<df::NodeRecord>();
            node.node_character = x;
            list += record_bytes(node);
        }
        TempDrive::write(gfiles() / "NODES.DAT", list);
    }
    void make_temp_12(const std::string &nodes) {
        for (char n = '1'; n <= '4'; ++n)
            for (char x : nodes)
                std::filesystem::create_directories(temp() / std::string(1, n) / std::string(1, x));
    }
    void make_temp_13(const std::string &nodes) {
        for (char x : nodes)
            for (char n = '1'; n <= '4'; ++n)
                std::filesystem::create_directories(temp() / std::string(1, x) / std::string(1, n));
    }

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

    static df::StringTable string_table(Release release) {
        using R = Release;
        auto table = df::zeroed<df::StringTable>();
        table.ansi_logon_prompt = "Display ANSI logon? ";
        if (release != R::telegard_25 && release != R::release_1) {
            table.scanning_text = "Scanning";
            table.bracket_text = "[ @T ]";
            table.anonymous_text = "Anon";
            table.multitask_text = "Multitasking";
        }
        if (release == R::release_12 || release == R::release_13) {
            table.sysop_in_text = "Sysop Is In";
            table.sysop_out_text = "Sysop Is Out";
            table.phone_prompt = "Enter Full Phone Number";
            table.password_prompt = "Enter Password";
        }
        return table;
    }

    TempDrive drive;
};

} // namespace torva::testing
