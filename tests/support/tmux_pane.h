// A program in a real terminal emulator: an 80x25 tmux pane on a socket of its own, keys sent
// as a terminal sends them, and the screen read back cell by cell with its PC colours.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace torva::testing {

// A cell as the terminal shows it: one character as UTF-8 and its PC colours.
struct PaneCell {
    std::string glyph = " ";
    int fg = 7;
    int bg = 0;
    bool blink = false;
    bool reverse = false;
};
using PaneRow = std::vector<PaneCell>;

inline std::size_t utf8_length(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// PC colour numbers of the eight ANSI colours.
inline int pc_colour(int ansi, bool bright) {
    constexpr std::array<int, 8> pc_of_ansi = {0, 4, 2, 6, 1, 5, 3, 7};
    return pc_of_ansi[static_cast<std::size_t>(ansi & 7)] + (bright ? 8 : 0);
}

// Turns `capture-pane -e -p` output (text with SGR sequences; the pen carries over line ends)
// into rows of cells.
inline std::vector<PaneRow> parse_pane(const std::string &text) {
    std::vector<PaneRow> rows(1);
    PaneCell pen;
    bool bold = false;
    int ansi_fg = -1;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            rows.emplace_back();
            ++i;
            continue;
        }
        if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < text.size() &&
                   ((text[end] >= '0' && text[end] <= '9') || text[end] == ';'))
                ++end;
            if (end < text.size() && text[end] == 'm') {
                std::vector<int> params;
                std::string number;
                for (std::size_t k = i + 2; k <= end; ++k) {
                    if (k == end || text[k] == ';') {
                        params.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
                        number.clear();
                    } else {
                        number += text[k];
                    }
                }
                for (std::size_t p = 0; p < params.size(); ++p) {
                    const int v = params[p];
                    if (v == 0) {
                        pen = PaneCell{};
                        bold = false;
                        ansi_fg = -1;
                    } else if (v == 1) {
                        bold = true;
                    } else if (v == 22) {
                        bold = false;
                    } else if (v == 5) {
                        pen.blink = true;
                    } else if (v == 25) {
                        pen.blink = false;
                    } else if (v == 7) {
                        pen.reverse = true;
                    } else if (v == 27) {
                        pen.reverse = false;
                    } else if (v >= 30 && v <= 37) {
                        ansi_fg = v - 30;
                    } else if (v >= 90 && v <= 97) {
                        ansi_fg = v - 90 + 8;
                    } else if (v == 39) {
                        ansi_fg = -1;
                    } else if (v >= 40 && v <= 47) {
                        pen.bg = pc_colour(v - 40, false);
                    } else if (v >= 100 && v <= 107) {
                        pen.bg = pc_colour(v - 100, true);
                    } else if (v == 49) {
                        pen.bg = 0;
                    } else if ((v == 38 || v == 48) && p + 2 < params.size() &&
                               params[p + 1] == 5) {
                        const int n = params[p + 2];
                        if (v == 38)
                            ansi_fg = n;
                        else
                            pen.bg = pc_colour(n, n >= 8);
                        p += 2;
                    }
                }
                if (ansi_fg < 0)
                    pen.fg = bold ? 15 : 7;
                else if (ansi_fg >= 8)
                    pen.fg = pc_colour(ansi_fg, true);
                else
                    pen.fg = pc_colour(ansi_fg, bold);
            }
            i = end + 1;
            continue;
        }
        const std::size_t length = utf8_length(c);
        PaneCell cell = pen;
        cell.glyph = text.substr(i, length);
        rows.back().push_back(cell);
        i += length;
    }
    return rows;
}

// The row's text without trailing blanks (the terminal keeps blanks drawn in a colour).
inline std::string row_text(const PaneRow &row) {
    std::string text;
    for (const auto &cell : row)
        text += cell.glyph;
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The column (from 1) where `text` starts in the row, 0 when it is not there.
inline int column_of(const PaneRow &row, const std::string &text) {
    const std::string whole = row_text(row);
    const auto at = whole.find(text);
    if (at == std::string::npos) return 0;
    int column = 1;
    for (std::size_t i = 0; i < at; i += utf8_length(static_cast<unsigned char>(whole[i])))
        ++column;
    return column;
}

inline const PaneRow *row_with(const std::vector<PaneRow> &rows, const std::string &text) {
    for (const auto &row : rows)
        if (row_text(row).find(text) != std::string::npos) return &row;
    return nullptr;
}

// What a file holds once it ends with `ending` (a shell in the pane writing an exit status, a
// program finishing its transcript); bounded.
inline std::string file_once_it_ends_with(const std::filesystem::path &file,
                                          const std::string &ending) {
    std::string text;
    for (int i = 0; i < 200 && !text.ends_with(ending); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

class TmuxPane {
public:
    static bool available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

    // Starts `shell_command` in a detached 80x25 pane without a status line.
    explicit TmuxPane(const std::string &shell_command) {
        char pattern[] = "/tmp/torva-tmux-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        std::ofstream(dir_ / "tmux.conf") << "set -g status off\n";
        static int serial = 0;
        tmux_ = "tmux -L torva-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) +
                " -f " + (dir_ / "tmux.conf").string() + " ";
        std::string quoted;
        for (char c : shell_command)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        // A UTF-8 terminal, as tmux is, whatever the locale the tests run under: the programs
        // follow the locale's charset.
        run("new-session -d -x 80 -y 25 -e LC_ALL=C.UTF-8 '" + quoted + "'");
    }
    ~TmuxPane() {
        // A program still running in a pane (a test that failed, or one that leaves it waiting)
        // is killed outright first: ended by the hang-up of kill-server instead, a sanitizer
        // build's leak check at exit was seen to spin for ever with its terminal gone.
        const std::string pids = run("list-panes -a -F '#{pane_pid}'");
        std::size_t at = 0;
        while (at < pids.size()) {
            const std::size_t end = pids.find('\n', at);
            const std::string pid = pids.substr(at, end - at);
            at = end == std::string::npos ? pids.size() : end + 1;
            if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
            ::kill(-static_cast<pid_t>(std::stol(pid)), SIGKILL);
            ::kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
        }
        run("kill-server");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TmuxPane(const TmuxPane &) = delete;
    TmuxPane &operator=(const TmuxPane &) = delete;

    // Key names as tmux knows them: "End", "C-Left", "Escape", or plain characters.
    void keys(const std::string &names) { run("send-keys " + names); }
    std::string text() { return run("capture-pane -p"); }
    std::vector<PaneRow> screen() { return parse_pane(run("capture-pane -e -p")); }
    // The pane as the window is resized to; the program gets its SIGWINCH.
    void resize(int columns, int rows) {
        run("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    }
    // The cursor's column and row, from 1.
    std::pair<int, int> cursor() {
        const std::string place = run("display-message -p '#{cursor_x} #{cursor_y}'");
        int x = -1, y = -1;
        std::sscanf(place.c_str(), "%d %d", &x, &y);
        return {x + 1, y + 1};
    }

    // The screen once some row shows `text` (row 0), or row `row` (from 1) does; bounded.
    std::vector<PaneRow> wait_for(const std::string &text, int row = 0) {
        std::vector<PaneRow> rows;
        for (int i = 0; i < 200; ++i) {
            rows = screen();
            if (row > 0 ? static_cast<int>(rows.size()) >= row &&
                              row_text(rows[static_cast<std::size_t>(row - 1)]).find(text) !=
                                  std::string::npos
                        : row_with(rows, text) != nullptr)
                return rows;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the pane never showed \"" << text << "\":\n" << this->text();
        return rows;
    }

private:
    std::string run(const std::string &arguments) {
        std::string out;
        FILE *pipe = ::popen((tmux_ + arguments + " 2>/dev/null").c_str(), "r");
        if (pipe == nullptr) return out;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
        return out;
    }

    std::filesystem::path dir_;
    std::string tmux_;
};

} // namespace torva::testing
