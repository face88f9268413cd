#include "console/key_sources.h"

#include <memory>

#include "platform/terminal_keys.h"

namespace torva::console {
namespace {

namespace pf = torva::platform;

// How long a caller that only asks whether a key waits is kept, so that a program polling for
// keys does not keep the processor busy.
constexpr int key_poll_ms = 10;
// The longest wait before signals are looked at again.
constexpr int wait_slice_ms = 100;

} // namespace

KeySource terminal_keys(InputReader read) {
    KeySource source;
    source.poll = [read = std::move(read), decoder = pf::KeyDecoder{}](bool wait,
                                                                       std::string &keys) mutable {
        const bool sequence_open = decoder.pending();
        const int timeout = sequence_open ? pf::escape_wait_ms : wait ? wait_slice_ms : key_poll_ms;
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
    auto drop_line_feed = std::make_shared<bool>(false);
    source.poll = [read = std::move(read), drop_line_feed](bool wait, std::string &keys) {
        const pf::InputByte in = read(wait ? wait_slice_ms : key_poll_ms);
        switch (in.status) {
        case pf::InputStatus::byte: {
            const bool dropped = *drop_line_feed && in.byte == 10;
            *drop_line_feed = false;
            if (!dropped) keys += static_cast<char>(in.byte);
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
    source.raw_line_ended = [drop_line_feed](bool by_carriage_return) {
        *drop_line_feed = by_carriage_return;
    };
    return source;
}

} // namespace torva::console
