// The steps of conv12to13: the per-node work directories regrouped by node under the TEMP
// directory, and the values that change places in every user record.
#pragma once

#include <cstdint>
#include <string_view>

namespace torva::convert {

inline constexpr std::size_t node_record_size = 2;

// Create or remove one directory, trailing backslashes ignored; any failure is ignored.
void make_directory_quietly(std::string_view path);
void remove_directory_quietly(std::string_view path);

// Whether a node character can name a work directory under TEMP: one character that a DOS file
// name may hold, not a separator, dot, colon, wildcard or control character.
bool valid_node_character(char node_character);

// The user record of release 1.3 from that of release 1.2: the names exchanged, the three
// Int32 values rotated, word_value_1 and word_value_2 exchanged; everything read before
// anything is stored.
void reorder_user_record(std::uint8_t *user);

// Checks before the first change: STUFF.DAT, nodes.dat with a record, user.lst with a record
// that its work file can replace.
void check_release_13_steps();

void rebuild_temp_directories();
void reorder_user_fields();

} // namespace torva::convert
