/*
 * Times and words the progress line of a long step. start_progress notes the start,
 * report_progress is called again and again and draws through show_progress_line when enough time
 * has passed, and end_progress erases what was drawn. The Progress object carries the times
 * between calls, so one object serves one step from start to end.
 */
#include "console/progress.h"

#include <algorithm>
#include <cstddef>

#include "console/console.h"
#include "platform/fault_points.h"

namespace torva::console {
namespace {

using std::chrono::milliseconds;

// 1,200,000
std::string with_separators(std::uint64_t n) {
    std::string digits = std::to_string(n);
    // Commas go in from the right, so the places still to come do not shift: 1200000 becomes
    // 1200,000 and then 1,200,000. The index is signed because it must be able to fall below zero
    // to end the loop.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return digits;
}

// Whole seconds, rounded up; minutes from two of them on.
std::string time_left(milliseconds left) {
    const auto seconds = (left.count() + 999) / 1000;
    if (seconds < 120)
        return "about " + std::to_string(std::max<long long>(seconds, 1)) + " s left";
    // Minutes round up as well: 120 s gives 2 min, 121 s gives 3.
    return "about " + std::to_string((seconds + 59) / 60) + " min left";
}

} // namespace

Progress start_progress(std::string_view what, std::string_view units, std::uint64_t total,
                        ProgressClock::time_point now) {
    Progress progress;
    progress.what = what;
    progress.units = units;
    progress.total = total;
    progress.started = now;
    return progress;
}

std::string progress_text(const Progress &progress, std::uint64_t done, milliseconds elapsed) {
    const std::uint64_t total = progress.total;
    // Keeps the percentage at 100 at most and `total - done` below from wrapping round.
    if (done > total) done = total;
    const auto percent =
        total == 0 ? 100 : static_cast<unsigned>(static_cast<long double>(done) * 100 / total);
    std::string text = progress.what + "  " + with_separators(done) + " of " +
                       with_separators(total) + " " + progress.units + "  " +
                       std::to_string(percent) + "%";
    if (done > 0 && done < total && elapsed.count() > 0) {
        // Assumes the rest goes at the average pace so far: 412,000 of 1,200,000 after 1500 ms
        // leaves 1500 * 788,000 / 412,000, some 2868 ms, shown as 3 s.
        const auto left = static_cast<long double>(elapsed.count()) *
                          static_cast<long double>(total - done) / static_cast<long double>(done);
        text += "  " + time_left(milliseconds(static_cast<long long>(left)));
    }
    return text;
}

void report_progress(Progress &progress, std::uint64_t done) {
    platform::slow_block();
    report_progress(progress, done, ProgressClock::now());
}

void report_progress(Progress &progress, std::uint64_t done, ProgressClock::time_point now) {
    if (now - progress.started < progress_delay) return;
    // A default `drawn` means no drawing was tried yet, so the first one waits only for
    // progress_delay.
    if (progress.drawn != ProgressClock::time_point{} && now - progress.drawn < progress_interval)
        return;
    progress.drawn = now;
    const auto elapsed = std::chrono::duration_cast<milliseconds>(now - progress.started);
    // `shown` is set only when the line was really drawn, so that end_progress does not erase a
    // line that never appeared.
    if (show_progress_line(progress_text(progress, done, elapsed))) progress.shown = true;
}

void end_progress(Progress &progress) {
    if (progress.shown) erase_progress_line();
    progress.shown = false;
}

} // namespace torva::console
