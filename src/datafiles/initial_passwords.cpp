/*
 * Returns the two passwords that the build sets as macros; when either macro is undefined,
 * compilation stops at its #error.
 */
#include "datafiles/initial_passwords.h"

#ifndef TORVA_SYSOP_PASSWORD
#error "TORVA_SYSOP_PASSWORD must be set by the build"
#endif
#ifndef TORVA_SHUTTLE_PASSWORD
#error "TORVA_SHUTTLE_PASSWORD must be set by the build"
#endif

namespace torva::datafiles {

std::string_view initial_sysop_password() {
    return TORVA_SYSOP_PASSWORD;
}
std::string_view initial_shuttle_password() {
    return TORVA_SHUTTLE_PASSWORD;
}

} // namespace torva::datafiles
