/*
 * Turns clock readings into fixed-width texts and date texts into day counts. Date fields are
 * taken by position and parsed with leading_number, which yields 0 instead of failing, so a short
 * or malformed date still gives a number. Each clock text comes from a single clock_now reading,
 * so its parts belong to the same moment.
 */
#include "platform/date_text.h"

#include "platform/clock.h"

namespace torva::platform {

bool is_leap_year(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

std::int16_t leading_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int value = 0;
    // Masking at each digit keeps a long run of digits from overflowing int; "65535" comes back as
    // -1.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = (value * 10 + (text[i] - '0')) & 0xFFFF; // a 16-bit number, as stored
    return static_cast<std::int16_t>(negative ? -value : value);
}

std::int16_t days_in_month(int month, int year) {
    if (month < 1 || month > 12) return 0;
    // Month 3 starts at offset 4 of the table, which holds "31".
    const auto days =
        leading_number(month_lengths.substr(static_cast<std::size_t>(2 * month - 2), 2));
    return static_cast<std::int16_t>(days + ((month == 2 && is_leap_year(year)) ? 1 : 0));
}

std::int16_t days_before_month(int month, int year) {
    int days = 0;
    for (int m = 1; m < month; ++m)
        days += days_in_month(m, year);
    return static_cast<std::int16_t>(days);
}

namespace {
std::string_view characters(std::string_view text, std::size_t first, std::size_t count) {
    // substr throws when the start lies past the end; a date cut short gives an empty field
    // instead.
    if (first > text.size()) return {};
    return text.substr(first, count);
}
} // namespace

std::int16_t day_number_1985(std::string_view date) {
    const int month = leading_number(characters(date, 0, 2));
    const int day = leading_number(characters(date, 3, 2));
    const int year = 1900 + leading_number(characters(date, 6, 2));
    if (year < 1985) return 0;
    int days = 0;
    for (int y = 1985; y < year; ++y)
        days += is_leap_year(y) ? 366 : 365;
    // "03/01/88": 1095 days for 1985 to 1987, then 31 + 29 for the leap year's January and
    // February, then 1 - 1, makes 1155.
    days += days_before_month(month, year) + day - 1;
    return static_cast<std::int16_t>(days);
}

std::string two_digits(std::string_view text) {
    if (text.size() > 2) text.remove_prefix(text.size() - 2);
    std::string out;
    if (text.size() == 1) out.push_back('0');
    out.append(text);
    return out;
}

namespace {
// Three numbers as two-digit texts joined by `separator`: the form of both clock texts.
std::string joined(int first, int second, int third, char separator) {
    std::string out;
    for (const int part : {first, second, third}) {
        if (!out.empty()) out.push_back(separator);
        out.append(two_digits(std::to_string(part)));
    }
    return out;
}
} // namespace

std::string date_text_now() {
    const auto now = clock_now();
    // 2005 gives 105 here, of which two_digits keeps "05".
    return joined(now.month, now.day, now.year - 1900, '/');
}

std::string time_text_now() {
    const auto now = clock_now();
    return joined(now.hour, now.minute, now.second, ':');
}

} // namespace torva::platform
