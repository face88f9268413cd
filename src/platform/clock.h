// The system clock behind a small interface, so that tests can fix the date and time.
#pragma once

namespace torva::platform {

struct ClockReading {
    int year;   // four digits
    int month;  // 1-12
    int day;    // 1-31
    int hour;   // 0-23
    int minute; // 0-59
    int second; // 0-59
};

// The host's local time, or the reading set for a test.
ClockReading clock_now();

// Makes clock_now() return `reading` until clear_fixed_clock(); for tests.
void set_fixed_clock(const ClockReading &reading);
void clear_fixed_clock();

} // namespace torva::platform
