#include "console/key_sources.h"

#include <chrono>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/console_parts.h"
#include "console_helpers.h"
#include "platform/terminal_keys.h"

namespace torva::console {
namespace {

using platform::InputByte;
using platform::InputStatus;

// Input bytes that arrive at given times (ms), read by a reader that waits as poll would, on a
// clock of its own.
struct TimedInput {
    std::vector<std::pair<int, char>> arrivals;
    std::size_t next = 0;
    int now = 0;

    InputByte read(int timeout_ms) {
        if (next < arrivals.size() && arrivals[next].first <= now + timeout_ms) {
            now = std::max(now, arrivals[next].first);
            return {InputStatus::byte, static_cast<std::uint8_t>(arrivals[next++].second)};
        }
        now += timeout_ms;
        return {InputStatus::timeout, 0};
    }
};

struct EscapeCase {
    const char *name;
    std::vector<std::pair<int, char>> arrivals;
    std::string keys; // the keys of the first 200 ms
    int first_key_at; // when the first of them could be read
    int escape_wait_ms = 50;
};

void PrintTo(const EscapeCase &c, std::ostream *os) {
    *os << c.name;
}

class lone_escape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(lone_escape, CountsAfterItsWaitUnlessASequenceGoesOn) {
    const EscapeCase &c = GetParam();
    TimedInput input{c.arrivals};
    KeySource source = terminal_keys([&input](int timeout_ms) { return input.read(timeout_ms); },
                                     c.escape_wait_ms);
    std::string keys;
    int first_key_at = -1;
    while (input.now < 200) {
        source.poll(true, keys);
        if (first_key_at < 0 && !keys.empty()) first_key_at = input.now;
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(first_key_at, c.first_key_at);
}

INSTANTIATE_TEST_SUITE_P(
    Timings, lone_escape,
    ::testing::Values(
        EscapeCase{"Alone", {{0, '\x1b'}}, "\x1b", 50},
        EscapeCase{"UpWithinTheWait", {{0, '\x1b'}, {30, '['}, {45, 'A'}}, testing::up, 45},
        // Each byte restarts the wait: the sequence is whole 90 ms after it began.
        EscapeCase{"UpByteByByte", {{0, '\x1b'}, {45, '['}, {90, 'A'}}, testing::up, 90},
        EscapeCase{"BracketAfterTheWait", {{0, '\x1b'}, {60, '['}, {70, 'A'}}, "\x1b[A", 50},
        // ESCDELAY=100: the same bytes are the Up key, and a lone Escape waits longer.
        EscapeCase{
            "BracketWithinALongerWait", {{0, '\x1b'}, {60, '['}, {70, 'A'}}, testing::up, 70, 100},
        EscapeCase{"AloneWithALongerWait", {{0, '\x1b'}}, "\x1b", 100, 100}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

// The same promise on real input: a lone Escape written to standard input is the Escape key
// once the wait has passed, not before, and a sequence written whole is its key.
TEST(lone_escape_on_input, WaitsFiftyMillisecondsAndASequenceIsItsKeyAtOnce) {
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const int saved_stdin = ::dup(STDIN_FILENO);
    ASSERT_EQ(::dup2(input[0], STDIN_FILENO), STDIN_FILENO);
    ::close(input[0]);

    KeySource source = terminal_keys();
    std::string keys;
    const auto key_after = [&](const std::string &bytes) {
        keys.clear();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(::write(input[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
        while (keys.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
            source.poll(true, keys);
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    const auto escape_ms = key_after("\x1b");
    EXPECT_EQ(keys, "\x1b");
    EXPECT_GE(escape_ms, 50);
    EXPECT_LT(escape_ms, 1000);
    // When the sequence is whole is seen on the timed input above; here, that it is one key.
    key_after("\x1b[A");
    EXPECT_EQ(keys, testing::up);

    ::close(input[1]);
    ::dup2(saved_stdin, STDIN_FILENO);
    ::close(saved_stdin);
}

// Bytes from a pipe, then its end.
InputReader pipe_of(std::string bytes) {
    return [bytes = std::move(bytes), at = std::size_t{0}](int) mutable -> InputByte {
        if (at >= bytes.size()) return {InputStatus::end, 0};
        return {InputStatus::byte, static_cast<std::uint8_t>(bytes[at++])};
    };
}

// Keys as a script writes them: LF is Enter, CR LF one Enter, and Backspace and Delete edit a
// line as at the terminal.
TEST(pipe_keys, LineEndsAndEditingAsAScriptWritesThem) {
    struct Case {
        std::string input;
        const char *line; // the line read first; nullptr: keys only
        const char *shown;
        std::string then; // the keys read after it
    };
    const Case cases[] = {
        {"12\r\nYN", "12", "12\n", "YN"},   // CR LF ends the line once
        {"12\n\nY", "12", "12\n", "\rY"},   // a second LF is an Enter of its own
        {"12\r\rY", "12", "12\n", "\rY"},   // only an LF is taken with the CR
        {"12\n\r\nY", "12", "12\n", "\rY"}, // LF, then CR LF: two Enters
        {"12\b3\1774\r", "14", "14\n", ""}, // Backspace and Delete take one back
        {"\b\1771\n", "1", "1\n", ""},      // ... and nothing when there is none
        {"\r\nY", nullptr, "", "\rY"},      // CR LF as keys: one Enter
        {"\nY", nullptr, "", "\rY"},        // LF alone is Enter
        {std::string("\0\nY", 3), nullptr, "", std::string("\0\nY", 3)}, // a scan code stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        std::string shown;
        start_console(PipeLine{}, pipe_keys(pipe_of(c.input)),
                      [&shown](std::string_view bytes) { shown += bytes; });
        if (c.line != nullptr) {
            EXPECT_EQ(read_line(255), c.line);
        }
        EXPECT_EQ(shown, c.shown);
        std::string keys;
        for (std::size_t i = 0; i < c.then.size(); ++i)
            keys += static_cast<char>(read_key());
        EXPECT_EQ(keys, c.then);
    }
}

TEST(escape_wait, IsEscdelayInMillisecondsWhenItIsAWholeNumberOfAtMostTenSeconds) {
    const std::pair<const char *, int> cases[] = {
        {nullptr, 50}, {"", 50},   {"25", 25},   {"0", 0},    {"10000", 10000},
        {"10001", 50}, {"-5", 50}, {"12ms", 50}, {" 20", 50}, {"99999999999999", 50},
    };
    for (const auto &[value, ms] : cases)
        EXPECT_EQ(platform::escape_wait_ms(value), ms) << (value ? value : "(not set)");
}

} // namespace
} // namespace torva::console
