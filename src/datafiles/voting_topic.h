// VotingTopic and VotingChoice: a record of VOTING.DAT, a question with ten choices; and the
// writer of the twenty empty topics of a new installation.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_VOTING_CHOICE(F)                                                                     \
    F(choice_text, Str<40>) /*  0 */                                                               \
    F(choice_value, Int16)  /* 41 */
TORVA_RECORD(VotingChoice, TORVA_VOTING_CHOICE)

static_assert(sizeof(VotingChoice) == 43);
static_assert(offsetof(VotingChoice, choice_value) == 41);

#define TORVA_VOTING_TOPIC(F)                                                                      \
    F(question, Str<79>)                /*  0 */                                                   \
    F(word_value_1, Int16)              /* 80 */                                                   \
    F(choices, Array<VotingChoice, 10>) /* 82: [0..9], choice k at 82 + 43 k */
TORVA_RECORD(VotingTopic, TORVA_VOTING_TOPIC)

static_assert(sizeof(VotingTopic) == 512);
static_assert(offsetof(VotingTopic, word_value_1) == 80);
static_assert(offsetof(VotingTopic, choices) == 82);

// "<< No Question >>" with the choices "No Comment" and "Selection 1" to "Selection 9".
VotingTopic new_voting_topic();

// Writes "voting.dat": the empty topic twenty times.
void write_voting();

} // namespace torva::datafiles
