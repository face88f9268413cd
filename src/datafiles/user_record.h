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
    F(0, real_name, Str<36>)                                                                       \
    F(37, user_name, Str<36>) /* the logon name of NAMES.LST */                                    \
    F(74, password, Str<20>)                                                                       \
    F(95, phone, Str<12>)                                                                          \
    F(108, personal_date, DateText)                                                                \
    F(117, first_date, DateText)                                                                   \
    F(126, reserved_126, Array<Byte, 2>)                                                           \
    F(128, second_date, DateText)                                                                  \
    F(137, reserved_137, Array<Byte, 2>)                                                           \
    F(139, text_value_1, Str<30>)                                                                  \
    F(170, text_value_2, Str<30>)                                                                  \
    F(201, text_value_3, Str<10>)                                                                  \
    F(212, computer_type, Str<30>)                                                                 \
    F(243, text_value_4, Str<40>)                                                                  \
    F(284, text_value_5, Str<40>)                                                                  \
    F(325, note, Str<39>)                                                                          \
    F(365, byte_value_1, Byte)                                                                     \
    F(366, byte_value_2, Byte)                                                                     \
    F(367, byte_value_3, Byte)                                                                     \
    F(368, reserved_368, Array<Byte, 8>)                                                           \
    F(376, option_flags, Set<0, 23>)                                                               \
    F(379, letter_flags, Set<65, 90>)                                                              \
    F(383, reserved_383, Array<Byte, 256>)                                                         \
    F(639, byte_flags, Array<Byte, 64>) /* [1..64] */                                              \
    F(703, number_flags, Set<0, 103>)                                                              \
    F(716, byte_table, Array<Byte, 20>) /* [1..20] */                                              \
    F(736, letter_code, Char)                                                                      \
    F(737, long_value_1, Int32)                                                                    \
    F(741, reserved_741, Array<Byte, 2>)                                                           \
    F(743, long_value_2, Int32)                                                                    \
    F(747, reserved_747, Array<Byte, 2>)                                                           \
    F(749, long_value_3, Int32)                                                                    \
    F(753, reserved_753, Array<Byte, 2>)                                                           \
    F(755, word_value_1, Int16)                                                                    \
    F(757, word_value_2, Int16)                                                                    \
    F(759, word_value_3, Int16)                                                                    \
    F(761, word_value_4, Int16)                                                                    \
    F(763, word_value_5, Int16)                                                                    \
    F(765, word_value_6, Int16)                                                                    \
    F(767, word_value_7, Int16)                                                                    \
    F(769, word_value_8, Int16)                                                                    \
    F(771, word_value_9, Int16)                                                                    \
    F(773, byte_value_4, Byte)                                                                     \
    F(774, screen_width, Byte)                                                                     \
    F(775, screen_length, Byte)                                                                    \
    F(776, byte_value_5, Byte)                                                                     \
    F(777, byte_value_6, Byte)                                                                     \
    F(778, byte_value_7, Byte)                                                                     \
    F(779, byte_value_8, Byte)                                                                     \
    F(780, colors, Array<Array<Attr, 10>, 2>) /* [0..1] of [0..9] */                               \
    F(800, byte_value_9, Byte)                                                                     \
    F(801, byte_value_10, Byte)                                                                    \
    F(802, long_value_4, Int32)                                                                    \
    F(806, reserved_806, Array<Byte, 2>)                                                           \
    F(808, word_value_10, Int16)                                                                   \
    F(810, byte_list, Array<Byte, 5>) /* [1..5] */                                                 \
    F(815, byte_value_11, Byte)                                                                    \
    F(816, byte_value_12, Byte)                                                                    \
    F(817, word_value_11, Int16)                                                                   \
    F(819, word_value_12, Int16)                                                                   \
    F(821, word_value_13, Int16)                                                                   \
    F(823, byte_value_13, Byte)                                                                    \
    F(824, byte_value_14, Byte)                                                                    \
    F(825, byte_value_15, Byte)                                                                    \
    F(826, reserved_826, Array<Byte, 8>)                                                           \
    F(834, byte_value_16, Byte)                                                                    \
    F(835, byte_value_17, Byte)                                                                    \
    F(836, byte_value_18, Byte)                                                                    \
    F(837, byte_value_19, Byte)                                                                    \
    F(838, byte_value_20, Byte)                                                                    \
    F(839, extra_flags, Set<0, 15>)                                                                \
    F(841, reserved, Array<Byte, 52>)
// The size is the end of the last field, 841 + 52 = 893, and no gap is left between fields, so
// changing one field's length shifts all that follow. Records are found by number, and record n +
// 1 starts 893 bytes after record n; a different size would misplace each account after record 0.
// The bracketed ranges give the numbering of the entries, which for some arrays starts at 1: entry
// 1 of byte_flags is at offset 639 and entry 64 at 702. The reserved stretches count towards the
// offsets as well, so a new field can only take bytes out of one of them, with the remainder
// shortened to match.
TORVA_RECORD(UserRecord, 893, TORVA_USER_RECORD)

// extra_flags as release 1.2 has them: the members 0 to 9, in a new installation's records and
// in every record a conversion to release 1.2 stamps.
Set<0, 15> release_12_extra_flags();

// The SysOp account of a new installation (user number 1), with the initial SysOp password.
UserRecord new_sysop_record(std::string_view first_date, std::string_view second_date);

// Writes "user.lst": the SysOp account as record 1 and a copy of it as record 0.
void write_user_list();

} // namespace torva::datafiles
