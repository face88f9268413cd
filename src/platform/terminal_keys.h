// Decoding of what a terminal sends for a key into the keys of the PC keyboard: ordinary keys
// as their character, extended keys as 0 followed by the scan code. Knows the sequences of
// xterm-compatible terminals and of the Linux console, and Alt sent as Escape before the key.
#pragma once

#include <cstdint>
#include <string>

namespace torva::platform {

// How long a lone Escape waits for the rest of a sequence before it counts as the Escape key:
// ESCDELAY in milliseconds, as curses programs read it (a whole number up to 10000; anything
// else is passed over), else 50.
int escape_wait_ms();
// The same rule on a given value of ESCDELAY; nullptr when it is not set.
int escape_wait_ms(const char *escdelay);

// A small state machine, fed one byte at a time. Sequences it does not know are dropped whole,
// never passed on as keys.
class KeyDecoder {
public:
    // Appends to `keys` the keys that `byte` completes (none, one, or two for an extended key).
    void feed(std::uint8_t byte, std::string &keys);
    // True while the bytes so far may be the start of a longer sequence.
    bool pending() const { return state_ != State::ground; }
    // Nothing more came within escape_wait_ms(): a lone Escape is the Escape key, the start of a
    // sequence or of a UTF-8 character is dropped.
    void time_out(std::string &keys);

private:
    enum class State { ground, escape, csi, ss3, linux_function, utf8 };
    void finish_csi(std::uint8_t final_byte, std::string &keys);
    void finish_ss3(std::uint8_t final_byte, std::string &keys);

    State state_ = State::ground;
    std::string parameters_;
    char32_t code_point_ = 0;
    int continuation_left_ = 0;
    char32_t minimum_ = 0;
};

} // namespace torva::platform
