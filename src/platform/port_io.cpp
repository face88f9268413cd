/*
 * Appends each port, interrupt and vector call to one list and keeps the bytes that ports read
 * back in a separate map. A write goes only into the list, so it does not change what port_read
 * returns. Clearing one of the two stores leaves the other as it was.
 */
#include "platform/port_io.h"

#include <map>

namespace torva::platform {
namespace {

// Never destroyed: the serial exit hook reaches them from the exit chain, which runs after
// static destructors may have.
std::vector<PortIoCall> &calls() {
    static auto *recorded = new std::vector<PortIoCall>;
    return *recorded;
}

std::map<std::uint16_t, std::uint8_t> &values() {
    static auto *held = new std::map<std::uint16_t, std::uint8_t>;
    return *held;
}

} // namespace

void fossil_call(std::uint8_t function, std::uint16_t dx) {
    calls().push_back({PortIoCall::Kind::fossil, function, dx, {}});
}

void port_write(std::uint16_t port, std::uint8_t value) {
    calls().push_back({PortIoCall::Kind::write, port, value, {}});
}

std::uint8_t port_read(std::uint16_t port) {
    // find, not operator[], so that reading a port without a value adds no entry.
    const auto found = values().find(port);
    const std::uint8_t value = found != values().end() ? found->second : 0;
    calls().push_back({PortIoCall::Kind::read, port, value, {}});
    return value;
}

void disable_interrupts() {
    calls().push_back({PortIoCall::Kind::disable_interrupts, 0, 0, {}});
}

void enable_interrupts() {
    calls().push_back({PortIoCall::Kind::enable_interrupts, 0, 0, {}});
}

void set_interrupt_vector(std::uint8_t number, FarAddress handler) {
    calls().push_back({PortIoCall::Kind::set_vector, number, 0, handler});
}

// The reference is to the live list: later calls grow it and clear_port_io_calls empties it.
const std::vector<PortIoCall> &port_io_calls() {
    return calls();
}

void clear_port_io_calls() {
    calls().clear();
}

void set_port_value(std::uint16_t port, std::uint8_t value) {
    values()[port] = value;
}

void clear_port_values() {
    values().clear();
}

} // namespace torva::platform
