/*
 * Reads the host's local time unless set_fixed_clock has filled the one shared reading, which then
 * wins until cleared.
 */
#include "platform/clock.h"

#include <ctime>
#include <optional>

namespace torva::platform {
namespace {
std::optional<ClockReading> fixed_reading;
}

ClockReading clock_now() {
    if (fixed_reading) return *fixed_reading;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0: 91 and 5 become 1991 and 6.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

void set_fixed_clock(const ClockReading &reading) {
    fixed_reading = reading;
}
void clear_fixed_clock() {
    fixed_reading.reset();
}

} // namespace torva::platform
