// The steps that only tgconv has: Telegard's system record, modem configuration and event list
// in the layouts of release 1.2, and the changes it makes to every user record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/backup.h"
#include "datafiles/event_record.h"
#include "datafiles/modem_config.h"
#include "datafiles/system_config.h"
#include "datafiles/telegard_event.h"
#include "datafiles/telegard_modem.h"
#include "datafiles/telegard_status.h"
#include "datafiles/user_record.h"

namespace torva::convert {

// Telegard's system record as a SystemConfig: every field into the field of its name (the swap
// path thus behind temp_path), everything Telegard has no counterpart for zero.
datafiles::SystemConfig convert_status_record(const datafiles::TelegardStatus &telegard);

// Telegard's modem record as a ModemConfig: rate_options inserted at 238, each 1.
datafiles::ModemConfig convert_modem_record(const datafiles::TelegardModem &telegard);

// A Telegard event as an event record of release 1.2, event_char "1".
datafiles::EventRecord convert_event_record(const datafiles::TelegardEvent &telegard);

// byte_flags all 1 and number_flags {1..94}; every other field as it was.
void prepare_user_record(datafiles::UserRecord &user);

// Whether a typed node number makes MODEM<text>.DAT a DOS file name inside the GFILES
// directory: at most three characters that a DOS file name may hold, no separator, drive
// colon, dot or wildcard. The empty text (MODEM.DAT) is one.
bool valid_node_text(std::string_view text);

// Every check of tgconv's steps, in their order, before the first change. Gives the system
// record as far as the checks and the backup need it: the GFILES path of STATUS.DAT.
datafiles::SystemConfig check_telegard_steps();

// The check of the modem step, once the node is known: MODEM<node>.DAT can be written.
void check_modem_file(const datafiles::SystemConfig &system, std::string_view node);

// The question of the modem step: asked again until the answer names a file in GFILES.
std::string ask_node_number();

// Keeps every file tgconv replaces: the Telegard files but MODEM.DAT, which is only read, and
// MODEM<node>.DAT when it exists (MODEM.DAT itself for the empty node).
void keep_telegard_files(Backup &backup, const datafiles::SystemConfig &system,
                         std::string_view node);

void convert_status_dat();
// Writes MODEM<node>.DAT from Telegard's MODEM.DAT.
void convert_modem_dat(std::string_view node);
void convert_events();
// The two changes of every user record in one pass, in the place of the release 1.2 stamp
// (after the rename): prepare_user_record, then the stamp.
void prepare_and_stamp_user_records();

} // namespace torva::convert
