/*
 * Hands a held serial port back when the program ends, as one link of the exit chain. Installing
 * saves the chain's head; the hook releases what serial_port records as held, then restores that
 * head so the chain goes on.
 */
#include "console/serial_port.h"

#include "platform/exit_chain.h"

namespace torva::console {

SerialPortState serial_port;

namespace {

constexpr std::uint8_t fossil_deinitialize = 0x05;

platform::ExitProc replaced_exit_proc = nullptr;

} // namespace

void serial_release() {
    SerialPortState &s = serial_port;
    if (s.fossil_active) {
        s.fossil_active = false;
        platform::fossil_call(fossil_deinitialize, s.fossil_port);
        return;
    }
    if (!s.uart_active) return;
    s.uart_active = false;
    platform::port_write(s.first_register_port, s.first_register_value);
    platform::port_write(s.second_register_port, s.second_register_value);
    platform::disable_interrupts();
    const std::uint8_t mask = platform::port_read(platform::pic_mask_port);
    // Only this port's bit comes from the saved mask: with bit 0x10, saved 0xB8 and 0x21 now, 0x31
    // is written.
    const auto merged = static_cast<std::uint8_t>((mask & ~s.interrupt_mask_bit) |
                                                  (s.saved_interrupt_mask & s.interrupt_mask_bit));
    platform::port_write(platform::pic_mask_port, merged);
    platform::enable_interrupts();
    platform::set_interrupt_vector(s.interrupt_vector, s.saved_vector);
}

void serial_exit_hook() {
    serial_release();
    platform::exit_proc() = replaced_exit_proc;
}

void install_serial_exit_hook() {
    platform::ExitProc &head = platform::exit_proc();
    // Installed twice in a row, the hook would save itself as the procedure to run next.
    if (head == serial_exit_hook) return;
    replaced_exit_proc = head;
    head = serial_exit_hook;
}

} // namespace torva::console
