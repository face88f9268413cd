// ShortMessage: the one record of SHORTMSG.DAT, a message to a user; and the writer of the
// message that tells the SysOp when the installation was made.
#pragma once

#include <cstddef>
#include <string_view>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_SHORT_MESSAGE(F)                                                                     \
    F(0, message_text, Str<160>)                                                                   \
    F(161, word_value_1, Int16) /* the SysOp's user number */
TORVA_RECORD(ShortMessage, 163, TORVA_SHORT_MESSAGE)

// "Torva system initialized on <today> at <now>." for user number 1.
ShortMessage new_short_message(std::string_view today, std::string_view now);

// Writes "shortmsg.dat" with the date and time of the clock.
void write_short_message();

} // namespace torva::datafiles
