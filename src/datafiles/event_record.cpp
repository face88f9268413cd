/*
 * Builds the two daily events of a new installation from one shared template and writes them to
 * events.dat, packing first and the nightly run second.
 */
#include "datafiles/event_record.h"

#include "datafiles/new_data_file.h"

namespace torva::datafiles {

namespace {

// The time counts minutes from midnight: 4 * 60 = 240 is 04:00, and 241 is 04:01, which starts the
// nightly event after the packing event.
EventRecord new_daily_event(std::string_view title, char kind, std::int16_t time) {
    auto e = zeroed<EventRecord>();
    e.event_title = title;
    e.event_kind = kind;
    e.event_time = time;
    e.byte_value_1 = 1;
    e.word_value_2 = 1;
    e.event_days.insert_range(0, 6);
    e.event_char = '1';
    return e;
}

} // namespace

EventRecord new_pack_event() {
    EventRecord e = new_daily_event("Pack message bases", 'P', 4 * 60);
    e.event_flag = 1;
    return e;
}

EventRecord new_nightly_event() {
    EventRecord e = new_daily_event("Nightly events", 'D', 4 * 60 + 1);
    e.event_file = "night.bat";
    e.word_value_1 = 1;
    return e;
}

void write_event_list() {
    NewDataFile<EventRecord> file("events.dat");
    file.write(new_pack_event());
    file.write(new_nightly_event());
    file.commit();
}

} // namespace torva::datafiles
