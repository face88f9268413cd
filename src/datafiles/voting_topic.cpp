/*
 * Builds one default topic and writes that same value as all twenty records.
 */
#include "datafiles/voting_topic.h"

#include <string>

#include "datafiles/new_data_file.h"

namespace torva::datafiles {

VotingTopic new_voting_topic() {
    auto t = zeroed<VotingTopic>();
    t.question = "<< No Question >>";
    t.choices[0].choice_text = "No Comment";
    // Slot 0 has its own text, so numbering starts at 1 and k = 9 fills the last.
    for (std::size_t k = 1; k <= 9; ++k)
        t.choices[k].choice_text = "Selection " + std::to_string(k);
    return t;
}

void write_voting() {
    const VotingTopic topic = new_voting_topic();
    NewDataFile<VotingTopic> file("voting.dat");
    for (int record = 0; record < 20; ++record)
        file.write(topic);
    file.commit();
}

} // namespace torva::datafiles
