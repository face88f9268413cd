/*
 * Feeds scripted keys to the console and gathers the bytes it sends out. The script and the
 * captured text exist once per process; start_test_console resets both, then gives the console a
 * key source and an output function that work on them.
 */
#include "support/test_console.h"

#include <algorithm>

#include "console/console_parts.h"

namespace torva::console {
namespace {

struct Script {
    std::string keys;
    // Index of the next key; it stops at keys.size(), so the subtraction in test_keys_left cannot
    // wrap.
    std::size_t at = 0;
};

Script &script() {
    static Script s;
    return s;
}

std::string &captured() {
    static std::string text;
    return text;
}

// The script as a key source: each byte a key, and its end an exception the test can expect.
KeySource script_keys() {
    KeySource source;
    source.poll = [](bool, std::string &keys) {
        Script &s = script();
        if (s.at >= s.keys.size()) return KeyPoll::ended;
        keys += s.keys[s.at++];
        return KeyPoll::again;
    };
    source.ended = [](const std::string &message) { throw InputEnded(message); };
    return source;
}

Output output_of(TestOutput output) {
    switch (output) {
    case TestOutput::transcript:
        return Transcript{};
    case TestOutput::line:
        return PipeLine{};
    case TestOutput::none:
        break;
    }
    return ScreenOnly{};
}

} // namespace

void start_test_console(std::string_view keys, TestOutput output) {
    script() = {std::string(keys), 0};
    captured().clear();
    start_console(output_of(output), script_keys(),
                  [](std::string_view bytes) { captured() += bytes; });
}

void add_test_keys(std::string_view keys) {
    // The read position stays, so keys added after the script ran out come at the next poll.
    script().keys += keys;
}

std::size_t test_keys_left() {
    return script().keys.size() - script().at + keys_waiting();
}

Cell screen_cell(int column, int row) {
    // Positions off the screen take the nearest edge: column 0 reads column 1, 81 reads 80.
    return cell(console_screen(), std::clamp(column, 1, screen_width),
                std::clamp(row, 1, screen_height));
}

std::string screen_row(int row) {
    std::string text;
    for (int column = 1; column <= screen_width; ++column)
        text += static_cast<char>(screen_cell(column, row).character);
    return text;
}

int bell_count() {
    return bells_rung();
}

std::string test_output() {
    // Pending output has to reach captured() before it is copied.
    send_output();
    return captured();
}

void end_test_console() {
    finish_output();
}

} // namespace torva::console
