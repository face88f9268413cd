#include "console/key_sources.h"

#include <cstdint>

#include "platform/keys.h"
#include "platform/terminal_keys.h"

namespace torva::console {
namespace {

namespace pf = torva::platform;

// How long a caller that only asks whether a key waits is kept, so that a program polling for
// keys does not keep the processor busy.
constexpr int key_poll_ms = 10;
// The longest wait before signals are looked at again.
constexpr int wait_slice_ms = 100;
constexpr std::uint8_t line_feed = 10;

} // namespace

KeySource terminal_keys(InputReader read, int escape_wait_ms) {
    KeySource source;
    source.poll = [read = std::move(read), decoder = pf::KeyDecoder{},
                   escape_wait_ms](bool wait, std::string &keys) mutable {
        const bool sequence_open = decoder.pending();
        const int timeout = sequence_open ? escape_wait_ms : wait ? wait_slice_ms : key_poll_ms;
        const pf::InputByte in = read(timeout);
        switch (in.status) {
        case pf::InputStatus::byte:
            decoder.feed(in.byte, keys);
            return KeyPoll::again;
        case pf::InputStatus::timeout:
            if (!sequence_open) return KeyPoll::nothing;
            decoder.time_out(keys);
            return KeyPoll::again;
        case pf::InputStatus::interrupted:
            return KeyPoll::again;
        case pf::InputStatus::end:
            break;
        }
        if (decoder.pending()) {
            const std::size_t before = keys.size();
            decoder.time_out(keys);
            if (keys.size() > before) return KeyPoll::again;
        }
        return KeyPoll::ended;
    };
    return source;
}

KeySource pipe_keys(InputReader read) {
    KeySource source;
    // What the byte before was: a CR takes the LF right after it along, and the byte after an
    // extended key's 0 is its scan code, passed on as it is.
    struct Before {
        bool carriage_return = false;
        bool extended = false;
    };
    source.poll = [read = std::move(read), before = Before{}](bool wait,
                                                              std::string &keys) mutable {
        const pf::InputByte in = read(wait ? wait_slice_ms : key_poll_ms);
        switch (in.status) {
        case pf::InputStatus::byte: {
            const Before last = before;
            before = {!last.extended && in.byte == pf::key_enter,
                      !last.extended && in.byte == pf::key_extended};
            if (last.extended || in.byte != line_feed)
                keys += static_cast<char>(in.byte);
            else if (!last.carriage_return)
                keys += static_cast<char>(pf::key_enter);
            return KeyPoll::again;
        }
        case pf::InputStatus::timeout:
            return KeyPoll::nothing;
        case pf::InputStatus::interrupted:
            return KeyPoll::again;
        case pf::InputStatus::end:
            break;
        }
        return KeyPoll::ended;
    };
    source.raw_lines = true;
    return source;
}

} // namespace torva::console
