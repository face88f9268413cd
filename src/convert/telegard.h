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

// Every check of tgconv's steps, in their order, before the first change.
void check_telegard_steps();

// The check of the modem step, once the node is known: MODEM<node>.DAT can be written.
void check_modem_file(std::string_view node);

// The question of the modem step: asked again until the answer names a file in GFILES.
std::string ask_node_number();

// Keeps every file tgconv replaces: the Telegard files but MODEM.DAT, which is only read, and
// MODEM<node>.DAT when it exists (MODEM.DAT itself for the empty node).
void keep_telegard_files(Backup &backup, std::string_view node);

void convert_status_dat();
// Writes MODEM<node>.DAT from Telegard's MODEM.DAT.
void convert_modem_dat(std::string_view node);
void convert_events();
void prepare_user_records();

} // namespace torva::convert
