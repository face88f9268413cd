// VotingTopic and VotingChoice: a record of VOTING.DAT, a question with ten choices; and the
// writer of the twenty empty topics of a new installation.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_VOTING_CHOICE(F)                                                                     \
    F(0, choice_text, Str<40>)                                                                     \
    F(41, choice_value, Int16)
TORVA_RECORD(VotingChoice, 43, TORVA_VOTING_CHOICE)

#define TORVA_VOTING_TOPIC(F)                                                                      \
    F(0, question, Str<79>)                                                                        \
    F(80, word_value_1, Int16)                                                                     \
    F(82, choices, Array<VotingChoice, 10>) /* [0..9], choice k at 82 + 43 k */
TORVA_RECORD(VotingTopic, 512, TORVA_VOTING_TOPIC)

// "<< No Question >>" with the choices "No Comment" and "Selection 1" to "Selection 9".
VotingTopic new_voting_topic();

// Writes "voting.dat": the empty topic twenty times.
void write_voting();

} // namespace torva::datafiles
