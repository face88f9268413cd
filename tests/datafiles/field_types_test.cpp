/*
 * Checks how the field types lay out their values in bytes, since records built from them are
 * compared and stored byte for byte. Each test starts from a zeroed value or raw bytes, sets it
 * through the type's own interface and then looks at the bytes beneath. The last test joins the
 * types into two sample records, one nested in the other, and checks the field list derived from
 * their declarations.
 */
#include "datafiles/field_types.h"

#include <gtest/gtest.h>

#include "datafiles/record_fields.h"

using namespace torva::datafiles;

TEST(Str, LengthByteAndCapacity) {
    auto text = zeroed<Str<10>>();
    EXPECT_TRUE(text.set("HELLO"));
    EXPECT_EQ(text.length, 5);
    EXPECT_EQ(text.str(), "HELLO");

    EXPECT_FALSE(text.set("ABCDEFGHIJKLMNO")); // N+5 characters: the first N remain
    EXPECT_EQ(text.str(), "ABCDEFGHIJ");

    text.set("AB"); // storing again leaves no trace of the longer text behind it
    // The previous text filled all ten places, so C to J would still stand at indexes 2 to 9 if
    // set() wrote only the new characters.
    for (std::size_t i = 2; i < 10; ++i)
        EXPECT_EQ(text.chars[i], 0) << i;

    // Eleven bytes: the length byte and the ten characters of capacity.
    std::uint8_t raw[11] = {0, 'J', 'U', 'N', 'K', 'J', 'U', 'N', 'K', 'J', 'U'};
    EXPECT_EQ(from_bytes<Str<10>>(raw).str(), ""); // length 0 whatever the other bytes hold
    raw[0] = 200;                                  // above the capacity: reads as the capacity
    EXPECT_EQ(from_bytes<Str<10>>(raw).str(), "JUNKJUNKJU");
}

TEST(Numbers, LittleEndianWhateverTheHost) {
    auto i16 = zeroed<Int16>();
    i16 = -2;
    EXPECT_EQ(i16.bytes[0], 0xFE);
    EXPECT_EQ(i16.bytes[1], 0xFF);
    EXPECT_EQ(i16.get(), -2);

    auto w16 = zeroed<Word16>();
    w16 = 1200;
    // 1200 is 0x04B0, and the low byte comes first.
    EXPECT_EQ(w16.bytes[0], 0xB0);
    EXPECT_EQ(w16.bytes[1], 0x04);

    auto i32 = zeroed<Int32>();
    i32 = 100000;
    EXPECT_EQ(bytes_of(i32), (std::array<std::uint8_t, 4>{0xA0, 0x86, 0x01, 0x00}));
    i32 = -5;
    EXPECT_EQ(i32.get(), -5);
    // -5 is FB FF FF FF in storage order, so the sign fills the top byte.
    EXPECT_EQ(i32.bytes[3], 0xFF);

    std::uint8_t raw[1] = {7};
    EXPECT_TRUE(from_bytes<Bool>(raw).get()); // any non-zero byte is true
}

TEST(Set, BitsOfTheLetterSet) {
    auto letters = zeroed<Set<65, 90>>();
    // Bytes are counted from the one holding the lowest member: 65 / 8 is 8 and 90 / 8 is 11,
    // which makes four bytes. Z, 90 = 11 * 8 + 2, is thus bit 2 of the fourth.
    static_assert(sizeof letters == 4);
    letters.insert('A');
    EXPECT_EQ(letters.bytes[0], 0x02); // bit 1 of the first byte
    letters.insert('Z');
    EXPECT_EQ(letters.bytes[3], 0x04); // bit 2 of the fourth byte
    EXPECT_TRUE(letters.contains('Z'));
    EXPECT_FALSE(letters.contains('B'));
    letters.insert_range('A', 'Z');
    // Bit 0 of the first byte (64) and bits 3 to 7 of the last (91 to 95) lie outside the range
    // and stay clear.
    EXPECT_EQ(bytes_of(letters), (std::array<std::uint8_t, 4>{0xFE, 0xFF, 0xFF, 0x07}));

    auto options = zeroed<Set<0, 23>>();
    options.insert(5);
    options.insert(8);
    // 5 is bit 5 of the first byte, 32; 8 is bit 0 of the second.
    EXPECT_EQ(bytes_of(options), (std::array<std::uint8_t, 3>{32, 1, 0}));
    options.insert(99); // outside the set's range: nothing changes
    EXPECT_EQ(bytes_of(options), (std::array<std::uint8_t, 3>{32, 1, 0}));
}

namespace sample {
using namespace torva::datafiles;
// Each offset is the one before plus that field's width, so a changed width moves every later
// offset and the total: 42 + 9 = 51.
#define TORVA_SAMPLE_RECORD(F)                                                                     \
    F(0, flag, Byte)                                                                               \
    F(1, title, Str<30>)                                                                           \
    F(32, letters, Set<65, 90>)                                                                    \
    F(36, table, Array<Int16, 3>)                                                                  \
    F(42, when, DateText)
TORVA_RECORD(SampleRecord, 51, TORVA_SAMPLE_RECORD)
#define TORVA_OUTER_RECORD(F)                                                                      \
    F(0, count, Int32)                                                                             \
    F(4, rows, Array<SampleRecord, 2>)
TORVA_RECORD(OuterRecord, 106, TORVA_OUTER_RECORD)
} // namespace sample

TEST(record_fields, DescribeTheStructWithoutASecondTable) {
    const auto &fields = record_fields<sample::SampleRecord>();
    // Must stop the test on a mismatch, because the loop indexes the five expected rows by the
    // size of `fields`.
    ASSERT_EQ(fields.size(), 5u);
    const std::tuple<const char *, std::size_t, std::size_t, const char *> expected[] = {
        {"flag", 0, 1, "Byte"},
        {"title", 1, 31, "Str[30]"},
        {"letters", 32, 4, "Set(65..90)"},
        {"table", 36, 6, "array [3] of Int16"},
        {"when", 42, 9, "Str[8]"},
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_STREQ(fields[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(fields[i].offset, std::get<1>(expected[i]));
        EXPECT_EQ(fields[i].width, std::get<2>(expected[i]));
        EXPECT_EQ(fields[i].encoding, std::get<3>(expected[i]));
    }
    EXPECT_EQ(sizeof(sample::SampleRecord), 51u);
    EXPECT_EQ(record_fields<sample::OuterRecord>()[1].encoding, "array [2] of SampleRecord");
}
