/*
 * Checks the conversions between date texts and numbers, and the texts made from the clock. The
 * clock test pins the time first, so that exact texts can be expected.
 */
#include "platform/date_text.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

using namespace torva::platform;

TEST(day_number_1985, Table) {
    // Days count from 01/01/85 as 0, and dates before it also give 0; the year 00 counts as such.
    // For 03/01/88 that is 3 * 365 = 1095 for the years plus 60 for January and a leap February,
    // 1155.
    const std::pair<const char *, int> cases[] = {
        {"01/01/85", 0},    {"12/31/85", 364},  {"01/01/86", 365},
        {"03/01/88", 1155}, {"12/31/99", 5477}, {"06/15/91", 2356},
        {"12/31/84", 0},    {"01/01/00", 0},    {"", 0},
        {"02/30/89", 1521}, {"03/02/89", 1521},
    };
    for (const auto &[date, days] : cases)
        EXPECT_EQ(day_number_1985(date), days) << date;
    // The month and day are not checked: 02/30/89 is two days after 02/28/89.
    EXPECT_EQ(day_number_1985("02/30/89"), day_number_1985("02/28/89") + 2);
}

TEST(days_in_month, LeapYears) {
    EXPECT_EQ(days_in_month(2, 1988), 29);
    EXPECT_EQ(days_in_month(2, 1900), 28);
    EXPECT_EQ(days_in_month(2, 2000), 29);
    EXPECT_EQ(days_in_month(12, 1991), 31);
    EXPECT_EQ(days_in_month(13, 1991), 0);
    EXPECT_EQ(days_before_month(1, 1991), 0);
    EXPECT_EQ(days_before_month(3, 1988), 60);
}

TEST(leading_number, Table) {
    const std::pair<const char *, int> cases[] = {
        {"08", 8}, {"7/", 7}, {"ab", 0}, {"", 0}, {"  12", 12}, {"-3x", -3}, {"+", 0},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(leading_number(text), value) << text;
}

TEST(two_digits, Table) {
    EXPECT_EQ(two_digits("5"), "05");
    // Longer text keeps its last two characters.
    EXPECT_EQ(two_digits("123"), "23");
    EXPECT_EQ(two_digits("45"), "45");
    EXPECT_EQ(two_digits(""), "");
}

TEST(clock_texts, FromTheClock) {
    torva::platform::set_fixed_clock({2001, 3, 7, 9, 5, 3});
    EXPECT_EQ(time_text_now(), "09:05:03");
    EXPECT_EQ(date_text_now(), "03/07/01");
    torva::platform::set_fixed_clock({2000, 12, 31, 23, 59, 59});
    EXPECT_EQ(date_text_now(), "12/31/00");
    torva::platform::set_fixed_clock({1991, 6, 15, 12, 34, 56});
    EXPECT_EQ(date_text_now(), "06/15/91");
    EXPECT_EQ(time_text_now(), "12:34:56");
    // Back on the running clock the text cannot be foreseen, so its length alone is checked.
    torva::platform::clear_fixed_clock();
    EXPECT_EQ(date_text_now().size(), 8u);
}
