// ESCDELAY in a real terminal: a lone Escape counts only once the wait it sets has passed, so a
// terminal that sends its sequences slowly can be given longer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "setup_test_support.h"
#include "support/tmux_pane.h"

namespace torva::testing {
namespace {

TEST(EscapeDelay, ALoneEscapeCountsAfterTheWaitEscdelaySets) {
    if (!TmuxPane::available()) GTEST_SKIP() << "no tmux";
    TempDrive drive;
    TmuxPane pane("cd '" + drive.home().string() + "' && ESCDELAY=1500 TORVA_DRIVE_C='" +
                  drive.root().string() + "' '" TORVA_TVSETUP "'; sleep 30");
    pane.wait_for("Choice:");
    pane.keys("1");
    pane.wait_for("GFILES pathname: C:\\BBS\\GFILES\\");
    // Escape undoes the typed X and ends the field: the next prompt comes once it counts.
    pane.keys("X");
    pane.wait_for("GFILES pathname: X");
    const auto sent = std::chrono::steady_clock::now();
    pane.keys("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(row_with(pane.screen(), "MSGS pathname:"), nullptr) << pane.text();
    pane.wait_for("MSGS pathname:");
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(1500));
    EXPECT_NE(row_with(pane.screen(), "GFILES pathname: C:\\BBS\\GFILES\\"), nullptr)
        << pane.text();
}

} // namespace
} // namespace torva::testing
