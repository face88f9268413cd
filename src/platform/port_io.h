// The PC's serial hardware as the serial-port module reaches it: the FOSSIL driver behind
// interrupt 14h, I/O ports (UART registers, the 8259 mask register at 21h), the interrupt flag
// and the interrupt vector table. On this host there is no such hardware: every call is only
// recorded, so that tests can prove what was or was not touched, and a port reads back what a
// test put there.
#pragma once

#include <cstdint>
#include <vector>

namespace torva::platform {

// A real-mode handler address, as the interrupt vector table holds it.
struct FarAddress {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    friend bool operator==(const FarAddress &, const FarAddress &) = default;
};

inline constexpr std::uint16_t pic_mask_port = 0x21;

// Interrupt 14h with AH = `function` and DX = `dx`.
void fossil_call(std::uint8_t function, std::uint16_t dx);
void port_write(std::uint16_t port, std::uint8_t value);
// The value given to set_port_value; 0 for a port that was given none.
std::uint8_t port_read(std::uint16_t port);
void disable_interrupts();
void enable_interrupts();
void set_interrupt_vector(std::uint8_t number, FarAddress handler);

struct PortIoCall {
    enum class Kind { fossil, write, read, disable_interrupts, enable_interrupts, set_vector };
    Kind kind;
    std::uint16_t port_or_function = 0; // port, FOSSIL function or vector number
    std::uint16_t value = 0;            // value written or read, DX, or 0
    FarAddress handler{};
    friend bool operator==(const PortIoCall &, const PortIoCall &) = default;
};

// Every call so far, oldest first.
const std::vector<PortIoCall> &port_io_calls();
void clear_port_io_calls();

// What port_read returns for `port` from now on, as if a device held it.
void set_port_value(std::uint16_t port, std::uint8_t value);
// Every port reads as 0 again.
void clear_port_values();

} // namespace torva::platform
