// The demo program with pipes and files instead of a terminal: keys are the raw bytes of the
// input, the output is a plain-text transcript, and an input that ends too early ends the
// program with a message and exit code 1.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

using torva::testing::run_program;

const std::string bar = "──[ Creating Torva data files ]" + [] {
    std::string s;
    for (int i = 32; i <= 79; ++i)
        s += "─";
    return s;
}();

TEST(demo_pipes, ScreenConsoleWritesATranscript) {
    // End (0, 79), X, Enter; then Q and Escape in the second field; then y.
    const std::string keys = std::string("\0O", 2) + "X\rQ\x1by";
    const auto result = run_program(TORVA_CONSOLE_DEMO, {}, keys);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "         Torva Console Demo\n"
                          "\n"
                          "\n" +
                              bar +
                              "\n"
                              "■Moved A.DAT ► GFILES\n"
                              "\n"
                              "GFILES pathname: C:\\BBS\\GFILESX\n"
                              "MSGS pathname: C:\\BBS\\MSGS\n"
                              "Result: [C:\\BBS\\GFILESX] [C:\\BBS\\MSGS]\n"
                              "Proceed? Yes\n");
}

TEST(demo_pipes, InputEndingWhileAKeyIsAwaitedEndsWithCodeOne) {
    for (const std::string &keys : {std::string(), std::string("\r\r"), std::string("\r\r\0", 3)}) {
        const auto result = run_program(TORVA_CONSOLE_DEMO, {}, keys);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, "torva_console_demo: the input ended while a key was awaited\n");
        // What was shown up to then is in the transcript.
        EXPECT_NE(result.out.find("GFILES pathname: "), std::string::npos);
    }
}

TEST(demo_pipes, LineConsole) {
    struct Case {
        std::string input;
        int exit_code;
        std::string out;
        std::string err;
    };
    const std::string head = "TORVA Demo\nContinue(Y/N)? ";
    const std::string node = "Y\nEnter Node# You Wish To Use\n";
    const Case cases[] = {
        {"xy7\r", 0, head + node + "7\nNode: [7]\n", ""},
        {"y12\r\n", 0, head + node + "12\nNode: [12]\n", ""},
        {"y\n", 0, head + node + "\nNode: []\n", ""},
        {"Y 1 ", 0, head + node + " 1 \nNode: [ 1 ]\n", ""}, // as typed, a last line without CR

        {"qn", 0, head + "N\n", ""},
        {"y", 1, head + node, "torva_console_demo: the input ended while a line was awaited\n"},
        {"", 1, head + "\n", "torva_console_demo: the input ended while a key was awaited\n"},
    };
    for (const Case &c : cases) {
        const auto result = run_program(TORVA_CONSOLE_DEMO, {}, c.input, {"TORVA_DEMO=line"});
        EXPECT_EQ(result.exit_code, c.exit_code) << c.input;
        EXPECT_EQ(result.out, c.out) << c.input;
        EXPECT_EQ(result.err, c.err) << c.input;
    }
}

} // namespace
