/*
 * Builds the account that a new installation starts with and writes the first user file from it.
 * write_user_list takes two date texts from the clock and hands them to new_sysop_record, which
 * starts from a zeroed record and sets just the fields that need another starting value. The
 * colours come from the table below and the extra flags from release_12_extra_flags, which is
 * visible outside this file so that other code can stamp the same set. The finished record is
 * written twice, as record 0 and record 1, and the file is then committed. No state is kept
 * between calls.
 */
#include "datafiles/user_record.h"

#include "datafiles/initial_passwords.h"
#include "datafiles/new_data_file.h"
#include "platform/date_text.h"

namespace torva::datafiles {

namespace {

// Row 0 holds the attributes a monochrome display shows, row 1 those of a colour display;
// entry k is colour number k of the texts of the BBS.
constexpr Byte new_colors[2][10] = {
    {0x0F, 0x07, 0x07, 0x0F, 0x0F, 0x0F, 0x70, 0x07, 0x8F, 0x07},
    {0x0F, 0x07, 0x01, 0x0B, 0x09, 0x0E, 0x1F, 0x04, 0x8C, 0x0A},
};

} // namespace

// Starts from an empty set and adds the members 0 to 9, both ends included, which makes ten. The
// members 10 to 15 stay out although the two bytes of the field have room for them.
// new_sysop_record takes its extra_flags from here, so a change to the range also changes the
// account of a new installation.
Set<0, 15> release_12_extra_flags() {
    auto flags = zeroed<Set<0, 15>>();
    flags.insert_range(0, 9);
    return flags;
}

// Fills a record in memory and touches neither the clock nor the disk; the caller supplies both
// dates as text. Each has to fit a DateText, which takes 9 bytes in the record, enough for eight
// characters such as 00/00/00. The fields are independent of one another, so the assignments
// follow the record's layout and not a needed order, except that the zeroing must come first.
UserRecord new_sysop_record(std::string_view first_date, std::string_view second_date) {
    // Whatever is not assigned below reaches the file as zero bytes: the reserved stretches, the
    // text_value fields, the long_value counters and the rest. A field that must start with
    // another value therefore needs its own line here, and a field added to the record starts at
    // zero until it gets one.
    auto u = zeroed<UserRecord>();
    u.real_name = "System Operator";
    u.user_name = "SYSOP";
    // The password text is kept behind this function and not spelled out here, so a change to it
    // needs no edit in this file. The field takes at most 20 characters.
    u.password = initial_sysop_password();
    // These are exactly the 12 characters that Str<12> holds, so a longer phone format would not
    // fit the field.
    u.phone = "000-000-0000";
    // A placeholder in the usual shape of a date: month 0 and day 0 exist in no calendar, so code
    // that does arithmetic on this field has to expect a text that is not a real date.
    u.personal_date = "00/00/00";
    u.first_date = first_date;
    u.second_date = second_date;
    u.computer_type = "IBM Compatible";
    // The text has 28 characters and the field holds 39, so a replacement has 11 characters to
    // spare.
    u.note = "Change these stats to yours.";
    // Adds ten members one at a time because they do not form a single range: 12, 17 and 19 are
    // skipped, and 0 to 10 stay out as well. A member has to lie within 0 to 23, the bounds of the
    // field's Set<0, 23>.
    for (unsigned member : {11u, 13u, 14u, 15u, 16u, 18u, 20u, 21u, 22u, 23u})
        u.option_flags.insert(member);
    // The field is a Set<65, 90>, and 65 and 90 are the character codes of 'A' and 'Z', so this
    // fills the set completely with its 26 members. Lower-case letters, from code 97 on, lie
    // outside its bounds.
    u.letter_flags.insert_range('A', 'Z');
    u.letter_code = 'M';
    // The value needs the 16 bits of this field; a Byte field ends at 255.
    u.word_value_4 = 600;
    // Width and length are one byte each in the record, so neither can go beyond 255.
    u.screen_width = 80;
    u.screen_length = 24;
    // 255 is the highest value a Byte holds, so this field and the next start at the top of their
    // range, where a zeroed field starts at the bottom.
    u.byte_value_7 = 255;
    u.byte_value_8 = 255;
    // Copies the 20 attributes one by one, since the table holds plain bytes while the record
    // holds Attr entries with a byte member. Row and colour number mean the same on both sides:
    // new_colors[1][3], 0x0B, lands in colors[1][3], at offset 780 + 1 * 10 + 3 = 793 of the
    // record. The limits 2 and 10 must match both the table and the field, so a change to one
    // dimension has to be made in all three places.
    for (std::size_t row = 0; row < 2; ++row)
        for (std::size_t colour = 0; colour < 10; ++colour)
            u.colors[row][colour].byte = new_colors[row][colour];
    u.byte_value_9 = 1;
    // Sets all five entries, offsets 810 to 814, to 255; left alone they would be zero.
    u.byte_list.fill(255);
    // This field and the next start at -1, which a zeroed record cannot supply. A reader has to
    // take the word as signed, since the same 16 bits read as unsigned give 65535.
    u.word_value_12 = -1;
    u.word_value_13 = -1;
    u.byte_value_17 = 2;
    u.byte_value_18 = 1;
    u.byte_value_20 = 1;
    // Taken from the shared function and not listed here, so that new accounts and other users of
    // the release 1.2 set cannot drift apart.
    u.extra_flags = release_12_extra_flags();
    return u;
}

// The record is complete before the file object is created, so the dates and the password are
// settled before any output starts. Each write appends one record, and the order of the writes
// decides the record numbers.
void write_user_list() {
    // The clock is read separately for each date, so the two texts usually agree but are not
    // guaranteed to: a call that straddles midnight can give first_date one day and second_date
    // the next. Code that reads the records should not count on their being equal.
    const std::string first_date = platform::date_text_now();
    const std::string second_date = platform::date_text_now();
    // Built once and kept const, so both writes below put out identical bytes, dates included.
    const UserRecord sysop = new_sysop_record(first_date, second_date);
    // Each record carries a password, and the access asked for here is limited to the file's owner
    // and group. The template argument fixes the record type, so each write adds one 893-byte
    // UserRecord.
    NewDataFile<UserRecord> file("user.lst", platform::NewFileAccess::owner_and_group);
    // This first write is record 0, which belongs to no user number in use. It cannot be dropped
    // as a duplicate: with a single write the account would sit at record 0, and a lookup of user
    // number 1 would find no record.
    file.write(sysop);
    file.write(sysop);
    // Comes after both writes so that the file is completed with the pair of records in it; a
    // write added later belongs above this line.
    file.commit();
}

} // namespace torva::datafiles
