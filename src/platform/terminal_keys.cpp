#include "platform/terminal_keys.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/terminal_charset.h"

namespace torva::platform {
namespace {

// Longer parameter texts are no key: the sequence is dropped when it ends.
constexpr std::size_t max_parameter_length = 16;

void extended(std::string &keys, std::uint8_t scan) {
    keys += static_cast<char>(key_extended);
    keys += static_cast<char>(scan);
}

std::vector<int> numbers_of(const std::string &parameters) {
    std::vector<int> numbers{0};
    for (char c : parameters) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            if (numbers.back() < 1000) numbers.back() = numbers.back() * 10 + (c - '0');
        }
    }
    return numbers;
}

// xterm's modifier parameter is 1 + (1 shift, 2 alt, 4 ctrl); the PC keyboard has own scan
// codes only for the Ctrl forms, the others read as the plain key.
bool with_ctrl(int modifier) {
    return modifier >= 2 && ((modifier - 1) & 4) != 0;
}

std::uint8_t ctrl_form(std::uint8_t scan) {
    switch (scan) {
    case scan_left:
        return scan_ctrl_left;
    case scan_right:
        return scan_ctrl_right;
    case scan_end:
        return scan_ctrl_end;
    case scan_home:
        return scan_ctrl_home;
    case scan_page_up:
        return scan_ctrl_page_up;
    case scan_page_down:
        return scan_ctrl_page_down;
    case scan_up:
        return scan_ctrl_up;
    case scan_down:
        return scan_ctrl_down;
    default:
        return scan;
    }
}

// The scan code of a cursor or function key named by its final letter (CSI or SS3 form).
std::uint8_t scan_of_letter(std::uint8_t letter) {
    switch (letter) {
    case 'A':
        return scan_up;
    case 'B':
        return scan_down;
    case 'C':
        return scan_right;
    case 'D':
        return scan_left;
    case 'H':
        return scan_home;
    case 'F':
        return scan_end;
    case 'P':
        return scan_f1;
    case 'Q':
        return scan_f2;
    case 'R':
        return scan_f3;
    case 'S':
        return scan_f4;
    default:
        return 0;
    }
}

// The scan code of a "CSI n ~" key.
std::uint8_t scan_of_tilde(int n) {
    switch (n) {
    case 1:
    case 7:
        return scan_home;
    case 2:
        return scan_insert;
    case 3:
        return scan_delete;
    case 4:
    case 8:
        return scan_end;
    case 5:
        return scan_page_up;
    case 6:
        return scan_page_down;
    case 11:
        return scan_f1;
    case 12:
        return scan_f2;
    case 13:
        return scan_f3;
    case 14:
        return scan_f4;
    case 15:
        return scan_f5;
    case 17:
        return scan_f6;
    case 18:
        return scan_f7;
    case 19:
        return scan_f8;
    case 20:
        return scan_f9;
    case 21:
        return scan_f10;
    default:
        return 0;
    }
}

// The scan code of Alt with a typed key, 0 when the PC keyboard has no Alt form of it.
std::uint8_t alt_scan_code(std::uint8_t typed) {
    if (typed >= 'a' && typed <= 'z') typed = static_cast<std::uint8_t>(typed - 'a' + 'A');
    struct Row {
        std::string_view keys;
        std::uint8_t first_scan;
    };
    static constexpr Row rows[] = {{"QWERTYUIOP", scan_alt_q},
                                   {"ASDFGHJKL", scan_alt_a},
                                   {"ZXCVBNM", scan_alt_z},
                                   {"1234567890", scan_alt_1}};
    for (const Row &row : rows)
        if (const auto at = row.keys.find(static_cast<char>(typed)); at != std::string_view::npos)
            return static_cast<std::uint8_t>(row.first_scan + at);
    if (typed == '-') return scan_alt_minus;
    if (typed == '=') return scan_alt_equals;
    return 0;
}

std::uint8_t alt_control_scan_code(std::uint8_t typed) {
    switch (typed) {
    case '\r':
        return scan_alt_enter;
    case '\b':
    case 127:
        return scan_alt_backspace;
    case '\t':
        return scan_alt_tab;
    default:
        return 0;
    }
}

} // namespace

int escape_wait_ms(const char *escdelay) {
    constexpr int usual_ms = 50;
    constexpr int longest_ms = 10000;
    if (escdelay == nullptr || *escdelay == '\0') return usual_ms;
    int ms = 0;
    for (const char *c = escdelay; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return usual_ms;
        ms = ms * 10 + (*c - '0');
        if (ms > longest_ms) return usual_ms;
    }
    return ms;
}

int escape_wait_ms() {
    static const int ms = escape_wait_ms(std::getenv("ESCDELAY"));
    return ms;
}

void KeyDecoder::feed(std::uint8_t byte, std::string &keys) {
    switch (state_) {
    case State::ground:
        if (byte == key_escape) {
            state_ = State::escape;
        } else if (byte == 127) {
            keys += static_cast<char>(key_backspace);
        } else if (byte == 0) {
            // Ctrl+Space: on the PC it is no key of its own, and passed on it would start an
            // extended key.
        } else if (byte < 0x80) {
            keys += static_cast<char>(byte);
        } else if (!terminal_charset_is_utf8()) {
            // A character of a one-byte charset (Latin-1, KOI8-R, ...), or a part of one of
            // several bytes, which no code's glyph is.
            if (const auto code = cp437_typed_as(byte)) keys += static_cast<char>(*code);
        } else if (byte >= 0xC2 && byte <= 0xF4) {
            state_ = State::utf8;
            continuation_left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
            minimum_ = byte >= 0xF0 ? 0x10000 : byte >= 0xE0 ? 0x800 : 0x80;
            code_point_ = byte & (byte >= 0xF0 ? 0x07u : byte >= 0xE0 ? 0x0Fu : 0x1Fu);
        }
        // A stray continuation byte or an invalid lead byte is no character.
        return;
    case State::escape:
        if (byte == '[') {
            state_ = State::csi;
            parameters_.clear();
        } else if (byte == 'O') {
            state_ = State::ss3;
            parameters_.clear();
        } else if (byte == key_escape) {
            keys += static_cast<char>(key_escape);
        } else if (byte >= 0x20 && byte < 0x7F) {
            // Alt+key on terminals that send Alt as an Escape in front of the key: the PC's
            // extended key, never Escape and the letter, which would answer a question. Alt
            // with a key that has no Alt form on the PC is no key.
            state_ = State::ground;
            if (const std::uint8_t scan = alt_scan_code(byte); scan != 0) extended(keys, scan);
        } else if (const std::uint8_t scan = alt_control_scan_code(byte); scan != 0) {
            // Alt+Enter, Alt+Backspace and Alt+Tab: extended keys too, never an Escape that
            // would undo a field's edit followed by the key.
            state_ = State::ground;
            extended(keys, scan);
        } else {
            // Escape and then another control key: both as pressed.
            keys += static_cast<char>(key_escape);
            state_ = State::ground;
            feed(byte, keys);
        }
        return;
    case State::csi:
        if (parameters_.empty() && byte == '[') {
            state_ = State::linux_function;
        } else if (byte >= 0x20 && byte <= 0x3F) {
            if (parameters_.size() <= max_parameter_length) parameters_ += static_cast<char>(byte);
        } else if (byte >= 0x40 && byte <= 0x7E) {
            state_ = State::ground;
            finish_csi(byte, keys);
        } else {
            // A control byte breaks the sequence off; the byte itself counts.
            state_ = State::ground;
            feed(byte, keys);
        }
        return;
    case State::ss3:
        if (byte >= '0' && byte <= '9') {
            if (parameters_.size() <= max_parameter_length) parameters_ += static_cast<char>(byte);
        } else if (byte >= 0x40 && byte <= 0x7E) {
            state_ = State::ground;
            finish_ss3(byte, keys);
        } else {
            state_ = State::ground;
            feed(byte, keys);
        }
        return;
    case State::linux_function:
        state_ = State::ground;
        if (byte >= 'A' && byte <= 'E')
            extended(keys, static_cast<std::uint8_t>(scan_f1 + (byte - 'A')));
        return;
    case State::utf8:
        if ((byte & 0xC0) != 0x80) {
            state_ = State::ground;
            feed(byte, keys);
            return;
        }
        code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
        if (--continuation_left_ == 0) {
            state_ = State::ground;
            if (code_point_ >= minimum_ && code_point_ <= 0x10FFFF) {
                if (const auto code = cp437_from_unicode(code_point_))
                    keys += static_cast<char>(*code);
            }
        }
        return;
    }
}

void KeyDecoder::time_out(std::string &keys) {
    if (state_ == State::escape) keys += static_cast<char>(key_escape);
    state_ = State::ground;
}

void KeyDecoder::finish_csi(std::uint8_t final_byte, std::string &keys) {
    if (parameters_.size() > max_parameter_length) return;
    // Private forms (mouse reports, answers to queries) are no keys.
    if (!parameters_.empty() && (parameters_[0] == '<' || parameters_[0] == '=' ||
                                 parameters_[0] == '>' || parameters_[0] == '?'))
        return;
    for (char c : parameters_)
        if (c >= 0x20 && c <= 0x2F) return; // intermediate bytes: no key
    const std::vector<int> numbers = numbers_of(parameters_);
    const int modifier = numbers.size() > 1 ? numbers[1] : 1;
    std::uint8_t scan = 0;
    if (final_byte == '~') {
        scan = scan_of_tilde(numbers[0]);
    } else if (final_byte == 'Z') {
        scan = scan_shift_tab;
    } else {
        scan = scan_of_letter(final_byte);
    }
    if (scan == 0) return;
    extended(keys, with_ctrl(modifier) ? ctrl_form(scan) : scan);
}

void KeyDecoder::finish_ss3(std::uint8_t final_byte, std::string &keys) {
    if (parameters_.size() > max_parameter_length) return;
    // The keypad in application mode.
    if (final_byte == 'M') {
        keys += static_cast<char>(key_enter);
        return;
    }
    if (final_byte >= 'p' && final_byte <= 'y') {
        keys += static_cast<char>('0' + (final_byte - 'p'));
        return;
    }
    switch (final_byte) {
    case 'j':
        keys += '*';
        return;
    case 'k':
        keys += '+';
        return;
    case 'm':
        keys += '-';
        return;
    case 'n':
        keys += '.';
        return;
    case 'o':
        keys += '/';
        return;
    default:
        break;
    }
    const std::uint8_t scan = scan_of_letter(final_byte);
    if (scan == 0) return;
    const int modifier = parameters_.empty() ? 1 : numbers_of(parameters_).back();
    extended(keys, with_ctrl(modifier) ? ctrl_form(scan) : scan);
}

} // namespace torva::platform
