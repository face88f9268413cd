// The keys of the PC keyboard as the programs read them: ordinary keys by their character, an
// extended key as character 0 followed by one of the scan codes below.
#pragma once

#include <cstdint>

namespace torva::platform {

inline constexpr std::uint8_t key_backspace = 8;
inline constexpr std::uint8_t key_enter = 13;
inline constexpr std::uint8_t key_escape = 27;
// The first character of an extended key; its scan code follows.
inline constexpr std::uint8_t key_extended = 0;

// Scan codes of the extended keys.
inline constexpr std::uint8_t scan_shift_tab = 15;
inline constexpr std::uint8_t scan_f1 = 59;
inline constexpr std::uint8_t scan_f2 = 60;
inline constexpr std::uint8_t scan_f3 = 61;
inline constexpr std::uint8_t scan_f4 = 62;
inline constexpr std::uint8_t scan_f5 = 63;
inline constexpr std::uint8_t scan_f6 = 64;
inline constexpr std::uint8_t scan_f7 = 65;
inline constexpr std::uint8_t scan_f8 = 66;
inline constexpr std::uint8_t scan_f9 = 67;
inline constexpr std::uint8_t scan_f10 = 68;
inline constexpr std::uint8_t scan_home = 71;
inline constexpr std::uint8_t scan_up = 72;
inline constexpr std::uint8_t scan_page_up = 73;
inline constexpr std::uint8_t scan_left = 75;
inline constexpr std::uint8_t scan_right = 77;
inline constexpr std::uint8_t scan_end = 79;
inline constexpr std::uint8_t scan_down = 80;
inline constexpr std::uint8_t scan_page_down = 81;
inline constexpr std::uint8_t scan_insert = 82;
inline constexpr std::uint8_t scan_delete = 83;
inline constexpr std::uint8_t scan_ctrl_left = 115;
inline constexpr std::uint8_t scan_ctrl_right = 116;
inline constexpr std::uint8_t scan_ctrl_end = 117;
inline constexpr std::uint8_t scan_ctrl_page_down = 118;
inline constexpr std::uint8_t scan_ctrl_home = 119;
inline constexpr std::uint8_t scan_ctrl_page_up = 132;
inline constexpr std::uint8_t scan_ctrl_up = 141;
inline constexpr std::uint8_t scan_ctrl_down = 145;

// The Alt forms of the letter and digit keys: each row of the keyboard counts up from its
// first key (Alt+Q..P, Alt+A..L, Alt+Z..M, Alt+1..9 and 0), then Alt+- and Alt+=.
inline constexpr std::uint8_t scan_alt_q = 16;
inline constexpr std::uint8_t scan_alt_a = 30;
inline constexpr std::uint8_t scan_alt_z = 44;
inline constexpr std::uint8_t scan_alt_1 = 120;
inline constexpr std::uint8_t scan_alt_minus = 130;
inline constexpr std::uint8_t scan_alt_equals = 131;
// Alt with Backspace, Enter and Tab.
inline constexpr std::uint8_t scan_alt_backspace = 14;
inline constexpr std::uint8_t scan_alt_enter = 28;
inline constexpr std::uint8_t scan_alt_tab = 165;

} // namespace torva::platform
