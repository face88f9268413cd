// How far a long step has come, for the operator at a terminal: a step that has gone on for
// half a second shows one line, redrawn in place at most ten times a second, with what it works
// on, how much of how much is done, the percentage and, once it can be told, the time left:
//
//     USER.LST  412,000 of 1,200,000 records  34%  about 3 s left
//
// The step reports from its own loop, block by block; the line goes when the step ends, or
// when anything else is written, and leaves the screen as it was. On an output that is not a
// terminal (a transcript, a pipe) nothing is shown.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace torva::console {

using ProgressClock = std::chrono::steady_clock;

// How long a step goes on before its line is shown, and the least time between two drawings.
inline constexpr std::chrono::milliseconds progress_delay{500};
inline constexpr std::chrono::milliseconds progress_interval{100};

struct Progress {
    std::string what;  // the file or directory worked on, code page 437
    std::string units; // what is counted: "records", "bytes", "copies in place"
    std::uint64_t total = 0;
    ProgressClock::time_point started{};
    ProgressClock::time_point drawn{}; // when the line was last drawn
    bool shown = false;
};

Progress start_progress(std::string_view what, std::string_view units, std::uint64_t total,
                        ProgressClock::time_point now = ProgressClock::now());

// `done` of the total are done. Each call is one block of the step, which the test build can
// slow down (platform/fault_points.h).
void report_progress(Progress &progress, std::uint64_t done);
void report_progress(Progress &progress, std::uint64_t done, ProgressClock::time_point now);

// The step is over: its line, if shown, is erased.
void end_progress(Progress &progress);

// The line for `done` of the total after `elapsed`: what, the counts with thousands
// separators, the percentage (rounded down, so that 100% means all), and the time left once
// part of the work is done and part is left.
std::string progress_text(const Progress &progress, std::uint64_t done,
                          std::chrono::milliseconds elapsed);

} // namespace torva::console
