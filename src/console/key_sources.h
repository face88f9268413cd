// Where the console's keys come from: the terminal (the PC keys decoded from what it sends),
// a pipe or file (each byte a key), or whatever a test puts in. A source is a few function
// slots that the console calls while a key is awaited.
#pragma once

#include <functional>
#include <string>

#include "platform/terminal.h"
#include "platform/terminal_keys.h"

namespace torva::console {

enum class KeyPoll {
    again,   // look again: keys may have come, or the wait was cut short
    nothing, // nothing came within the wait
    ended,   // the input has ended and no more keys will come
};

struct KeySource {
    // One wait for input, of a short slice when the caller waits for a key (so that it can look
    // at signals and the screen between two) and shorter when it only asks whether one waits:
    // appends the keys that came to `keys`.
    std::function<KeyPoll(bool wait, std::string &keys)> poll;
    // A source whose lines are the bytes up to Enter as they come, not typed at a terminal that
    // echoes them: Backspace and Delete take the last character back.
    bool raw_lines = false;
    // The input has ended while `message` says what was awaited. Empty: the program ends.
    std::function<void(const std::string &message)> ended;
};

// How the sources reach the input, so that a test can stand in for it.
using InputReader = std::function<platform::InputByte(int timeout_ms)>;

// The terminal: keys decoded as the PC keyboard gives them; a lone Escape counts when nothing
// follows within `escape_wait_ms`.
KeySource terminal_keys(InputReader read = platform::read_input_byte,
                        int escape_wait_ms = platform::escape_wait_ms());
// A pipe or file: each byte a key, as a script writes them: an LF is Enter, and one right after
// a CR belongs to that Enter.
KeySource pipe_keys(InputReader read = platform::read_input_byte);

} // namespace torva::console
