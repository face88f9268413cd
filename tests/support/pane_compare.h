// Two terminal screens compared cell by cell, character and colours, and a program run in a
// tmux pane that writes down how it ended.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_drive.h"
#include "support/tmux_pane.h"

namespace torva::testing {

inline ::testing::AssertionResult same_screen(const std::vector<PaneRow> &a,
                                              const std::vector<PaneRow> &b) {
    const std::size_t rows = std::max(a.size(), b.size());
    for (std::size_t r = 0; r < rows; ++r) {
        const PaneRow none;
        const PaneRow &x = r < a.size() ? a[r] : none;
        const PaneRow &y = r < b.size() ? b[r] : none;
        for (std::size_t c = 0; c < std::max(x.size(), y.size()); ++c) {
            const PaneCell blank;
            const PaneCell &p = c < x.size() ? x[c] : blank;
            const PaneCell &q = c < y.size() ? y[c] : blank;
            if (p.glyph != q.glyph || p.fg != q.fg || p.bg != q.bg || p.blink != q.blink)
                return ::testing::AssertionFailure()
                       << "row " << r + 1 << " column " << c + 1 << ": \"" << p.glyph << "\" "
                       << p.fg << "/" << p.bg << " against \"" << q.glyph << "\" " << q.fg << "/"
                       << q.bg << "\n"
                       << row_text(x) << "\n"
                       << row_text(y);
        }
    }
    return ::testing::AssertionSuccess();
}

// `program` started in the drive's home in an 80x25 pane, with `environment` ("NAME=value "
// words) before it and `arguments` (shell words) after it; the pane stays open after it ends.
class ProgramPane {
public:
    ProgramPane(const TempDrive &drive, const std::string &program,
                const std::string &environment = {}, const std::string &arguments = {})
        : status_file_(drive.root() / "status"),
          pane_(std::make_unique<TmuxPane>("cd '" + drive.home().string() + "' && TORVA_DRIVE_C='" +
                                           drive.root().string() + "' " + environment + " '" +
                                           program + "' " + arguments + "; echo $? > '" +
                                           status_file_.string() + "'; sleep 30")) {}

    TmuxPane &pane() { return *pane_; }

    // The exit code as the shell wrote it down ("0\n"); empty if the program did not end
    // within 25 seconds (a sanitizer build at the end of a loaded suite once took more than 10
    // to end after Ctrl+C).
    std::string wait_for_end() {
        std::string status;
        for (int i = 0; i < 1000 && status.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            status = TempDrive::read(status_file_);
        }
        return status;
    }

private:
    std::filesystem::path status_file_;
    std::unique_ptr<TmuxPane> pane_;
};

} // namespace torva::testing
