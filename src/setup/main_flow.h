// The program body of TVSETUP: banner, menu, the warning over an existing installation, the
// nine path prompts, the chosen action and the closing lines.
#pragma once

#include <string_view>

namespace torva::setup {

inline constexpr std::string_view setup_version = "1.2zJ";

// Runs TVSETUP on the console from the banner to the closing lines. Returns the exit code of a
// completed run; the other ends (Exit, a declined warning, a failure) end the program there.
int run_setup();

} // namespace torva::setup
