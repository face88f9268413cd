#include "console/outputs.h"

#include "platform/cp437.h"

namespace torva::console {

namespace pf = torva::platform;

namespace {

bool blank(const platform::Cell &c) {
    return c.character == ' ' || c.character == 0;
}

// A transcript row: the glyphs of columns from..to, without trailing blanks.
std::string row_glyphs(const Screen &screen, int row, int from, int to) {
    int last = to;
    while (last >= from && blank(cell(screen, last, row)))
        --last;
    std::string text;
    for (int column = from; column <= last; ++column)
        pf::append_utf8(text, pf::cp437_glyph(cell(screen, column, row).character));
    return text;
}

} // namespace

void before_scroll(Transcript &, const Screen &screen, std::string &out) {
    const Window &w = screen.window;
    out += row_glyphs(screen, w.top, w.left, w.right) + '\n';
}

void before_clear(Transcript &, const Screen &screen, std::string &out) {
    // The rows the clear erases as they stood, blank ones between them included, down to the
    // last that held text.
    const Window &w = screen.window;
    int last_with_text = w.bottom;
    while (last_with_text >= w.top && !row_has_text(screen, last_with_text, w.left, w.right))
        --last_with_text;
    for (int row = w.top; row <= last_with_text; ++row)
        out += row_glyphs(screen, row, w.left, w.right) + '\n';
}

void after_window_set(Transcript &transcript, const Screen &screen, std::string &out) {
    // Rows left outside the window stay as they are while the window scrolls: the transcript
    // takes them now, in the order the operator saw them.
    for (int row = 1; row <= platform::pc_screen_rows; ++row) {
        if (row >= screen.window.top && row <= screen.window.bottom) continue;
        const std::string text = row_glyphs(screen, row, 1, platform::pc_screen_columns);
        auto &shown = transcript.shown_rows[static_cast<std::size_t>(row - 1)];
        if (text.empty() || text == shown) continue;
        out += text + '\n';
        shown = text;
    }
}

void finish(Transcript &transcript, const Screen &screen, std::string &out) {
    int last = platform::pc_screen_rows;
    while (last >= 1 && !row_has_text(screen, last, 1, platform::pc_screen_columns))
        --last;
    for (int row = 1; row <= last; ++row) {
        const std::string text = row_glyphs(screen, row, 1, platform::pc_screen_columns);
        if (!text.empty() && text == transcript.shown_rows[static_cast<std::size_t>(row - 1)])
            continue;
        out += text + '\n';
    }
}

} // namespace torva::console
