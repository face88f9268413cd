/*
 * Gathers a line in code page 437 and appends it to `out` as UTF-8 when the line ends or, unless
 * it is a log, before a key is awaited. put_on_line edits `line` and moves the cursor, while
 * `written` marks how much has already gone out, so that end_line sends only the rest. finish
 * sends what is still unfinished at the end.
 */
#include "console/outputs.h"

#include <algorithm>

#include "platform/cp437.h"

namespace torva::console {

namespace pf = torva::platform;

namespace {

void end_line(PipeLine &pipe, std::string &out) {
    // The min keeps substr from throwing should `written` lie beyond the end of the line.
    out += pf::cp437_to_utf8(
        std::string_view(pipe.line).substr(std::min(pipe.written, pipe.line.size())));
    out += '\n';
    pipe.line.clear();
    pipe.written = 0;
}

} // namespace

void put_on_line(PipeLine &pipe, std::uint8_t c, std::string &out) {
    LineCursor &cursor = pipe.cursor;
    switch (c) {
    case 7:
        return;
    case 8:
        if (cursor.column > 1) --cursor.column;
        return;
    case 13:
        cursor.column = 1;
        return;
    case 10:
        // Down one row, in the same column.
        if (cursor.row < platform::pc_screen_rows) ++cursor.row;
        end_line(pipe, out);
        // Blanks stand in for the columns left of the cursor: an LF at column 5 starts the new
        // line with four, one after a CR with none.
        pipe.line.assign(static_cast<std::size_t>(cursor.column - 1), ' ');
        return;
    default: {
        const auto at = static_cast<std::size_t>(cursor.column - 1);
        // Tested before the resize below, or a blank newly added at the end would look like one
        // that erases. With "abc" and the cursor back on column 3, a blank leaves "ab".
        const bool erases_last =
            pipe.log && c == ' ' && at + 1 == pipe.line.size() && at >= pipe.written;
        if (pipe.line.size() <= at) pipe.line.resize(at + 1, ' ');
        if (erases_last) {
            pipe.line.resize(at);
        } else if (at < pipe.written) {
            // Already written out: a pipe cannot take it back, so the new text goes on.
            pipe.line.resize(pipe.written);
            pipe.line += static_cast<char>(c);
        } else {
            pipe.line[at] = static_cast<char>(c);
        }
        if (++cursor.column > platform::pc_screen_columns) {
            cursor.column = 1;
            if (cursor.row < platform::pc_screen_rows) ++cursor.row;
            end_line(pipe, out);
        }
    }
    }
}

void before_input(PipeLine &pipe, std::string &out) {
    if (!pipe.log && pipe.written < pipe.line.size()) {
        out += pf::cp437_to_utf8(std::string_view(pipe.line).substr(pipe.written));
        pipe.written = pipe.line.size();
    }
}

void finish(PipeLine &pipe, const Screen &, std::string &out) {
    if (!pipe.line.empty()) end_line(pipe, out);
}

} // namespace torva::console
