/*
 * Builds prompts, bullets and bars from the console's basic calls for colour, text and keys.
 * confirm_prompt ends in ask_yes_no, and say_bullet passes its text through write_coloured, which
 * splits it into runs between colour changes. Colours are set just before the text they apply to
 * and stay set afterwards, so the order of the calls matters.
 */
#include "console/prompts.h"

#include "console/console.h"
#include "platform/keys.h"

namespace torva::console {
namespace {

constexpr int red = 4;
constexpr int blue = 1;
constexpr int black = 0;
constexpr int light_blue = 9;
constexpr int light_cyan = 11;
constexpr int white = 15;
constexpr char horizontal_line = '\xC4';
constexpr char square_bullet = '\xFE';
constexpr char background_marker = 2;
constexpr char colour_marker = 3;

} // namespace

bool ask_yes_no() {
    std::uint8_t k = 0;
    while (true) {
        k = read_key();
        if (k == platform::key_extended) {
            // The scan code that follows is no answer, whatever letter it may equal.
            read_key();
            continue;
        }
        // Only a to z are folded, so one comparison serves both cases and other bytes stay as they
        // are.
        if (k >= 'a' && k <= 'z') k = static_cast<std::uint8_t>(k - 'a' + 'A');
        if (k == 'Y' || k == 'N' || k == platform::key_enter) break;
    }
    // Enter ends the loop too and counts as No.
    const bool yes = k == 'Y';
    write(yes ? "Yes" : "No ");
    return yes;
}

bool confirm_prompt(std::string_view question) {
    text_colour(red);
    write(question);
    text_colour(light_cyan);
    return ask_yes_no();
}

void say_prompt(std::string_view text) {
    text_colour(light_blue);
    write(text);
}

void say_bullet(std::string_view text) {
    text_colour(light_blue);
    // The braces make a string of these two characters; parentheses would take the first as a
    // repeat count.
    write(std::string{square_bullet, ' '});
    text_colour(light_cyan);
    write_coloured(text);
    write_line();
}

void section_bar(std::string_view name) {
    write_line();
    text_colour(light_blue);
    write(std::string(2, horizontal_line) + "[");
    text_background(blue);
    text_colour(white);
    write(" ");
    write(name);
    write(" ");
    text_background(black);
    text_colour(light_blue);
    write("]");
    // To the window's last column but one: in a narrower window than 80 columns the cursor
    // never reads 80, and the bar must still end.
    const int last = window_width();
    // Stops once the cursor stands on the last column, before a character there would wrap to the
    // next row. With the name "Files" in 80 columns, the bracket ends at column 11 and the line
    // fills 12 to 79.
    do {
        write(std::string_view(&horizontal_line, 1));
    } while (where_x() != last);
    write_line();
}

void write_coloured(std::string_view text) {
    char pending = 0;
    std::size_t run_start = 0;
    // Writes the plain text from run_start up to `end`; an empty run, as between two colour
    // changes in a row, writes nothing.
    auto write_run = [&](std::size_t end) {
        if (end > run_start) write(text.substr(run_start, end - run_start));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The byte after a marker is taken as a value whatever it is, so colours 2 and 3 are not
        // mistaken for markers. Bytes 3, 15 and then "Hi" write "Hi" in colour 15.
        if (pending != 0) {
            if (pending == background_marker)
                text_background(static_cast<unsigned char>(c));
            else
                text_colour(static_cast<unsigned char>(c));
            pending = 0;
            run_start = i + 1;
        } else if (c == background_marker || c == colour_marker) {
            write_run(i);
            pending = c;
        }
    }
    // A marker at the very end has no value: it is dropped, and the text before it has already
    // been written.
    if (pending == 0) write_run(text.size());
}

} // namespace torva::console
