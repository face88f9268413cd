// The steps of conv12to13: the per-node work directories regrouped by node under the TEMP
// directory, and the values that change places in every user record.
#pragma once

#include <string_view>

#include "convert/backup.h"
#include "datafiles/system_config.h"
#include "datafiles/user_record.h"

namespace torva::convert {

// Create or remove one directory, trailing backslashes ignored; any failure is ignored.
void make_directory_quietly(std::string_view path);
void remove_directory_quietly(std::string_view path);

// Whether a node character can name a work directory under TEMP: one character that a DOS file
// name may hold, not a separator, dot, colon, wildcard or control character.
bool valid_node_character(char node_character);

// The user record of release 1.3 from that of release 1.2: the names exchanged (each a text of
// at most 36 characters), the three Int32 values rotated, word_value_1 and word_value_2
// exchanged.
void reorder_user_record(datafiles::UserRecord &user);

// Checks before the first change: STUFF.DAT, nodes.dat with a record, user.lst with a record
// that its work file can replace. Gives the system record, read once for the checks and the
// backup.
datafiles::SystemConfig check_release_13_steps();

// The user file and every directory under TEMP that the rebuild may remove or make.
void keep_release_13_files(Backup &backup, const datafiles::SystemConfig &system);

void rebuild_temp_directories();
void reorder_user_fields();

} // namespace torva::convert
