// The whole of TVSETUP once inside a real terminal emulator (an 80x25 tmux pane): the screen as
// the SysOp sees it, cell by cell with its colours.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "setup_test_support.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

struct Cell {
    std::string glyph = " "; // one character, as UTF-8
    int fg = 7;
    int bg = 0;
    bool blink = false;
};
using Row = std::vector<Cell>;

// PC colour numbers of the eight ANSI colours.
constexpr std::array<int, 8> pc_of_ansi = {0, 4, 2, 6, 1, 5, 3, 7};

int pc_colour(int ansi, bool bright) {
    return pc_of_ansi[static_cast<std::size_t>(ansi & 7)] + (bright ? 8 : 0);
}

// Turns `capture-pane -e -p` output into rows of cells.
std::vector<Row> parse_screen(const std::string &text) {
    std::vector<Row> rows(1);
    Cell pen;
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
                   (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == ';'))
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
                        pen = Cell{};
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
                i = end + 1;
                continue;
            }
            i = end + 1;
            continue;
        }
        std::size_t length = 1;
        if (c >= 0xF0)
            length = 4;
        else if (c >= 0xE0)
            length = 3;
        else if (c >= 0xC0)
            length = 2;
        Cell cell = pen;
        cell.glyph = text.substr(i, length);
        rows.back().push_back(cell);
        i += length;
    }
    return rows;
}

std::string row_text(const Row &row) {
    std::string text;
    for (const auto &cell : row)
        text += cell.glyph;
    return text;
}

// The column (from 1) where `text` starts in the row, 0 when it is not there.
int column_of(const Row &row, const std::string &text) {
    const std::string whole = row_text(row);
    const auto at = whole.find(text);
    if (at == std::string::npos) return 0;
    int column = 1;
    for (std::size_t i = 0; i < at;) {
        const unsigned char c = static_cast<unsigned char>(whole[i]);
        i += c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        ++column;
    }
    return column;
}

class TerminalRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
        socket = "torva-setup-" + std::to_string(::getpid());
    }
    void TearDown() override {
        if (!socket.empty()) tmux("kill-server");
    }
    int tmux(const std::string &arguments, std::string *out = nullptr) {
        const std::string command = "tmux -L " + socket + " " + arguments + " 2>/dev/null";
        FILE *pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return -1;
        std::string text;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        if (out != nullptr) *out = text;
        return ::pclose(pipe);
    }
    std::string capture() {
        std::string out;
        tmux("capture-pane -e -p -t setup", &out);
        return out;
    }
    // The screen once it shows `text` (bounded: a few seconds at most).
    std::vector<Row> wait_for(const std::string &text) {
        std::string screen;
        for (int i = 0; i < 200; ++i) {
            screen = capture();
            const auto rows = parse_screen(screen);
            for (const auto &row : rows)
                if (row_text(row).find(text) != std::string::npos) return rows;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the screen never showed " << text << ":\n" << screen;
        return parse_screen(screen);
    }
    static const Row *row_with(const std::vector<Row> &rows, const std::string &text) {
        for (const auto &row : rows)
            if (row_text(row).find(text) != std::string::npos) return &row;
        return nullptr;
    }

    TempDrive drive;
    std::string socket;
};

TEST_F(TerminalRun, WholeInitializationOnAnEightyByTwentyFiveScreen) {
    TempDrive::write(drive.home() / "STUFF.DAT", "an older installation");
    // The shell keeps the pane open after TVSETUP and writes down how it ended.
    const fs::path status_file = drive.root() / "status";
    const std::string command = "cd '" + drive.home().string() + "' && TORVA_DRIVE_C='" +
                                drive.root().string() + "' '" TORVA_TVSETUP "'; echo $? > '" +
                                status_file.string() + "'; sleep 30";
    ASSERT_EQ(tmux("new-session -d -s setup -x 80 -y 25 \"" + command + "\""), 0);

    auto rows = wait_for("Choice:");
    ASSERT_GE(rows.size(), 2u);
    // Two banner rows, blue across the whole width, the title in white from column 10.
    EXPECT_EQ(column_of(rows[0], "Torva v1.2zJ Initialization Utility"), 10);
    for (std::size_t r = 0; r < 2; ++r) {
        ASSERT_GE(rows[r].size(), 10u);
        EXPECT_EQ(rows[r][0].bg, 1) << "banner row " << r + 1;
        EXPECT_EQ(rows[r][9].fg, 15) << "banner row " << r + 1;
    }
    const Row *menu = row_with(rows, "[1] Initialize BBS");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ((*menu)[0].fg, 7);

    tmux("send-keys -t setup 1");
    rows = wait_for("Proceed?");
    const Row *warning = row_with(rows, "WARNING!!");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ((*warning)[0].fg, 12);
    EXPECT_TRUE((*warning)[0].blink);
    const int quote = column_of(*warning, "\"STUFF.DAT\"");
    ASSERT_GT(quote, 0);
    EXPECT_EQ((*warning)[static_cast<std::size_t>(quote - 1)].fg, 14);
    EXPECT_FALSE((*warning)[static_cast<std::size_t>(quote - 1)].blink);
    const Row *proceed = row_with(rows, "Proceed?");
    EXPECT_EQ((*proceed)[0].fg, 4);

    tmux("send-keys -t setup y");
    rows = wait_for("GFILES pathname: C:\\BBS\\GFILES\\");
    const Row *prompt = row_with(rows, "GFILES pathname:");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ((*prompt)[0].fg, 9);
    const int field = column_of(*prompt, "C:\\BBS\\GFILES\\");
    ASSERT_EQ(field, 18) << row_text(*prompt);
    EXPECT_EQ((*prompt)[17].fg, 15); // white on blue while editing
    EXPECT_EQ((*prompt)[17].bg, 1);

    // End puts the cursor after the default; Backspace takes "GFILES\" back off it.
    tmux("send-keys -t setup End BSpace BSpace BSpace BSpace BSpace BSpace BSpace D A T A");
    rows = wait_for("C:\\BBS\\DATA");
    tmux("send-keys -t setup Enter");
    rows = wait_for("MSGS pathname:");
    const Row *accepted = row_with(rows, "GFILES pathname:");
    if (accepted != nullptr) {
        EXPECT_EQ((*accepted)[17].fg, 11); // light cyan on black once done
        EXPECT_EQ((*accepted)[17].bg, 0);
    }
    for (const char *next :
         {"MENUS pathname:", "TFILES pathname:", "AFILES pathname:", "TRAP pathname:",
          "TEMP pathname:", "SWAP pathname:", "Stuff pathname:"}) {
        tmux("send-keys -t setup Enter");
        wait_for(next);
    }
    tmux("send-keys -t setup Enter");

    std::string status;
    for (int i = 0; i < 200 && status.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        status = TempDrive::read(status_file);
    }
    EXPECT_EQ(status, "0\n");
    rows = wait_for("Thanks for trying Torva!");

    const Row *bar = row_with(rows, "[ Moving menu files into MENUS directory ]");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ((*bar)[0].fg, 9);
    EXPECT_EQ((*bar)[3].bg, 1); // the blank before the name
    EXPECT_EQ((*bar)[4].fg, 15);
    EXPECT_EQ(row_text(*bar).rfind("]"), row_text(*bar).find("]"));
    const Row *closing = row_with(rows, "Thanks for trying Torva!");
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ((*closing)[0].fg, 9);  // the bullet
    EXPECT_EQ((*closing)[2].fg, 11); // the text

    EXPECT_EQ(fs::file_size(drive.home() / "DATA" / "USER.LST"), 2 * 893u);
}

} // namespace
} // namespace torva::testing
