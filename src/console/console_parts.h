// The console put together from its parts: the screen model, one output, one key source, the
// place where the output's bytes go, and the transcripts it keeps besides. The programs start it
// with start_screen_console or start_line_console; a test starts it with parts of its own and looks
// at the screen model.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_sources.h"
#include "console/outputs.h"
#include "console/screen.h"

namespace torva::console {

using Capture = std::function<void(std::string_view bytes)>;

// A transcript the console feeds besides its output, with the same text: each of its bytes goes
// to `capture` as it comes or, `at_end`, all of them when the output is finished.
struct Log {
    Output output;
    Capture capture;
    bool at_end = false;
    std::string unsent = {};
};

// Starts afresh: a blank screen in light grey on black, the window the whole screen, the
// cursor at the top left. What the output sends goes to `capture` instead of standard output;
// a console started so leaves the terminal, the signals and the exit procedures alone.
void start_console(Output output, KeySource keys, Capture capture, std::vector<Log> logs = {});

const Screen &console_screen();
// Times the bell rang since the start.
int bells_rung();
// Keys that came from the source and were not read yet.
std::size_t keys_waiting();
// Sends what the output and the logs that go as they come have produced so far.
void send_output();
// Finishes the output and the logs as the end of the program leaves them, and sends them.
void finish_output();

} // namespace torva::console
