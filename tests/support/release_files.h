// The files of an installation of each release, built from the typed records with what each
// release has on disk: the system file under its name and size, the string table's slots filled
// as far as the release has them, the protocol list's record size, the user records' stamp, a
// node list and the TEMP layout. The tests build their installations with it, and so does the
// maker of the sample installations.
#pragma once

#include <filesystem>
#include <string>

#include "datafiles/node_record.h"
#include "datafiles/protocol_entry.h"
#include "datafiles/string_table.h"
#include "datafiles/system_config.h"
#include "datafiles/user_record.h"
#include "installation/release.h"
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

inline df::StringTable release_string_table(Release release) {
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

// GFILES\NODES.DAT with one record per character of `nodes`.
inline void write_node_list(const std::filesystem::path &gfiles, const std::string &nodes) {
    std::string list;
    for (char x : nodes) {
        auto node = df::zeroed<df::NodeRecord>();
        node.node_character = x;
        list += record_bytes(node);
    }
    TempDrive::write(gfiles / "NODES.DAT", list);
}

// TEMP\n\x (release 1.2 and before) and TEMP\x\n (release 1.3), n 1 to 4, x each node.
inline void make_temp_12(const std::filesystem::path &temp, const std::string &nodes) {
    for (char n = '1'; n <= '4'; ++n)
        for (char x : nodes)
            std::filesystem::create_directories(temp / std::string(1, n) / std::string(1, x));
}
inline void make_temp_13(const std::filesystem::path &temp, const std::string &nodes) {
    for (char x : nodes)
        for (char n = '1'; n <= '4'; ++n)
            std::filesystem::create_directories(temp / std::string(1, x) / std::string(1, n));
}

// The files of `release` (telegard_25 to release_13) in the home directory `home`, which the
// DOS side sees as C:\BBS: its system record names C:\BBS\GFILES\ and C:\BBS\TEMP\.
inline void write_release_installation(const std::filesystem::path &home, Release release,
                                       const std::string &nodes = "12") {
    using R = Release;
    const std::filesystem::path gfiles = home / "GFILES", temp = home / "TEMP";
    std::filesystem::create_directories(gfiles);
    const bool torva = release != R::telegard_25;
    const bool from_12 = release == R::release_12 || release == R::release_13;
    if (!torva) {
        std::string status(5666, '\0');
        df::Str<79> path = df::zeroed<df::Str<79>>();
        path = "C:\\BBS\\GFILES\\";
        status.replace(0, 80, record_bytes(path));
        path = "C:\\BBS\\TEMP\\";
        status.replace(480, 80, record_bytes(path));
        TempDrive::write(home / "STATUS.DAT", status);
        TempDrive::write(gfiles / "MODEM.DAT", std::string(242, '\0'));
        TempDrive::write(gfiles / "EVENTS.DAT", std::string(2 * 63, '\0'));
    } else {
        auto system = df::zeroed<df::SystemConfig>();
        system.gfiles_path = "C:\\BBS\\GFILES\\";
        system.temp_path = "C:\\BBS\\TEMP\\";
        system.sysop_name = "System Operator";
        TempDrive::write(home / (from_12 ? "STUFF.DAT" : "STATUS.DAT"), record_bytes(system));
    }
    TempDrive::write(gfiles / "STRING.DAT", record_bytes(release_string_table(release)));

    if (from_12) {
        auto entry = df::zeroed<df::ProtocolEntry>();
        entry.first_text = "Zmodem";
        TempDrive::write(gfiles / "POLIST.DAT", records(entry, 3));
    } else {
        auto entry = df::zeroed<df::LegacyProtocolEntry>();
        entry.first_text = "Zmodem";
        TempDrive::write(gfiles / "POLIST.DAT", records(entry, 3));
    }
    auto user = df::zeroed<df::UserRecord>();
    user.user_name = "SYSOP";
    if (from_12) user.extra_flags.insert_range(0, 9);
    TempDrive::write(gfiles / "USER.LST", records(user, 3));

    if (!torva) return;
    write_node_list(gfiles, nodes);
    if (release == R::release_13)
        make_temp_13(temp, nodes);
    else
        make_temp_12(temp, nodes);
}

} // namespace torva::testing
