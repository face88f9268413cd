/*
 * Gives callers the version text from torva_build_version.h without their including it.
 */
#include "platform/program_entry.h"

#include "torva_build_version.h"

namespace torva::platform {

std::string_view tools_version() {
    return TORVA_TOOLS_VERSION;
}

} // namespace torva::platform
