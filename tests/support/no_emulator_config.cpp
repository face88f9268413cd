// Linked into every test program: neither it nor a program it starts reads a DOS emulator
// configuration unless the test names one, so that the developer's or CI's own ~/.dosbox or
// ~/.config/dosbox cannot change a drive mapping a test relies on.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool no_emulator_configuration = ::setenv("TORVA_DOSBOX_CONF", "", 1) == 0;

} // namespace
