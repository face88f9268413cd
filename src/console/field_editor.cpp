#include "console/field_editor.h"

#include <algorithm>
#include <optional>

#include "console/console.h"
#include "platform/keys.h"

namespace torva::console {

EditOptions edit_options;

namespace {

namespace keys = torva::platform;

constexpr int max_width = 255;

bool in_list(const std::string &list, std::uint8_t k) {
    return list.find(static_cast<char>(k)) != std::string::npos;
}

// typable_chars: codes 32 to 255.
bool typable(std::uint8_t k) {
    return k >= 32;
}

// word_delimiters: blank, "." and "\".
bool word_delimiter(char c) {
    return c == ' ' || c == '.' || c == '\\';
}

Attr colours(int fg, int bg) {
    return {static_cast<std::uint8_t>(fg + 16 * bg)};
}

struct Edit {
    std::string &text;
    const int width;
    const int start_x; // window column and row of cell 1
    const int start_y;
    const std::string entry;
    // The variable's characters while editing: cells 1 to width are the field, and a text
    // longer than the field keeps its tail behind them.
    std::string cells;
    int cursor = 1;
    bool insert_mode = false;
    bool first_key = true;
    // The text the edit ends with, settled by the key that ends it.
    std::optional<std::string> result;

    char &at(int cell) { return cells[static_cast<std::size_t>(cell - 1)]; }

    void place_cursor() { go_to_xy(start_x + cursor - 1, start_y); }

    // Shows cells from..to at their places.
    void redraw(int from, int to) {
        if (from > to) return;
        go_to_xy(start_x + from - 1, start_y);
        write(std::string_view(cells).substr(static_cast<std::size_t>(from - 1),
                                             static_cast<std::size_t>(to - from + 1)));
    }

    void blank(int from, int to) {
        for (int i = from; i <= to; ++i)
            at(i) = ' ';
        redraw(from, to);
    }

    // What Enter keeps: cells 1 to width up to the last non-blank one.
    std::string trimmed() const {
        std::size_t length = static_cast<std::size_t>(width);
        while (length > 0 && cells[length - 1] == ' ')
            --length;
        return cells.substr(0, length);
    }

    void finish(std::string final_text) {
        if (!result) result = std::move(final_text);
    }

    void finish_by_exit_key() { finish(edit_options.edit_keep_on_exit_key ? trimmed() : entry); }

    void end_by_extended_key(std::uint8_t scan) {
        edit_options.edit_ended_vertical = true;
        edit_options.edit_last_ext_key = scan;
        finish_by_exit_key();
    }

    void ordinary_key(std::uint8_t k) {
        if (k == keys::key_escape) {
            finish(entry);
        } else if (k == keys::key_enter) {
            finish(trimmed());
        } else if (k == keys::key_backspace) {
            if (cursor > 1) {
                --cursor;
                blank(cursor, cursor);
            }
        } else if (typable(k)) {
            if (cursor > width) return;
            if (insert_mode && cursor < width) {
                for (int i = width; i > cursor; --i)
                    at(i) = at(i - 1);
                redraw(cursor + 1, width);
            }
            at(cursor) = static_cast<char>(k);
            redraw(cursor, cursor);
            ++cursor;
        }
    }

    void extended_key(std::uint8_t scan) {
        if (edit_options.edit_exit_vertical && edit_options.edit_exit_ext_list &&
            in_list(edit_options.edit_ext_exit_keys, scan)) {
            end_by_extended_key(scan);
            return;
        }
        switch (scan) {
        case keys::scan_up:
        case keys::scan_down:
            if (edit_options.edit_exit_vertical) end_by_extended_key(scan);
            break;
        case keys::scan_left:
            if (cursor > 1) --cursor;
            break;
        case keys::scan_right:
            if (cursor <= width) ++cursor;
            break;
        case keys::scan_home:
            cursor = 1;
            break;
        case keys::scan_end: {
            int p = width;
            while (p >= 2 && at(p - 1) == ' ')
                --p;
            if (p < 2) p = 1;
            cursor = at(p) == ' ' ? p : width + 1;
            break;
        }
        case keys::scan_insert:
            insert_mode = !insert_mode;
            break;
        case keys::scan_delete:
            if (cursor <= width) {
                for (int i = cursor; i < width; ++i)
                    at(i) = at(i + 1);
                at(width) = ' ';
                redraw(cursor, width);
            }
            break;
        case keys::scan_ctrl_left:
            if (cursor > 1) {
                int p = cursor - 1;
                while (p > 1 && (word_delimiter(at(p)) || !word_delimiter(at(p - 1))))
                    --p;
                cursor = p;
            }
            break;
        case keys::scan_ctrl_right:
            if (cursor <= width) {
                int p = cursor + 1;
                while (p <= width && (word_delimiter(at(p)) || !word_delimiter(at(p - 1))))
                    ++p;
                cursor = p;
            }
            break;
        case keys::scan_ctrl_end:
            if (cursor <= width) blank(cursor, width);
            break;
        default:
            break;
        }
    }

    void run() {
        auto &o = edit_options;
        while (!result) {
            const std::uint8_t k = read_key();
            if (o.edit_restrict_keys && k != 0 && !in_list(o.edit_accept_keys, k) &&
                !in_list(o.edit_exit_keys, k) && !in_list(o.edit_hook_keys, k))
                continue;
            if (o.edit_exit_key_list && in_list(o.edit_exit_keys, k)) {
                o.edit_ended_by_key = true;
                o.edit_last_exit_key = k;
                finish_by_exit_key();
                // The key goes on through the pass; the text it ends with is settled.
            }
            if (o.edit_hook_enabled && in_list(o.edit_hook_keys, k)) {
                if (o.edit_hook != nullptr) o.edit_hook(k);
                continue;
            }
            if (first_key) {
                first_key = false;
                if (typable(k)) {
                    blank(1, width);
                    cursor = 1;
                }
            }
            if (k == keys::key_extended)
                extended_key(read_key());
            else
                ordinary_key(k);
            place_cursor();
        }
    }
};

// An entry text longer than the field was shown whole, past the field's end. When the edit
// keeps less of it, the cells of the tail beyond the field and the kept text are blanked, so the
// screen shows the value kept; they take the colour of the cell after the tail, the colour the
// rest of the line has, or the caller's colour when the tail reached the window's edge.
void blank_stale_tail(int start_x, int start_y, int width, std::size_t shown_length,
                      std::size_t kept_length, Attr caller_attr) {
    const auto first = static_cast<int>(std::max(static_cast<std::size_t>(width), kept_length)) + 1;
    const int last = static_cast<int>(shown_length);
    if (first > last) return;
    const int columns = window_width();
    const auto place = [&](int index, int &column, int &row) {
        const int linear = start_x - 1 + index - 1;
        column = linear % columns + 1;
        row = start_y + linear / columns;
    };
    int column = 0, row = 0, last_column = 0, last_row = 0, after_column = 0, after_row = 0;
    place(first, column, row);
    place(last, last_column, last_row);
    place(last + 1, after_column, after_row);
    const Attr rest = after_row == last_row ? attr_at(after_column, after_row) : caller_attr;
    blank_cells(column, row, last - first + 1, rest);
}

void run_edit(int start_x, int start_y, std::string &text, int width) {
    // No field of that width: the text, the screen and the keys stay as they are.
    if (width < 1 || width > max_width) return;
    int saved_x = where_x(), saved_y = where_y();
    const Attr saved_attr = text_attr();
    edit_options.edit_ended_vertical = false;

    // A text that runs past the window's last column goes on below it, and on the window's last
    // row that scrolls the window: the field, and the place to come back to, move up with it.
    const auto write_following = [&](std::string_view shown) {
        const long before = scroll_count();
        write(shown);
        const int moved = static_cast<int>(scroll_count() - before);
        start_y = std::max(1, start_y - moved);
        saved_y = std::max(1, saved_y - moved);
    };

    go_to_xy(start_x, start_y);
    set_text_attr(colours(edit_options.edit_active_fg, edit_options.edit_active_bg));
    write_following(std::string(static_cast<std::size_t>(width), ' '));
    go_to_xy(start_x, start_y);
    write_following(text);
    go_to_xy(start_x, start_y);

    Edit edit{text, width, start_x, start_y, text, text, 1, false, true, std::nullopt};
    if (edit.cells.size() < static_cast<std::size_t>(width))
        edit.cells.resize(static_cast<std::size_t>(width), ' ');
    mark_field_under_edit({start_x, start_y, width,
                           colours(edit_options.edit_normal_fg, edit_options.edit_normal_bg)});
    edit.run();
    unmark_field_under_edit();

    text = *edit.result;
    go_to_xy(start_x, start_y);
    set_text_attr(colours(edit_options.edit_normal_fg, edit_options.edit_normal_bg));
    write_following(std::string(static_cast<std::size_t>(width), ' '));
    go_to_xy(start_x, start_y);
    write_following(text);
    blank_stale_tail(start_x, start_y, width, edit.entry.size(), text.size(), saved_attr);
    go_to_xy(saved_x, saved_y);
    set_text_attr(saved_attr);
    edit_options.edit_restrict_keys = false;
    edit_options.edit_hook_enabled = false;
    edit_options.edit_exit_key_list = false;
}

} // namespace

void edit_field(std::string &text, int width) {
    run_edit(where_x(), where_y(), text, width);
}

void edit_field_at(int column, int row, std::string &text, int width) {
    run_edit(column, row, text, width);
}

} // namespace torva::console
