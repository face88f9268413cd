#include "console/serial_port.h"

#include <gtest/gtest.h>

#include "platform/port_io.h"

namespace torva::console {
namespace {

using platform::PortIoCall;
using Kind = PortIoCall::Kind;

TEST(serial_release, WhatIsGivenBack) {
    struct Case {
        const char *name;
        SerialPortState state;
        std::vector<PortIoCall> calls;
    };
    SerialPortState fossil{};
    fossil.fossil_active = true;
    fossil.uart_active = true; // the FOSSIL release is all that is done
    fossil.fossil_port = 1;
    SerialPortState uart{};
    uart.uart_active = true;
    uart.first_register_port = 0x3F9;
    uart.first_register_value = 0x05;
    uart.second_register_port = 0x3FC;
    uart.second_register_value = 0x0B;
    uart.interrupt_mask_bit = 0x10;
    uart.saved_interrupt_mask = 0xB8;
    uart.interrupt_vector = 0x0C;
    uart.saved_vector = {0x1234, 0x0042};
    const Case cases[] = {
        {"no port", SerialPortState{}, {}},
        {"FOSSIL", fossil, {{Kind::fossil, 0x05, 1, {}}}},
        {"UART",
         uart,
         {{Kind::write, 0x3F9, 0x05, {}},
          {Kind::write, 0x3FC, 0x0B, {}},
          {Kind::disable_interrupts, 0, 0, {}},
          {Kind::read, 0x21, 0, {}},
          {Kind::write, 0x21, 0x10, {}}, // only the port's bit comes from the saved mask
          {Kind::enable_interrupts, 0, 0, {}},
          {Kind::set_vector, 0x0C, 0, {0x1234, 0x0042}}}},
    };
    for (const Case &c : cases) {
        serial_port = c.state;
        platform::clear_port_io_calls();
        serial_release();
        EXPECT_EQ(platform::port_io_calls(), c.calls) << c.name;
        EXPECT_FALSE(serial_port.fossil_active) << c.name;
        // A second release finds nothing more to do, whatever the other flag says.
        platform::clear_port_io_calls();
        serial_release();
        if (c.state.fossil_active) {
            EXPECT_EQ(platform::port_io_calls().size(), c.state.uart_active ? 7u : 0u);
        } else {
            EXPECT_TRUE(platform::port_io_calls().empty()) << c.name;
        }
    }
    serial_port = {};
}

} // namespace
} // namespace torva::console
