// The program-wide path table of TVSETUP: the current directory and the nine directory paths of
// the installation, in the order in which they are asked for and created.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "datafiles/system_config.h"

namespace torva::setup {

// Entry 0 is the current directory; entries 1 to 9 are the nine paths, in prompt order.
inline constexpr std::size_t current_entry = 0;
inline constexpr std::size_t gfiles_entry = 1;
inline constexpr std::size_t msgs_entry = 2;
inline constexpr std::size_t menus_entry = 3;
inline constexpr std::size_t tfiles_entry = 4;
inline constexpr std::size_t afiles_entry = 5;
inline constexpr std::size_t trap_entry = 6;
inline constexpr std::size_t temp_entry = 7;
inline constexpr std::size_t swap_entry = 8;
inline constexpr std::size_t stuff_entry = 9;
inline constexpr std::size_t path_count = 9;

using PathTable = std::array<std::string, path_count + 1>;

PathTable &path_table();

// The nine defaults: each named directory below the current directory, ending in one
// backslash, and the Stuff path as the current directory itself. At a drive's root the
// current directory already ends in a backslash, and no second one is added.
void fill_default_paths(PathTable &table, std::string_view current_directory);

// The nine paths as the system record takes them.
datafiles::InstallationPaths installation_paths(const PathTable &table);

} // namespace torva::setup
