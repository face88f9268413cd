/*
 * Tells which alternative an Output holds; line_cursor's pointer leads into that Output, so it
 * lasts only while the same alternative stays in place.
 */
#include "console/outputs.h"

namespace torva::console {

const LineCursor *line_cursor(const Output &output) {
    if (const auto *t = std::get_if<TerminalLine>(&output)) return &t->cursor;
    if (const auto *p = std::get_if<PipeLine>(&output)) return &p->cursor;
    return nullptr;
}

bool on_terminal(const Output &output) {
    return std::holds_alternative<TerminalScreen>(output) ||
           std::holds_alternative<TerminalLine>(output);
}

} // namespace torva::console
