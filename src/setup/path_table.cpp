/*
 * Keeps the one path table that the setup steps share, fills it with defaults below the current
 * directory, and copies it by name into the structure the STUFF.DAT writer takes. The defaults go
 * in before the SysOp edits the table.
 */
#include "setup/path_table.h"

namespace torva::setup {

PathTable &path_table() {
    static PathTable table;
    return table;
}

void fill_default_paths(PathTable &table, std::string_view current_directory) {
    static constexpr const char *names[path_count - 1] = {"GFILES", "MSGS", "MENUS", "TFILES",
                                                          "AFILES", "TRAP", "TEMP",  "SWAP"};
    table[current_entry] = current_directory;
    std::string base(current_directory);
    // "C:\BBS" becomes "C:\BBS\", while "C:\" stays as it is, so GFILES defaults to
    // "C:\BBS\GFILES\" or "C:\GFILES\".
    if (base.empty() || base.back() != '\\') base += '\\';
    for (std::size_t i = 0; i < path_count - 1; ++i)
        table[gfiles_entry + i] = base + names[i] + '\\';
    table[stuff_entry] = current_directory;
}

datafiles::InstallationPaths installation_paths(const PathTable &table) {
    datafiles::InstallationPaths paths;
    paths.stuff = table[stuff_entry];
    paths.gfiles = table[gfiles_entry];
    paths.afiles = table[afiles_entry];
    paths.menus = table[menus_entry];
    paths.trap = table[trap_entry];
    paths.msgs = table[msgs_entry];
    paths.tfiles = table[tfiles_entry];
    paths.temp = table[temp_entry];
    paths.swap = table[swap_entry];
    return paths;
}

} // namespace torva::setup
