// UserRecord: one account of the user file USER.LST, record n holding user number n; and the
// writer of the USER.LST of a new installation, which holds the SysOp account alone.
#pragma once

#include <cstddef>
#include <string_view>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

// The release 1.2 layout; release 1.3 keeps the boundaries and moves some values (the names,
// long_value_1 to long_value_3, word_value_1 and word_value_2).
#define TORVA_USER_RECORD(F)                                                                       \
    F(real_name, Str<36>)                /*   0 */                                                 \
    F(user_name, Str<36>)                /*  37: the logon name of NAMES.LST */                    \
    F(password, Str<20>)                 /*  74 */                                                 \
    F(phone, Str<12>)                    /*  95 */                                                 \
    F(personal_date, DateText)           /* 108 */                                                 \
    F(first_date, DateText)              /* 117 */                                                 \
    F(reserved_126, Array<Byte, 2>)      /* 126 */                                                 \
    F(second_date, DateText)             /* 128 */                                                 \
    F(reserved_137, Array<Byte, 2>)      /* 137 */                                                 \
    F(text_value_1, Str<30>)             /* 139 */                                                 \
    F(text_value_2, Str<30>)             /* 170 */                                                 \
    F(text_value_3, Str<10>)             /* 201 */                                                 \
    F(computer_type, Str<30>)            /* 212 */                                                 \
    F(text_value_4, Str<40>)             /* 243 */                                                 \
    F(text_value_5, Str<40>)             /* 284 */                                                 \
    F(note, Str<39>)                     /* 325 */                                                 \
    F(byte_value_1, Byte)                /* 365 */                                                 \
    F(byte_value_2, Byte)                /* 366 */                                                 \
    F(byte_value_3, Byte)                /* 367 */                                                 \
    F(reserved_368, Array<Byte, 8>)      /* 368 */                                                 \
    F(option_flags, Set<0, 23>)          /* 376 */                                                 \
    F(letter_flags, Set<65, 90>)         /* 379 */                                                 \
    F(reserved_383, Array<Byte, 256>)    /* 383 */                                                 \
    F(byte_flags, Array<Byte, 64>)       /* 639: [1..64] */                                        \
    F(number_flags, Set<0, 103>)         /* 703 */                                                 \
    F(byte_table, Array<Byte, 20>)       /* 716: [1..20] */                                        \
    F(letter_code, Char)                 /* 736 */                                                 \
    F(long_value_1, Int32)               /* 737 */                                                 \
    F(reserved_741, Array<Byte, 2>)      /* 741 */                                                 \
    F(long_value_2, Int32)               /* 743 */                                                 \
    F(reserved_747, Array<Byte, 2>)      /* 747 */                                                 \
    F(long_value_3, Int32)               /* 749 */                                                 \
    F(reserved_753, Array<Byte, 2>)      /* 753 */                                                 \
    F(word_value_1, Int16)               /* 755 */                                                 \
    F(word_value_2, Int16)               /* 757 */                                                 \
    F(word_value_3, Int16)               /* 759 */                                                 \
    F(word_value_4, Int16)               /* 761 */                                                 \
    F(word_value_5, Int16)               /* 763 */                                                 \
    F(word_value_6, Int16)               /* 765 */                                                 \
    F(word_value_7, Int16)               /* 767 */                                                 \
    F(word_value_8, Int16)               /* 769 */                                                 \
    F(word_value_9, Int16)               /* 771 */                                                 \
    F(byte_value_4, Byte)                /* 773 */                                                 \
    F(screen_width, Byte)                /* 774 */                                                 \
    F(screen_length, Byte)               /* 775 */                                                 \
    F(byte_value_5, Byte)                /* 776 */                                                 \
    F(byte_value_6, Byte)                /* 777 */                                                 \
    F(byte_value_7, Byte)                /* 778 */                                                 \
    F(byte_value_8, Byte)                /* 779 */                                                 \
    F(colors, Array<Array<Attr, 10>, 2>) /* 780: [0..1] of [0..9] */                               \
    F(byte_value_9, Byte)                /* 800 */                                                 \
    F(byte_value_10, Byte)               /* 801 */                                                 \
    F(long_value_4, Int32)               /* 802 */                                                 \
    F(reserved_806, Array<Byte, 2>)      /* 806 */                                                 \
    F(word_value_10, Int16)              /* 808 */                                                 \
    F(byte_list, Array<Byte, 5>)         /* 810: [1..5] */                                         \
    F(byte_value_11, Byte)               /* 815 */                                                 \
    F(byte_value_12, Byte)               /* 816 */                                                 \
    F(word_value_11, Int16)              /* 817 */                                                 \
    F(word_value_12, Int16)              /* 819 */                                                 \
    F(word_value_13, Int16)              /* 821 */                                                 \
    F(byte_value_13, Byte)               /* 823 */                                                 \
    F(byte_value_14, Byte)               /* 824 */                                                 \
    F(byte_value_15, Byte)               /* 825 */                                                 \
    F(reserved_826, Array<Byte, 8>)      /* 826 */                                                 \
    F(byte_value_16, Byte)               /* 834 */                                                 \
    F(byte_value_17, Byte)               /* 835 */                                                 \
    F(byte_value_18, Byte)               /* 836 */                                                 \
    F(byte_value_19, Byte)               /* 837 */                                                 \
    F(byte_value_20, Byte)               /* 838 */                                                 \
    F(extra_flags, Set<0, 15>)           /* 839 */                                                 \
    F(reserved, Array<Byte, 52>)         /* 841 */
TORVA_RECORD(UserRecord, TORVA_USER_RECORD)

static_assert(sizeof(UserRecord) == 893);
static_assert(offsetof(UserRecord, user_name) == 37);
static_assert(offsetof(UserRecord, password) == 74);
static_assert(offsetof(UserRecord, phone) == 95);
static_assert(offsetof(UserRecord, personal_date) == 108);
static_assert(offsetof(UserRecord, first_date) == 117);
static_assert(offsetof(UserRecord, second_date) == 128);
static_assert(offsetof(UserRecord, text_value_1) == 139);
static_assert(offsetof(UserRecord, computer_type) == 212);
static_assert(offsetof(UserRecord, note) == 325);
static_assert(offsetof(UserRecord, byte_value_1) == 365);
static_assert(offsetof(UserRecord, option_flags) == 376);
static_assert(offsetof(UserRecord, letter_flags) == 379);
static_assert(offsetof(UserRecord, byte_flags) == 639);
static_assert(offsetof(UserRecord, number_flags) == 703);
static_assert(offsetof(UserRecord, byte_table) == 716);
static_assert(offsetof(UserRecord, letter_code) == 736);
static_assert(offsetof(UserRecord, long_value_1) == 737);
static_assert(offsetof(UserRecord, long_value_2) == 743);
static_assert(offsetof(UserRecord, long_value_3) == 749);
static_assert(offsetof(UserRecord, word_value_1) == 755);
static_assert(offsetof(UserRecord, word_value_2) == 757);
static_assert(offsetof(UserRecord, word_value_4) == 761);
static_assert(offsetof(UserRecord, screen_width) == 774);
static_assert(offsetof(UserRecord, screen_length) == 775);
static_assert(offsetof(UserRecord, colors) == 780);
static_assert(offsetof(UserRecord, byte_value_9) == 800);
static_assert(offsetof(UserRecord, long_value_4) == 802);
static_assert(offsetof(UserRecord, word_value_10) == 808);
static_assert(offsetof(UserRecord, byte_list) == 810);
static_assert(offsetof(UserRecord, word_value_12) == 819);
static_assert(offsetof(UserRecord, word_value_13) == 821);
static_assert(offsetof(UserRecord, byte_value_16) == 834);
static_assert(offsetof(UserRecord, extra_flags) == 839);
static_assert(offsetof(UserRecord, reserved) == 841);

// The SysOp account of a new installation (user number 1), with the initial SysOp password.
UserRecord new_sysop_record(std::string_view first_date, std::string_view second_date);

// Writes "user.lst": the SysOp account as record 1 and a copy of it as record 0.
void write_user_list();

} // namespace torva::datafiles
