// A small program on the console toolkit for the tests that run it in a real terminal or with
// pipes: a banner, a section bar, a bullet line, a field edit and a yes/no question. With
// TORVA_DEMO=line it is a line console asking for one typed line instead; with TORVA_DEMO=long
// it edits a default longer than its field twice; with TORVA_DEMO=progress it is a line console
// on a step of 3 s that shows its progress line.
#include <chrono>
#include <cstdlib>
#include <thread>
#include <string>

#include "console/console.h"
#include "console/field_editor.h"
#include "console/progress.h"
#include "console/prompts.h"
#include "console/serial_port.h"
#include "platform/exit_chain.h"

using namespace torva::console;

int main() {
    install_serial_exit_hook();
    const char *mode = std::getenv("TORVA_DEMO");
    if (mode != nullptr && std::string(mode) == "line") {
        start_line_console();
        write_line("TORVA Demo");
        write("Continue(Y/N)? ");
        std::uint8_t k = 0;
        do {
            k = read_key();
            if (k >= 'a' && k <= 'z') k = static_cast<std::uint8_t>(k - 'a' + 'A');
        } while (k != 'Y' && k != 'N');
        write_line(std::string(1, static_cast<char>(k)));
        if (k == 'N') torva::platform::end_program(0);
        write_line("Enter Node# You Wish To Use");
        const std::string node = read_line(255);
        write_line("Node: [" + node + "]");
        return 0;
    }
    if (mode != nullptr && std::string(mode) == "progress") {
        start_line_console();
        write("Converting USER.LST ");
        Progress progress = start_progress("USER.LST", "records", 60);
        for (std::uint64_t done = 1; done <= 60; ++done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            report_progress(progress, done);
        }
        end_progress(progress);
        write_line("done");
        return 0;
    }
    if (mode != nullptr && std::string(mode) == "long") {
        // A default longer than its field, cut or kept whole by the edit.
        start_screen_console();
        edit_options.edit_normal_fg = 11;
        edit_options.edit_active_fg = 15;
        edit_options.edit_active_bg = 1;
        clear_screen();
        for (int row = 1; row <= 2; ++row) {
            write("MENUS pathname: ");
            std::string path = "C:\\A\\VERY\\DEEP\\HOME\\OF\\THE\\BBS\\MENUS\\";
            edit_field(path, 20);
            write_line();
        }
        write_line("Done");
        read_key();
        return 0;
    }
    start_screen_console();
    edit_options.edit_normal_fg = 11;
    edit_options.edit_normal_bg = 0;
    edit_options.edit_active_fg = 15;
    edit_options.edit_active_bg = 1;
    clear_screen();
    text_background(1);
    text_colour(15);
    go_to_xy(1, 1);
    clear_to_end_of_line();
    go_to_xy(10, 1);
    write("Torva Console Demo");
    text_background(0);
    text_colour(7);
    set_window(1, 3, 80, 25);
    section_bar("Creating Torva data files");
    say_bullet("\x08 \x08Moved A.DAT \x03\x09\x10 \x03\x0bGFILES");
    write_line();
    say_prompt("GFILES pathname: ");
    std::string path = "C:\\BBS\\GFILES";
    edit_field(path, 40);
    write_line();
    say_prompt("MSGS pathname: ");
    std::string msgs = "C:\\BBS\\MSGS";
    edit_field(msgs, 40);
    write_line();
    text_colour(7);
    write_line("Result: [" + path + "] [" + msgs + "]");
    const bool yes = confirm_prompt("Proceed? ");
    write_line();
    return yes ? 0 : 1;
}
