// The steps that only tgconv has: Telegard's system record, modem configuration and event list
// in the layouts of release 1.2, and the first pass over the user file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/file_safety.h"
#include "datafiles/modem_config.h"
#include "datafiles/system_config.h"

namespace torva::convert {

inline constexpr std::size_t telegard_status_size = 5666;
inline constexpr std::size_t telegard_modem_size = 242;
inline constexpr std::size_t telegard_event_size = 63;
inline constexpr std::size_t event_record_size = 64;

// Telegard's system record as a SystemConfig: the fields copied from their Telegard offsets,
// the swap path moved behind temp_path, everything Telegard has no counterpart for zero.
datafiles::SystemConfig convert_status_record(const std::uint8_t *telegard);

// Telegard's modem record as a ModemConfig: rate_options inserted at 238, each 1.
datafiles::ModemConfig convert_modem_record(const std::uint8_t *telegard);

// A 63-byte Telegard event as a 64-byte event record, event_char "1".
void convert_event_record(const std::uint8_t *telegard, std::uint8_t *event);

// byte_flags all 1 and number_flags {1..94}; every other byte as it was.
void prepare_user_record(std::uint8_t *user);

// Whether a typed node number makes MODEM<text>.DAT a DOS file name inside the GFILES
// directory: at most three characters that a DOS file name may hold, no separator, drive
// colon, dot or wildcard. The empty text (MODEM.DAT) is one.
bool valid_node_text(std::string_view text);

// Every check of tgconv's steps, in their order, before the first change; then the backup of
// the files it changes. Returns the record that convert_status_dat will write.
void check_telegard_steps();
void keep_telegard_files(Backup &backup);

void convert_status_dat();
// Asks for the node number; an existing file of the new name is kept in `backup` before it is
// replaced.
void convert_modem_dat(Backup &backup);
void convert_events();
void prepare_user_records();

} // namespace torva::convert
