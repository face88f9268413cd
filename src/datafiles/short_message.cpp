/*
 * Builds the single message record of a new installation and writes it as a data file. The builder
 * takes date and time as text and the writer supplies them from the clock, so the record's
 * contents depend only on the arguments.
 */
#include "datafiles/short_message.h"

#include <string>

#include "datafiles/new_data_file.h"
#include "platform/date_text.h"

namespace torva::datafiles {

ShortMessage new_short_message(std::string_view today, std::string_view now) {
    // Starting from a zeroed record gives the bytes not set below a fixed value in the file.
    auto m = zeroed<ShortMessage>();
    m.message_text =
        "Torva system initialized on " + std::string(today) + " at " + std::string(now) + ".";
    m.word_value_1 = 1;
    return m;
}

void write_short_message() {
    const std::string today = platform::date_text_now();
    const std::string now = platform::time_text_now();
    NewDataFile<ShortMessage> file("shortmsg.dat");
    // The file gets exactly one record, and commit() comes after it as the last step.
    file.write(new_short_message(today, now));
    file.commit();
}

} // namespace torva::datafiles
