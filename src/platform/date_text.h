// Date and time texts of the data files (MM/DD/YY, HH:MM:SS) from the clock, and day numbers
// counted from 1 January 1985.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace torva::platform {

// "312831303130313130313031": January to December, two digits each, February as 28.
inline constexpr std::string_view month_lengths = "312831303130313130313031";

bool is_leap_year(int year);

// The number at the start of a text: leading blanks, an optional sign, digits; 0 when there is
// none ("08" gives 8, "7/" gives 7, "ab" and "" give 0).
std::int16_t leading_number(std::string_view text);

// Days of a month (1-12); a month outside 1-12 has none.
std::int16_t days_in_month(int month, int year);
std::int16_t days_before_month(int month, int year);

// Day number of a date text MM/DD/YY, 01/01/85 being day 0; dates before 1985 give 0. Month and
// day are not checked: 02/30/89 is two days after 02/28/89.
std::int16_t day_number_1985(std::string_view date);

// The last two characters of a number text, a "0" in front of a single digit.
std::string two_digits(std::string_view text);

std::string date_text_now(); // "06/15/91"
std::string time_text_now(); // "12:34:56"

} // namespace torva::platform
