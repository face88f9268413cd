#include "console/console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console_parts.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"
#include "platform/keys.h"
#include "platform/program_entry.h"
#include "platform/terminal.h"
#include "platform/terminal_capabilities.h"
#include "platform/terminal_charset.h"
#include "platform/transcript_file.h"

namespace torva::console {
namespace {

namespace pf = torva::platform;

struct Console {
    Screen screen;
    Output output;
    KeySource source;
    // Where the output goes when not to standard output; until a start, nowhere.
    Capture capture = [](std::string_view) {};
    std::string out; // produced and not yet sent
    std::vector<Log> logs;
    std::string keys; // from the source and not yet read
    int bells = 0;

    bool started = false;
    pf::ExitProc saved_exit_proc = nullptr;

    // The field being edited: at an end of the program it takes the normal colours back.
    std::optional<FieldUnderEdit> field;
    long field_scrolls = 0; // the scroll count when the field was marked
};

// Never destroyed: the exit procedures that use it run after static destructors may have.
Console &con() {
    static Console *console = new Console;
    return *console;
}

// The console of a program, not of a test: it writes to standard output and heeds signals.
bool on_host() {
    return !con().capture;
}

bool line_mode() {
    return line_cursor(con().output) != nullptr;
}

// `step(output, out)` for the output and for each log, each with the bytes it sends.
template <typename Step> void each_output(const Step &step) {
    Console &c = con();
    std::visit([&](auto &output) { step(output, c.out); }, c.output);
    for (Log &log : c.logs)
        std::visit([&](auto &output) { step(output, log.unsent); }, log.output);
}

void send_out(bool at_end = false) {
    Console &c = con();
    for (Log &log : c.logs) {
        if (log.unsent.empty() || (log.at_end && !at_end)) continue;
        log.capture(log.unsent);
        log.unsent.clear();
    }
    if (c.out.empty()) return;
    if (c.capture)
        c.capture(c.out);
    else
        pf::write_output(c.out);
    c.out.clear();
}

// Brings what the operator sees up to date.
void flush() {
    Console &c = con();
    each_output([&c](auto &output, std::string &out) { show(output, c.screen, out); });
    send_out();
}

// Before the program waits for a key: also what an output holds back until then.
void flush_for_input() {
    each_output([](auto &output, std::string &out) { before_input(output, out); });
    flush();
}

// A signal that asked the program to end ends it here, between two console operations, so
// that the exit procedures run and no file operation is cut in half.
void check_signals() {
    if (!on_host() || pf::end_signals_held()) return;
    if (const int s = pf::pending_end_signal(); s != 0) pf::end_program(128 + s);
}

// Whether keys are to wait, because the screen they would change is not shown for now.
bool drawing_waits() {
    return std::visit([](const auto &output) { return waiting_for_size(output); }, con().output);
}

// After a stop the line console shows its current line again, on a line of its own.
void show_line_after_continue() {
    Console &c = con();
    auto *terminal = std::get_if<TerminalLine>(&c.output);
    if (terminal == nullptr || !pf::take_continue_notice()) return;
    // The stop took the progress line off the terminal: the next one is drawn anew, below the
    // line shown again.
    terminal->progress_shown = false;
    pf::set_progress_line_shown(false);
    show_line_again(*terminal, c.out);
    send_out();
}

// Before anything else is written: the progress line goes, so that the new text stands
// where it always has.
void end_progress_line() {
    Console &c = con();
    std::visit([&c](auto &output) { erase_progress(output, c.out); }, c.output);
}

// A signal first, then the line after a stop, then the progress line: every operation that
// changes the screen starts so.
void begin_operation() {
    check_signals();
    show_line_after_continue();
    end_progress_line();
}

// The field under edit in its normal colours again, its characters as they stand.
void give_field_its_colours() {
    Console &c = con();
    if (!c.field) return;
    const FieldUnderEdit field = *c.field;
    c.field.reset();
    const Window &w = c.screen.window;
    const int columns = w.right - w.left + 1;
    const int row = field.row - static_cast<int>(c.screen.scrolls - c.field_scrolls);
    for (int i = 0; i < field.width; ++i) {
        const int linear = field.column - 1 + i;
        const int screen_row = w.top + row - 1 + linear / columns;
        if (screen_row < w.top) continue;
        if (screen_row > w.bottom) break;
        cell(c.screen, w.left + linear % columns, screen_row).attr = field.normal;
    }
}

// The cursor at the first column of a line that shows nothing, not even a coloured bar.
bool cursor_on_blank_line() {
    const Console &c = con();
    if (const LineCursor *cursor = line_cursor(c.output)) return cursor->column == 1;
    return at_start_of_blank_line(c.screen);
}

// A line of its own for a message that goes where the operator looks, in the normal colours
// and not inside the field or the question that waited.
void start_message_line() {
    con().screen.attr = light_grey_on_black;
    if (!cursor_on_blank_line()) write("\r\n");
}

[[noreturn]] void input_ended(const char *awaited) {
    Console &c = con();
    const std::string message = std::string("the input ended while ") + awaited + " was awaited";
    if (c.source.ended) c.source.ended(message);
    if (on_terminal(c.output) && pf::stderr_is_terminal()) {
        start_message_line();
        write_line(std::string(pf::program_name()) + ": " + message);
    } else {
        flush();
        std::fprintf(stderr, "%s: %s\n", pf::program_name(), message.c_str());
        std::fflush(stderr);
    }
    pf::end_program(1);
}

void put(std::uint8_t ch) {
    Console &c = con();
    if (line_mode()) {
        if (ch == 7) ++c.bells;
        each_output([ch](auto &output, std::string &out) { put_on_line(output, ch, out); });
        return;
    }
    switch (put_character(c.screen, ch)) {
    case Put::done:
        break;
    case Put::bell:
        ++c.bells;
        each_output([](auto &output, std::string &out) { ring_bell(output, out); });
        break;
    case Put::scroll:
        each_output([&c](auto &output, std::string &out) { before_scroll(output, c.screen, out); });
        scroll_up(c.screen);
        each_output([&c](auto &output, std::string &) { after_scroll(output, c.screen); });
        break;
    }
}

// The --transcript FILE of the run and the first write to it that failed: the rest of the
// transcript goes nowhere, and the end of the program says so once, on standard error after
// the terminal is put back, and ends a run that would end with 0 with 74.
struct TranscriptFile {
    std::string path;
    int failed_errno = 0;
    bool said = false;
};

TranscriptFile &transcript_file() {
    static auto *file = new TranscriptFile;
    return *file;
}

Capture transcript_file_capture(int fd) {
    return [fd](std::string_view bytes) {
        TranscriptFile &file = transcript_file();
        if (file.failed_errno != 0) return;
        file.failed_errno = pf::write_to(fd, bytes);
    };
}

void say_failed_transcript() {
    TranscriptFile &file = transcript_file();
    if (file.failed_errno == 0 || file.said) return;
    file.said = true;
    std::fprintf(stderr, "%s: cannot write the transcript %s: %s\n", pf::program_name(),
                 pf::escape_controls(file.path).c_str(), std::strerror(file.failed_errno));
    std::fflush(stderr);
    pf::fail_at_end(pf::record_write_failed_code);
}

void on_exit() {
    Console &c = con();
    finish_output();
    pf::restore_terminal();
    say_failed_transcript();
    pf::set_report_writer(nullptr);
    c.started = false;
    pf::exit_proc() = c.saved_exit_proc;
}

// The failure report: the runtime error line at the cursor like any other text. The
// plain-words line goes to standard error; when that is the terminal the console writes on, it
// is shown through the console just before, in order, and no later drawing covers it.
void write_report_line(std::string_view description, std::string_view line) {
    if (on_terminal(con().output) && pf::stderr_is_terminal()) {
        start_message_line();
        write_line(description);
    } else {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(description.size()), description.data());
        std::fflush(stderr);
    }
    write(line);
    write_line();
    flush();
}

// A refusal before anything is done, to standard error in lines broken between words: the
// terminal refused may be one that cuts a word at its last column.
[[noreturn]] void refuse(const std::string &message, std::size_t width = 79) {
    const std::string out = broken_between_words(message, width, "\n") + "\n";
    std::fputs(out.c_str(), stderr);
    std::fflush(stderr);
    pf::end_program(1);
}

// The terminal shows text in the charset its locale or TORVA_CHARSET names. One that the
// variable names and the host cannot convert to ends the program before anything is done, so
// that a misspelt name is seen; a locale's that the host does not know (no locale of the C
// library's) gets ASCII, which every terminal shows.
void use_charset_of_terminal() {
    const std::string name = pf::requested_charset_name();
    if (const auto charset = pf::charset_named(name)) {
        pf::use_terminal_charset(*charset);
        return;
    }
    if (pf::charset_named_by_variable()) {
        refuse(std::string(pf::program_name()) + ": TORVA_CHARSET=" + name +
               " names no character set that this system can show text in; set it to one that "
               "\"iconv -l\" lists (ISO-8859-1, KOI8-R, ...) or unset it to follow the locale.");
    }
    pf::use_terminal_charset(*pf::charset_named("ANSI_X3.4-1968"));
}

// A transcript that records the run besides the screen: it has no reader waiting for a
// question, and its line takes back what Backspace erases at the end of what was typed.
Log log_to(Output output, const pf::TranscriptTarget &target, Capture capture = {}) {
    if (auto *pipe = std::get_if<PipeLine>(&output)) pipe->log = true;
    if (!capture)
        capture = [fd = target.fd](std::string_view bytes) { (void)pf::write_to(fd, bytes); };
    return {std::move(output), std::move(capture), target.at_end};
}

void start_program_console(Output on_terminal_output, const Output &transcript) {
    Console &c = con();
    if (c.started) return;
    const bool keys_from_terminal = pf::stdin_is_terminal();
    const bool on_terminal = pf::open_console_terminal();
    // The charset is the terminal's both ways: what is shown and what is typed.
    if (on_terminal || keys_from_terminal) use_charset_of_terminal();
    if (on_terminal) pf::use_terminal_capabilities(pf::capabilities_from_environment());
    std::vector<Log> logs;
    if (on_terminal && !pf::stdout_is_terminal())
        logs.push_back(log_to(transcript, pf::standard_output_target()));
    if (const std::string *file = pf::option_argument(transcript_option.name)) {
        std::string why;
        const auto target = pf::open_transcript_file(*file, why);
        if (!target) {
            std::fprintf(stderr, "%s: %s %s: %s.\n", pf::program_name(),
                         std::string(transcript_option.name).c_str(), file->c_str(), why.c_str());
            std::fflush(stderr);
            pf::end_program(pf::usage_error_code);
        }
        transcript_file().path = *file;
        logs.push_back(log_to(transcript, *target, transcript_file_capture(target->fd)));
    }
    start_console(on_terminal ? std::move(on_terminal_output) : transcript,
                  keys_from_terminal ? terminal_keys() : pipe_keys(), nullptr, std::move(logs));
    c.started = true;
    c.saved_exit_proc = pf::exit_proc();
    pf::exit_proc() = on_exit;
    pf::set_report_writer(write_report_line);
    pf::install_signal_handlers();
    each_output([](auto &output, std::string &out) { begin(output, out); });
    if (keys_from_terminal) pf::enter_raw_input();
    flush();
}

// The next key; nullopt when `wait` is false and none has come, or when the input has ended
// and `end_returns` says that the caller can live with it.
std::optional<std::uint8_t> next_key(bool wait, const char *awaited, bool end_returns = false) {
    Console &c = con();
    while (true) {
        // A resize or a continue after a stop is drawn while the key is awaited: a question
        // that ignores keys would otherwise leave the terminal blank until something is written.
        // The signal cuts the wait short.
        if (std::holds_alternative<TerminalScreen>(c.output)) flush();
        // While the terminal is too small the keys wait with the screen they would change.
        const bool keys_wait = drawing_waits();
        if (!c.keys.empty() && !keys_wait) {
            const auto k = static_cast<std::uint8_t>(c.keys.front());
            c.keys.erase(0, 1);
            return k;
        }
        check_signals();
        show_line_after_continue();
        switch (c.source.poll(wait, c.keys)) {
        case KeyPoll::again:
            if (keys_wait && !wait) return std::nullopt;
            break;
        case KeyPoll::nothing:
            if (!wait) return std::nullopt;
            break;
        case KeyPoll::ended:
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

// Line input from a pipe or file: the bytes up to Enter, Backspace and Delete taking the last
// one back as at the terminal. A last line without its line end counts; an input that has ended
// before it does not.
std::string raw_line(std::size_t max_length) {
    constexpr std::uint8_t delete_key = 127;
    std::string text;
    bool any = false;
    while (true) {
        const auto k = next_key(true, "a line", any);
        if (!k) break;
        any = true;
        if (*k == pf::key_enter) break;
        if (*k == pf::key_backspace || *k == delete_key) {
            if (!text.empty()) text.pop_back();
            continue;
        }
        if (text.size() < max_length) text += static_cast<char>(*k);
    }
    write(text);
    return text;
}

} // namespace

void start_console(Output output, KeySource keys, Capture capture, std::vector<Log> logs) {
    Console &c = con();
    c.screen = Screen{};
    c.output = std::move(output);
    c.source = std::move(keys);
    c.capture = std::move(capture);
    c.logs = std::move(logs);
    c.out.clear();
    c.keys.clear();
    c.bells = 0;
    c.field.reset();
}

const Screen &console_screen() {
    return con().screen;
}

int bells_rung() {
    return con().bells;
}

std::size_t keys_waiting() {
    return con().keys.size();
}

void send_output() {
    send_out();
}

void finish_output() {
    Console &c = con();
    give_field_its_colours();
    each_output([&c](auto &output, std::string &out) { finish(output, c.screen, out); });
    send_out(true);
}

void start_screen_console() {
    if (con().started) return;
    if (pf::open_console_terminal()) {
        const pf::TerminalCapabilities capabilities = pf::capabilities_from_environment();
        if (!capabilities.cursor_addressing) {
            refuse(std::string(pf::program_name()) +
                   " needs a terminal that can place its cursor anywhere on the screen; " +
                   capabilities.why_no_cursor_addressing +
                   ". Start it in a terminal such as xterm, tmux or the Linux console, with TERM "
                   "naming it.");
        }
        const auto size = pf::terminal_size();
        if (size && (size->columns < screen_width || size->rows < screen_height)) {
            refuse(std::string(pf::program_name()) + " needs a terminal of at least " +
                       std::to_string(screen_width) + " columns and " +
                       std::to_string(screen_height) + " rows; this one has " +
                       std::to_string(size->columns) + " columns and " +
                       std::to_string(size->rows) + " rows. Enlarge the window and start it again.",
                   static_cast<std::size_t>(std::clamp(size->columns - 1, 20, 79)));
        }
    }
    start_program_console(TerminalScreen{}, Transcript{});
}

void start_line_console() {
    start_program_console(TerminalLine{}, PipeLine{});
}

void clear_screen() {
    begin_operation();
    Console &c = con();
    if (line_mode()) return;
    each_output([&c](auto &output, std::string &out) { before_clear(output, c.screen, out); });
    clear_window(c.screen);
    flush();
}

void clear_to_end_of_line() {
    begin_operation();
    if (line_mode()) return;
    console::clear_to_end_of_line(con().screen);
    flush();
}

void go_to_xy(int column, int row) {
    begin_operation();
    if (line_mode() || !go_to(con().screen, column, row)) return;
    flush();
}

int where_x() {
    const LineCursor *cursor = line_cursor(con().output);
    return cursor != nullptr ? cursor->column : cursor_column(con().screen);
}

int where_y() {
    const LineCursor *cursor = line_cursor(con().output);
    return cursor != nullptr ? cursor->row : cursor_row(con().screen);
}

void set_window(int x1, int y1, int x2, int y2) {
    Console &c = con();
    end_progress_line();
    if (!console::set_window(c.screen, x1, y1, x2, y2)) return;
    each_output([&c](auto &output, std::string &out) { after_window_set(output, c.screen, out); });
    if (!line_mode()) flush();
}

long scroll_count() {
    return con().screen.scrolls;
}

Attr attr_at(int column, int row) {
    const Screen &screen = con().screen;
    return line_mode() ? screen.attr : console::attr_at(screen, column, row);
}

void blank_cells(int column, int row, int count, Attr attr) {
    begin_operation();
    if (line_mode() || !console::blank_cells(con().screen, column, row, count, attr)) return;
    flush();
}

int window_width() {
    const Window &w = con().screen.window;
    return line_mode() ? screen_width : w.right - w.left + 1;
}

int window_height() {
    const Window &w = con().screen.window;
    return line_mode() ? screen_height : w.bottom - w.top + 1;
}

void text_colour(int colour) {
    Attr &attr = con().screen.attr;
    attr = with_text_colour(attr, colour);
}

void text_background(int colour) {
    Attr &attr = con().screen.attr;
    attr = with_background(attr, colour);
}

Attr text_attr() {
    return con().screen.attr;
}

void set_text_attr(Attr attr) {
    con().screen.attr = attr;
}

void write(std::string_view text) {
    begin_operation();
    for (char ch : text)
        put(static_cast<std::uint8_t>(ch));
    const auto *terminal = std::get_if<TerminalLine>(&con().output);
    if (terminal != nullptr && on_host()) pf::set_line_open(terminal->cursor.column > 1);
    flush();
}

bool show_progress_line(std::string_view text) {
    Console &c = con();
    // A line redrawn in place needs a terminal that moves its cursor as the ANSI ones do; a
    // dumb one would show the sequences as text.
    if (!on_terminal(c.output) || !pf::terminal_capabilities().cursor_addressing) return false;
    show_line_after_continue();
    std::visit([&](auto &output) { show_progress(output, c.screen, text, c.out); }, c.output);
    flush();
    return true;
}

void erase_progress_line() {
    end_progress_line();
    flush();
}

void mark_field_under_edit(const FieldUnderEdit &field) {
    con().field = field;
    con().field_scrolls = con().screen.scrolls;
}

void unmark_field_under_edit() {
    con().field.reset();
}

void write_line(std::string_view text) {
    write(text);
    write("\r\n");
}

bool key_pressed() {
    begin_operation();
    flush_for_input();
    Console &c = con();
    if (!c.keys.empty() && !drawing_waits()) return true;
    const auto k = next_key(false, "a key");
    if (!k) return false;
    c.keys.insert(c.keys.begin(), static_cast<char>(*k));
    return true;
}

std::uint8_t read_key() {
    begin_operation();
    flush_for_input();
    return *next_key(true, "a key");
}

std::string read_line(std::size_t max_length) {
    begin_operation();
    flush_for_input();
    std::string text = con().source.raw_lines ? raw_line(max_length) : edit_line(max_length);
    write_line();
    return text;
}

} // namespace torva::console
