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
          {Kind::read, 0x21, 0xA5, {}},
          {Kind::write, 0x21, 0xB5, {}}, // only the port's bit comes from the saved mask
          {Kind::enable_interrupts, 0, 0, {}},
          {Kind::set_vector, 0x0C, 0, {0x1234, 0x0042}}}},
    };
    platform::set_port_value(platform::pic_mask_port, 0xA5);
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
    platform::clear_port_values();
}

// The 8259 mask register holds the lines of every device: the release puts back the port's own
// line as it was and leaves all the others as they are now.
TEST(serial_release, MaskRegisterKeepsTheOtherLines) {
    struct Case {
        std::uint8_t now;   // what the mask register holds at the release
        std::uint8_t bit;   // the port's line
        std::uint8_t saved; // the register when the port was taken over
        std::uint8_t written;
    };
    const Case cases[] = {
        {0xA5, 0x10, 0xB8, 0xB5}, // the line was masked: masked again
        {0xFF, 0x08, 0x00, 0xF7}, // the line was open: open again, the rest stays masked
        {0x00, 0x10, 0xEF, 0x00}, // other lines saved masked are not masked again
        {0x5A, 0x00, 0xFF, 0x5A}, // no line: the register is written back unchanged
    };
    for (const Case &c : cases) {
        serial_port = {};
        serial_port.uart_active = true;
        serial_port.interrupt_mask_bit = c.bit;
        serial_port.saved_interrupt_mask = c.saved;
        platform::set_port_value(platform::pic_mask_port, c.now);
        platform::clear_port_io_calls();
        serial_release();
        const auto &calls = platform::port_io_calls();
        ASSERT_EQ(calls.size(), 7u);
        EXPECT_EQ(calls[4], (PortIoCall{Kind::write, platform::pic_mask_port, c.written, {}}))
            << int(c.now) << " " << int(c.bit) << " " << int(c.saved);
    }
    serial_port = {};
    platform::clear_port_values();
}

} // namespace
} // namespace torva::console
