// The demo program in a real terminal emulator: an 80x25 tmux pane, keys sent as a terminal
// sends them, the screen read back with its colours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string run(const std::string &command) {
    std::string out;
    FILE *p = ::popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    ::pclose(p);
    return out;
}

// A cell as the terminal shows it: the glyph and the SGR colour codes it is drawn with.
struct TermCell {
    std::string glyph;
    int fg = 39;
    int bg = 49;
};

// capture-pane -e output: text with SGR sequences; the pen carries over line ends.
std::vector<std::vector<TermCell>> parse_capture(const std::string &text) {
    std::vector<std::vector<TermCell>> rows(1);
    int fg = 39, bg = 49;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
            const std::size_t end = text.find_first_of("ABCDEFGHJKSTfmhlr", i + 2);
            if (end == std::string::npos) break;
            if (text[end] == 'm') {
                std::string params = text.substr(i + 2, end - i - 2);
                if (params.empty()) params = "0";
                std::size_t at = 0;
                while (at <= params.size()) {
                    const std::size_t semi = params.find(';', at);
                    const int v = std::atoi(params.substr(at, semi - at).c_str());
                    if (v == 0)
                        fg = 39, bg = 49;
                    else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97) || v == 39)
                        fg = v;
                    else if ((v >= 40 && v <= 47) || v == 49)
                        bg = v;
                    if (semi == std::string::npos) break;
                    at = semi + 1;
                }
            }
            i = end + 1;
        } else if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else {
            std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            rows.back().push_back({text.substr(i, len), fg, bg});
            i += len;
        }
    }
    return rows;
}

// The row's text without trailing blanks (the terminal keeps blanks drawn in a colour).
std::string row_text(const std::vector<TermCell> &row) {
    std::string s;
    for (const auto &c : row)
        s += c.glyph;
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

class TmuxPane : public ::testing::Test {
protected:
    void SetUp() override {
        if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        char pattern[] = "/tmp/torva-tmux-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        std::ofstream(dir_ / "tmux.conf") << "set -g status off\n";
        socket_ = "torva-console-" + std::to_string(::getpid());
        tmux_ = "tmux -L " + socket_ + " -f " + (dir_ / "tmux.conf").string() + " ";
        run(tmux_ + "new-session -d -x 80 -y 25 'cd " + dir_.string() + " && " +
            TORVA_CONSOLE_DEMO + "; echo EXIT=$?; sleep 60'");
    }
    void TearDown() override {
        if (!tmux_.empty()) run(tmux_ + "kill-server 2>/dev/null");
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    void keys(const std::string &names) { run(tmux_ + "send-keys " + names); }

    // Polls the pane until row `row` (1-based) contains `text`; bounded.
    std::vector<std::vector<TermCell>> wait_for(int row, const std::string &text) {
        std::vector<std::vector<TermCell>> screen;
        for (int i = 0; i < 200; ++i) {
            screen = parse_capture(run(tmux_ + "capture-pane -e -p"));
            if (static_cast<int>(screen.size()) >= row &&
                row_text(screen[row - 1]).find(text) != std::string::npos)
                return screen;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "row " << row << " never showed \"" << text << "\"; the pane:\n"
                      << run(tmux_ + "capture-pane -p");
        return screen;
    }

    // Cells from..to (1-based) of a row are drawn in these colours.
    static ::testing::AssertionResult coloured(const std::vector<std::vector<TermCell>> &screen,
                                               int row, int from, int to, int fg, int bg) {
        if (static_cast<int>(screen.size()) < row) return ::testing::AssertionFailure() << "no row";
        const auto &r = screen[row - 1];
        for (int column = from; column <= to; ++column) {
            if (static_cast<int>(r.size()) < column)
                return ::testing::AssertionFailure() << "row " << row << " ends before " << column;
            const TermCell &c = r[column - 1];
            if (c.fg != fg || c.bg != bg)
                return ::testing::AssertionFailure()
                       << "row " << row << " column " << column << " is " << c.fg << "/" << c.bg;
        }
        return ::testing::AssertionSuccess();
    }

    std::filesystem::path dir_;
    std::string socket_;
    std::string tmux_;
};

TEST_F(TmuxPane, BarBulletAndFieldEditWithTheCursorKeys) {
    auto screen = wait_for(7, "GFILES pathname:");
    std::string bar = "──[ Creating Torva data files ]";
    for (int i = 32; i <= 79; ++i)
        bar += "─";
    EXPECT_EQ(row_text(screen[0]), "         Torva Console Demo");
    EXPECT_TRUE(coloured(screen, 1, 1, 20, 97, 44)); // the banner row, white on blue
    EXPECT_EQ(row_text(screen[3]), bar);
    EXPECT_TRUE(coloured(screen, 4, 1, 3, 94, 40));   // light blue line and "["
    EXPECT_TRUE(coloured(screen, 4, 4, 30, 97, 44));  // the name, white on blue
    EXPECT_TRUE(coloured(screen, 4, 31, 79, 94, 40)); // "]" and the line
    // The bullet text began with 8, 32, 8: it stands right after the bullet.
    EXPECT_EQ(row_text(screen[4]), "■Moved A.DAT ► GFILES");
    EXPECT_TRUE(coloured(screen, 5, 1, 1, 94, 40));
    EXPECT_TRUE(coloured(screen, 5, 2, 13, 96, 40));
    EXPECT_TRUE(coloured(screen, 5, 14, 14, 94, 40));
    EXPECT_TRUE(coloured(screen, 5, 16, 21, 96, 40));
    EXPECT_TRUE(coloured(screen, 7, 1, 17, 94, 40));
    EXPECT_TRUE(coloured(screen, 7, 18, 57, 97, 44)); // the field while editing

    keys("End X");
    wait_for(7, "C:\\BBS\\GFILESX");
    keys("C-Left IC Y");
    wait_for(7, "C:\\BBS\\YGFILESX");
    keys("Home DC Left Right Left");
    screen = wait_for(7, "GFILES pathname: :\\BBS\\YGFILESX");
    EXPECT_TRUE(coloured(screen, 7, 18, 57, 97, 44));
    keys("Enter");
    screen = wait_for(8, "MSGS pathname:");
    EXPECT_EQ(row_text(screen[6]), "GFILES pathname: :\\BBS\\YGFILESX");
    EXPECT_TRUE(coloured(screen, 7, 18, 31, 96, 40)); // back in the normal colours

    keys("Q");
    wait_for(8, "MSGS pathname: Q");
    keys("Escape");
    screen = wait_for(9, "Result: [:\\BBS\\YGFILESX] [C:\\BBS\\MSGS]");
    EXPECT_EQ(row_text(screen[7]), "MSGS pathname: C:\\BBS\\MSGS");
    EXPECT_TRUE(coloured(screen, 10, 1, 9, 31, 40)); // "Proceed? " in red
    keys("y");
    screen = wait_for(10, "Proceed? Yes");
    EXPECT_TRUE(coloured(screen, 10, 10, 12, 96, 40));
    wait_for(11, "EXIT=0");
}

} // namespace
