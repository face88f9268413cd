// Small helpers for the console tests: extended keys as the keyboard gives them, and checks of
// screen cells by character and colour.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "platform/keys.h"
#include "support/test_console.h"

namespace torva::console::testing {

// An extended key: 0, then the scan code.
inline std::string ext(std::uint8_t scan) {
    return std::string{'\0', static_cast<char>(scan)};
}

inline const std::string left = ext(platform::scan_left);
inline const std::string right = ext(platform::scan_right);
inline const std::string up = ext(platform::scan_up);
inline const std::string down = ext(platform::scan_down);
inline const std::string home = ext(platform::scan_home);
inline const std::string end = ext(platform::scan_end);
inline const std::string ins = ext(platform::scan_insert);
inline const std::string del = ext(platform::scan_delete);
inline const std::string ctrl_left = ext(platform::scan_ctrl_left);
inline const std::string ctrl_right = ext(platform::scan_ctrl_right);
inline const std::string ctrl_end = ext(platform::scan_ctrl_end);
inline const std::string f1 = ext(platform::scan_f1);

// Cells column.. of `row` hold `text`, each in colour `attr`.
inline ::testing::AssertionResult cells_are(int column, int row, std::string_view text,
                                            std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int c = column + static_cast<int>(i);
        const Cell cell = screen_cell(c, row);
        if (cell.character != static_cast<std::uint8_t>(text[i]) || cell.attr.byte != attr)
            return ::testing::AssertionFailure()
                   << "cell " << c << "," << row << " holds " << int(cell.character) << " in "
                   << int(cell.attr.byte) << ", expected "
                   << int(static_cast<std::uint8_t>(text[i])) << " in " << int(attr);
    }
    return ::testing::AssertionSuccess();
}

inline std::string trimmed_row(int row) {
    std::string text = screen_row(row);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace torva::console::testing
