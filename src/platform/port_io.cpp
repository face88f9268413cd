#include "platform/port_io.h"

namespace torva::platform {
namespace {

std::vector<PortIoCall> &calls() {
    static std::vector<PortIoCall> recorded;
    return recorded;
}

} // namespace

void fossil_call(std::uint8_t function, std::uint16_t dx) {
    calls().push_back({PortIoCall::Kind::fossil, function, dx, {}});
}

void port_write(std::uint16_t port, std::uint8_t value) {
    calls().push_back({PortIoCall::Kind::write, port, value, {}});
}

std::uint8_t port_read(std::uint16_t port) {
    calls().push_back({PortIoCall::Kind::read, port, 0, {}});
    return 0;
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

const std::vector<PortIoCall> &port_io_calls() {
    return calls();
}

void clear_port_io_calls() {
    calls().clear();
}

} // namespace torva::platform
