#include "console/console.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/test_console.h"
#include "platform/cp437.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"
#include "platform/keys.h"
#include "platform/program_entry.h"
#include "platform/terminal.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_screen.h"

namespace torva::console {
namespace {


namespace pf = torva::platform;

enum class Output {
    silent,          // tests: only the screen
    terminal_screen, // the screen drawn on the terminal
    transcript,      // the screen as plain text, to standard output or to a test
    terminal_line,   // line console on a terminal
    plain_line,      // line console to a pipe or file, or to a test
};

enum class Input { script, terminal, pipe };

constexpr Attr light_grey_on_black{7};
// How long key_pressed waits for a key before it says there is none, so that a program
// polling it does not keep the processor busy.
constexpr int key_poll_ms = 10;
// The longest wait before signals are looked at again.
constexpr int wait_slice_ms = 100;

struct Device {
    Output output = Output::silent;
    Input input = Input::script;
    bool to_test = true; // output collected in `captured` instead of written out
    bool started = false;

    pf::PcScreen cells{};
    int x = 1, y = 1; // cursor, screen column and row
    int wx1 = 1, wy1 = 1, wx2 = screen_width, wy2 = screen_height;
    Attr attr = light_grey_on_black;
    int bells = 0;

    pf::TerminalPicture picture;
    int pending_scroll = 0;
    std::string out;
    std::string captured;

    // Line console: the current line (on a terminal, what its row shows), the part of it
    // already written out, the cursor.
    std::string line;
    std::size_t line_written = 0;
    int line_column = 1;
    int line_row = 1;

    std::string script;
    std::size_t script_at = 0;
    std::string keys; // decoded and not yet read
    pf::KeyDecoder decoder;
    bool drop_line_feed = false; // a line ended with CR; an LF right after it belongs to it

    pf::ExitProc saved_exit_proc = nullptr;

    // Transcript: rows outside the window already written out (as the text written), so that
    // a banner row stands at the top of the transcript, once.
    std::array<std::string, screen_height> shown_rows;

    long scrolls = 0; // times the window has scrolled up
};

// Never destroyed: the exit procedures that use it run after static destructors may have.
Device &dev() {
    static Device *device = new Device;
    return *device;
}

bool line_mode() {
    return dev().output == Output::terminal_line || dev().output == Output::plain_line;
}

platform::Cell &cell(int column, int row) {
    return dev().cells[static_cast<std::size_t>((row - 1) * screen_width + column - 1)];
}

void blank_cells() {
    for (auto &c : dev().cells)
        c = {' ', light_grey_on_black};
}

bool row_has_text(int row, int from, int to) {
    for (int column = from; column <= to; ++column) {
        const auto ch = cell(column, row).character;
        if (ch != ' ' && ch != 0) return true;
    }
    return false;
}

void emit(std::string_view text) {
    dev().out += text;
}

// A transcript row: the glyphs of columns from..to, without trailing blanks.
std::string row_glyphs(int row, int from, int to) {
    int last = to;
    while (last >= from && (cell(last, row).character == ' ' || cell(last, row).character == 0))
        --last;
    std::string text;
    for (int column = from; column <= last; ++column)
        pf::append_utf8(text, pf::cp437_glyph(cell(column, row).character));
    return text;
}

void emit_row(int row, int from, int to) {
    emit(row_glyphs(row, from, to) + '\n');
}

void send_out() {
    Device &d = dev();
    if (d.out.empty()) return;
    if (d.to_test)
        d.captured += d.out;
    else
        pf::write_output(d.out);
    d.out.clear();
}

// Brings what the operator sees up to date with the screen. After a resize or a stop what the
// terminal shows is unknown: it is cleared and drawn whole.
void flush() {
    Device &d = dev();
    if (d.output == Output::terminal_screen) {
        if (pf::take_redraw_request()) {
            pf::clear_terminal(d.picture, d.out);
            d.pending_scroll = 0;
        }
        if (d.pending_scroll > 0)
            pf::scroll_picture(d.picture, d.wy1, d.wy2, d.pending_scroll, d.out);
        d.pending_scroll = 0;
        pf::update_terminal(d.picture, d.cells, d.x, d.y, d.out);
    }
    send_out();
}

// Before the program waits for a key: also the unfinished line of a line console on a pipe,
// which is the question being asked.
void flush_for_input() {
    Device &d = dev();
    if (d.output == Output::plain_line && d.line_written < d.line.size()) {
        emit(pf::cp437_to_utf8(std::string_view(d.line).substr(d.line_written)));
        d.line_written = d.line.size();
    }
    flush();
}

// A signal that asked the program to end ends it here, between two console operations, so
// that the exit procedures run and no file operation is cut in half.
void check_signals() {
    if (dev().to_test) return;
    if (const int s = pf::pending_end_signal(); s != 0) pf::end_program(128 + s);
}

// The cursor at the first column of a line that shows nothing, not even a coloured bar.
bool at_start_of_blank_line() {
    const Device &d = dev();
    if (line_mode()) return d.line_column == 1;
    if (d.x != d.wx1) return false;
    for (int column = d.wx1; column <= d.wx2; ++column) {
        const platform::Cell &c = cell(column, d.y);
        if ((c.character != ' ' && c.character != 0) || (c.attr.byte & 0x70u) != 0) return false;
    }
    return true;
}

[[noreturn]] void input_ended(const char *awaited) {
    Device &d = dev();
    const std::string message = std::string("the input ended while ") + awaited + " was awaited";
    if (d.input == Input::script) throw InputEnded(message);
    const bool on_terminal =
        d.output == Output::terminal_screen || d.output == Output::terminal_line;
    if (on_terminal && pf::stderr_is_terminal()) {
        // Where the operator looks, but not inside the field or the question that waited: on
        // a line of its own below, in the normal colours.
        d.attr = light_grey_on_black;
        if (!at_start_of_blank_line()) write("\r\n");
        write_line(std::string(pf::program_name()) + ": " + message);
    } else {
        flush();
        std::fprintf(stderr, "%s: %s\n", pf::program_name(), message.c_str());
        std::fflush(stderr);
    }
    pf::end_program(1);
}

void scroll_window_up() {
    Device &d = dev();
    ++d.scrolls;
    if (d.output == Output::transcript) emit_row(d.wy1, d.wx1, d.wx2);
    for (int row = d.wy1; row < d.wy2; ++row)
        for (int column = d.wx1; column <= d.wx2; ++column)
            cell(column, row) = cell(column, row + 1);
    for (int column = d.wx1; column <= d.wx2; ++column)
        cell(column, d.wy2) = {' ', d.attr};
    if (d.wx1 == 1 && d.wx2 == screen_width) ++d.pending_scroll;
}

void line_feed() {
    Device &d = dev();
    if (d.y < d.wy2)
        ++d.y;
    else
        scroll_window_up();
}

void put_on_screen(std::uint8_t c) {
    Device &d = dev();
    switch (c) {
    case 7:
        ++d.bells;
        if (d.output == Output::terminal_screen) emit("\a");
        return;
    case 8:
        if (d.x > d.wx1) --d.x;
        return;
    case 13:
        d.x = d.wx1;
        return;
    case 10:
        line_feed();
        return;
    default:
        cell(d.x, d.y) = {c, d.attr};
        if (++d.x > d.wx2) {
            d.x = d.wx1;
            line_feed();
        }
    }
}

void end_plain_line() {
    Device &d = dev();
    emit(pf::cp437_to_utf8(
        std::string_view(d.line).substr(std::min(d.line_written, d.line.size()))));
    emit("\n");
    d.line.clear();
    d.line_written = 0;
}

void put_on_line(std::uint8_t c) {
    Device &d = dev();
    const bool terminal = d.output == Output::terminal_line;
    switch (c) {
    case 7:
        ++d.bells;
        if (terminal) emit("\a");
        return;
    case 8:
        if (d.line_column > 1) {
            --d.line_column;
            if (terminal) emit("\b");
        }
        return;
    case 13:
        d.line_column = 1;
        if (terminal) emit("\r");
        return;
    case 10:
        // Down one row, in the same column.
        if (d.line_row < screen_height) ++d.line_row;
        if (terminal) {
            emit("\n");
            pf::cursor_forward(d.line_column - 1, d.out);
            d.line.clear();
        } else {
            end_plain_line();
            d.line.assign(static_cast<std::size_t>(d.line_column - 1), ' ');
        }
        return;
    default:
        if (terminal) {
            std::string glyph;
            pf::append_utf8(glyph, pf::cp437_glyph(c));
            emit(glyph);
            const auto at = static_cast<std::size_t>(d.line_column - 1);
            if (d.line.size() <= at) d.line.resize(at + 1, ' ');
            d.line[at] = static_cast<char>(c);
        } else {
            const auto at = static_cast<std::size_t>(d.line_column - 1);
            if (d.line.size() <= at) d.line.resize(at + 1, ' ');
            if (at < d.line_written) {
                // Already written out: a pipe cannot take it back, so the new text goes on.
                d.line.resize(d.line_written);
                d.line += static_cast<char>(c);
            } else {
                d.line[at] = static_cast<char>(c);
            }
        }
        if (++d.line_column > screen_width) {
            d.line_column = 1;
            if (d.line_row < screen_height) ++d.line_row;
            if (terminal)
                d.line.clear();
            else
                end_plain_line();
        }
    }
}

// After a stop the shell has written below the line the operator was answering: the line
// console shows it again on a line of its own, the prompt and what was typed, with the cursor
// where input goes on.
void show_line_after_continue() {
    Device &d = dev();
    if (d.output != Output::terminal_line || !pf::take_continue_notice()) return;
    std::string_view shown(d.line);
    while (!shown.empty() && shown.back() == ' ')
        shown.remove_suffix(1);
    emit("\r\n");
    emit(pf::cp437_to_utf8(shown));
    emit("\r");
    pf::cursor_forward(d.line_column - 1, d.out);
    send_out();
}

// Finishes the output as the end of the program leaves it.
void finish_output() {
    Device &d = dev();
    switch (d.output) {
    case Output::transcript: {
        int last = screen_height;
        while (last >= 1 && !row_has_text(last, 1, screen_width))
            --last;
        for (int row = 1; row <= last; ++row) {
            const std::string text = row_glyphs(row, 1, screen_width);
            if (!text.empty() && text == d.shown_rows[static_cast<std::size_t>(row - 1)]) continue;
            emit(text + '\n');
        }
        break;
    }
    case Output::plain_line:
        if (!d.line.empty()) end_plain_line();
        break;
    case Output::terminal_line:
        // The shell's prompt, or whatever comes next, starts a line of its own.
        if (d.line_column > 1) emit("\r\n");
        d.line_column = 1;
        pf::set_line_open(false);
        break;
    case Output::terminal_screen:
        flush();
        pf::reset_pen(d.picture, d.out);
        if (d.x > 1) d.out += "\r\n";
        break;
    default:
        break;
    }
    send_out();
}

void on_exit() {
    Device &d = dev();
    finish_output();
    pf::restore_terminal();
    pf::set_report_writer(nullptr);
    d.started = false;
    pf::exit_proc() = d.saved_exit_proc;
}

// The failure report: the runtime error line at the cursor like any other text. The
// plain-words line goes to standard error; when that is the terminal the console writes on, it
// is shown through the console just before, in order, and no later drawing covers it.
void write_report_line(std::string_view description, std::string_view line) {
    const Device &d = dev();
    const bool on_terminal =
        d.output == Output::terminal_screen || d.output == Output::terminal_line;
    if (on_terminal && pf::stderr_is_terminal()) {
        // In the normal colours and on a line of its own, not in a field's colour after a
        // question.
        dev().attr = light_grey_on_black;
        if (!at_start_of_blank_line()) write("\r\n");
        write_line(description);
    } else {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(description.size()), description.data());
        std::fflush(stderr);
    }
    write(line);
    write_line();
    flush();
}

void reset(Output output, Input input, bool to_test) {
    Device &d = dev();
    d.output = output;
    d.input = input;
    d.to_test = to_test;
    blank_cells();
    d.x = d.y = 1;
    d.wx1 = d.wy1 = 1;
    d.wx2 = screen_width;
    d.wy2 = screen_height;
    d.attr = light_grey_on_black;
    d.bells = 0;
    d.shown_rows = {};
    d.picture.forget();
    d.pending_scroll = 0;
    d.out.clear();
    d.captured.clear();
    d.line.clear();
    d.line_written = 0;
    d.line_column = d.line_row = 1;
    d.script.clear();
    d.script_at = 0;
    d.keys.clear();
    d.decoder = {};
    d.drop_line_feed = false;
}

void start_real(Output terminal_output, Output other_output) {
    Device &d = dev();
    if (d.started) return;
    const bool terminal_out = pf::stdout_is_terminal();
    reset(terminal_out ? terminal_output : other_output,
          pf::stdin_is_terminal() ? Input::terminal : Input::pipe, false);
    d.started = true;
    d.saved_exit_proc = pf::exit_proc();
    pf::exit_proc() = on_exit;
    pf::set_report_writer(write_report_line);
    pf::install_signal_handlers();
    if (d.output == Output::terminal_screen)
        pf::set_restore_sequence(pf::terminal_restore_sequence);
    if (d.input == Input::terminal) pf::enter_raw_input();
    if (d.output == Output::terminal_screen) {
        pf::clear_terminal(d.picture, d.out);
        flush();
    }
}

// The next key; nullopt when `wait` is false and none has come, or when the input has ended
// and `end_returns` says that the caller can live with it.
std::optional<std::uint8_t> next_key(bool wait, const char *awaited, bool end_returns = false) {
    Device &d = dev();
    while (true) {
        if (!d.keys.empty()) {
            const auto k = static_cast<std::uint8_t>(d.keys.front());
            d.keys.erase(0, 1);
            return k;
        }
        if (d.input == Input::script) {
            if (d.script_at >= d.script.size()) {
                if (end_returns) return std::nullopt;
                input_ended(awaited);
            }
            return static_cast<std::uint8_t>(d.script[d.script_at++]);
        }
        // A resize or a continue after a stop is drawn while the key is awaited: a question
        // that ignores keys would otherwise leave the terminal blank until something is written.
        // The signal cuts the wait short.
        if (d.output == Output::terminal_screen) flush();
        check_signals();
        show_line_after_continue();
        const bool sequence_open = d.input == Input::terminal && d.decoder.pending();
        const int timeout = sequence_open ? pf::escape_wait_ms : wait ? wait_slice_ms : key_poll_ms;
        const pf::InputByte in = pf::read_input_byte(timeout);
        switch (in.status) {
        case pf::InputStatus::byte:
            if (d.input == Input::terminal) {
                d.decoder.feed(in.byte, d.keys);
            } else {
                const bool dropped = d.drop_line_feed && in.byte == 10;
                d.drop_line_feed = false;
                if (!dropped) d.keys += static_cast<char>(in.byte);
            }
            break;
        case pf::InputStatus::timeout:
            if (sequence_open)
                d.decoder.time_out(d.keys);
            else if (!wait)
                return std::nullopt;
            break;
        case pf::InputStatus::interrupted:
            break;
        case pf::InputStatus::end:
            if (d.input == Input::terminal && d.decoder.pending()) {
                d.decoder.time_out(d.keys);
                if (!d.keys.empty()) break;
            }
            if (end_returns) return std::nullopt;
            input_ended(awaited);
        }
    }
}

// Line input from the keyboard: typed characters are shown, Backspace takes the last one
// back, Escape the whole line, Enter ends it.
std::string edit_line(std::size_t max_length) {
    std::string text;
    while (true) {
        const std::uint8_t k = *next_key(true, "a line");
        if (k == pf::key_enter) break;
        if (k == pf::key_extended) {
            next_key(true, "a line");
            continue;
        }
        if (k == pf::key_backspace || k == pf::key_escape) {
            const std::size_t erase =
                k == pf::key_escape ? text.size() : std::min<std::size_t>(1, text.size());
            for (std::size_t i = 0; i < erase; ++i)
                write("\b \b");
            text.resize(text.size() - erase);
            continue;
        }
        if (k >= 32 && text.size() < max_length) {
            text += static_cast<char>(k);
            write(std::string_view(text).substr(text.size() - 1));
        }
        flush_for_input();
    }
    return text;
}

// Line input from a pipe or file: the bytes up to CR or LF, as they are. A last line without
// its line end counts; an input that has ended before it does not.
std::string pipe_line(std::size_t max_length) {
    Device &d = dev();
    std::string text;
    bool any = false;
    while (true) {
        const auto k = next_key(true, "a line", any);
        if (!k) break;
        any = true;
        if (*k == 13 || *k == 10) {
            d.drop_line_feed = *k == 13;
            break;
        }
        if (text.size() < max_length) text += static_cast<char>(*k);
    }
    write(text);
    return text;
}

} // namespace

void start_screen_console() {
    if (dev().started) return;
    if (pf::stdout_is_terminal()) {
        const auto size = pf::terminal_size();
        if (size && (size->columns < screen_width || size->rows < screen_height)) {
            std::fprintf(stderr,
                         "%s needs a terminal of at least %d columns and %d rows; this one has "
                         "%d columns and %d rows. Enlarge the window and start it again.\n",
                         pf::program_name(), screen_width, screen_height, size->columns,
                         size->rows);
            std::fflush(stderr);
            pf::end_program(1);
        }
    }
    start_real(Output::terminal_screen, Output::transcript);
}

void start_line_console() {
    start_real(Output::terminal_line, Output::plain_line);
}

void clear_screen() {
    check_signals();
    Device &d = dev();
    if (line_mode()) return;
    // The transcript takes the rows the clear erases as they stood, blank ones between them
    // included, down to the last that held text.
    int last_with_text = d.wy2;
    while (last_with_text >= d.wy1 && !row_has_text(last_with_text, d.wx1, d.wx2))
        --last_with_text;
    for (int row = d.wy1; row <= d.wy2; ++row) {
        if (d.output == Output::transcript && row <= last_with_text) emit_row(row, d.wx1, d.wx2);
        for (int column = d.wx1; column <= d.wx2; ++column)
            cell(column, row) = {' ', d.attr};
    }
    d.x = d.wx1;
    d.y = d.wy1;
    flush();
}

void clear_to_end_of_line() {
    check_signals();
    Device &d = dev();
    if (line_mode()) return;
    for (int column = d.x; column <= d.wx2; ++column)
        cell(column, d.y) = {' ', d.attr};
    flush();
}

void go_to_xy(int column, int row) {
    check_signals();
    Device &d = dev();
    if (line_mode()) return;
    const int x = d.wx1 + column - 1, y = d.wy1 + row - 1;
    if (column < 1 || row < 1 || x > d.wx2 || y > d.wy2) return;
    d.x = x;
    d.y = y;
    flush();
}

int where_x() {
    const Device &d = dev();
    return line_mode() ? d.line_column : d.x - d.wx1 + 1;
}

int where_y() {
    const Device &d = dev();
    return line_mode() ? d.line_row : d.y - d.wy1 + 1;
}

void set_window(int x1, int y1, int x2, int y2) {
    Device &d = dev();
    if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > screen_width || y2 > screen_height) return;
    d.wx1 = x1;
    d.wy1 = y1;
    d.wx2 = x2;
    d.wy2 = y2;
    d.x = x1;
    d.y = y1;
    // Rows left outside the window stay as they are while the window scrolls: the transcript
    // takes them now, in the order the operator saw them.
    if (d.output == Output::transcript)
        for (int row = 1; row <= screen_height; ++row) {
            if (row >= y1 && row <= y2) continue;
            const std::string text = row_glyphs(row, 1, screen_width);
            auto &shown = d.shown_rows[static_cast<std::size_t>(row - 1)];
            if (text.empty() || text == shown) continue;
            emit(text + '\n');
            shown = text;
        }
    if (!line_mode()) flush();
}

long scroll_count() {
    return dev().scrolls;
}

Attr attr_at(int column, int row) {
    const Device &d = dev();
    const int x = d.wx1 + column - 1, y = d.wy1 + row - 1;
    if (line_mode() || column < 1 || row < 1 || x > d.wx2 || y > d.wy2) return d.attr;
    return cell(x, y).attr;
}

void blank_cells(int column, int row, int count, Attr attr) {
    check_signals();
    Device &d = dev();
    if (line_mode() || column < 1 || row < 1) return;
    int x = d.wx1 + column - 1, y = d.wy1 + row - 1;
    for (; count > 0 && y <= d.wy2; --count) {
        if (x > d.wx2) {
            x = d.wx1;
            if (++y > d.wy2) break;
        }
        cell(x++, y) = {' ', attr};
    }
    flush();
}

int window_width() {
    return line_mode() ? screen_width : dev().wx2 - dev().wx1 + 1;
}

int window_height() {
    return line_mode() ? screen_height : dev().wy2 - dev().wy1 + 1;
}

void text_colour(int colour) {
    Device &d = dev();
    const auto c = static_cast<unsigned>(colour) & 0xFFu;
    d.attr.byte =
        static_cast<std::uint8_t>((d.attr.byte & 0x70u) | (c & 0x0Fu) | (c > 15 ? 0x80u : 0u));
}

void text_background(int colour) {
    Device &d = dev();
    const auto c = static_cast<unsigned>(colour) & 0x07u;
    d.attr.byte = static_cast<std::uint8_t>((d.attr.byte & 0x8Fu) | (c << 4));
}

Attr text_attr() {
    return dev().attr;
}

void set_text_attr(Attr attr) {
    dev().attr = attr;
}

void write(std::string_view text) {
    check_signals();
    show_line_after_continue();
    const bool on_line = line_mode();
    for (char c : text) {
        if (on_line)
            put_on_line(static_cast<std::uint8_t>(c));
        else
            put_on_screen(static_cast<std::uint8_t>(c));
    }
    if (dev().output == Output::terminal_line && !dev().to_test)
        pf::set_line_open(dev().line_column > 1);
    flush();
}

void write_line(std::string_view text) {
    write(text);
    write("\r\n");
}

bool key_pressed() {
    check_signals();
    flush_for_input();
    Device &d = dev();
    if (!d.keys.empty()) return true;
    const auto k = next_key(false, "a key");
    if (!k) return false;
    d.keys.insert(d.keys.begin(), static_cast<char>(*k));
    return true;
}

std::uint8_t read_key() {
    check_signals();
    flush_for_input();
    return *next_key(true, "a key");
}

std::string read_line(std::size_t max_length) {
    check_signals();
    flush_for_input();
    std::string text = dev().input == Input::pipe ? pipe_line(max_length) : edit_line(max_length);
    write_line();
    return text;
}

void start_test_console(std::string_view keys, TestOutput output) {
    const Output o = output == TestOutput::transcript ? Output::transcript
                     : output == TestOutput::line     ? Output::plain_line
                                                      : Output::silent;
    reset(o, Input::script, true);
    dev().script = keys;
}

void add_test_keys(std::string_view keys) {
    dev().script += keys;
}

std::size_t test_keys_left() {
    return dev().script.size() - dev().script_at + dev().keys.size();
}

Cell screen_cell(int column, int row) {
    const auto &c = cell(std::clamp(column, 1, screen_width), std::clamp(row, 1, screen_height));
    return c;
}

std::string screen_row(int row) {
    std::string text;
    for (int column = 1; column <= screen_width; ++column)
        text += static_cast<char>(screen_cell(column, row).character);
    return text;
}

int bell_count() {
    return dev().bells;
}

std::string test_output() {
    send_out();
    return dev().captured;
}

void end_test_console() {
    finish_output();
}

} // namespace torva::console
