// The exit handler of the serial-port module: at every end of the program it hands a port
// that the module took over back to the system, then lets the rest of the exit chain run.
// TVSETUP opens no port, so there the handler finds nothing to release.
#pragma once

#include <cstdint>

#include "platform/port_io.h"

namespace torva::console {

// Set by the module's port-opening code, which TVSETUP does not contain.
struct SerialPortState {
    bool fossil_active = false;   // a port open through the FOSSIL driver
    bool uart_active = false;     // a port driven directly on the UART
    std::uint8_t fossil_port = 0; // 0 = COM1
    std::uint16_t first_register_port = 0;
    std::uint8_t first_register_value = 0; // what the register held before
    std::uint16_t second_register_port = 0;
    std::uint8_t second_register_value = 0;
    std::uint8_t interrupt_mask_bit = 0; // the port's line in the 8259 mask register
    std::uint8_t saved_interrupt_mask = 0;
    std::uint8_t interrupt_vector = 0;
    platform::FarAddress saved_vector{};
};

extern SerialPortState serial_port;

// Gives a taken-over port back: deinitializes the FOSSIL driver, or puts the UART registers,
// the port's interrupt mask bit and its interrupt vector back as they were. Nothing when no
// port is held, so a second call does nothing.
void serial_release();

// The exit procedure: serial_release, then the procedure it replaced.
void serial_exit_hook();

// Puts serial_exit_hook at the head of the exit chain; TVSETUP does this first thing.
void install_serial_exit_hook();

} // namespace torva::console
