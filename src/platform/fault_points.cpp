#include "platform/fault_points.h"

#ifdef TORVA_FAULT_POINTS
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#endif

namespace torva::platform {

#ifdef TORVA_FAULT_POINTS
namespace {

struct FaultPlan {
    long at = 0;
    int code = 5;
    bool kill = false;
    const char *tally = nullptr;
    long count = 0;
};

void write_tally();

FaultPlan &plan() {
    static FaultPlan p = [] {
        FaultPlan read;
        if (const char *at = std::getenv("TORVA_FAULT_AT")) read.at = std::atol(at);
        if (const char *code = std::getenv("TORVA_FAULT_CODE")) {
            if (std::strcmp(code, "kill") == 0)
                read.kill = true;
            else
                read.code = std::atoi(code);
        }
        read.tally = std::getenv("TORVA_FAULT_TALLY");
        return read;
    }();
    // Registered once, and only with a tally path, so write_tally never opens a null name. SIGKILL
    // runs no exit handlers and so leaves no tally.
    static const bool tally_registered = [] {
        if (p.tally != nullptr) std::atexit(write_tally);
        return true;
    }();
    (void)tally_registered;
    return p;
}

void write_tally() {
    const FaultPlan &p = plan();
    if (std::FILE *out = std::fopen(p.tally, "w")) {
        std::fprintf(out, "%ld\n", p.count);
        std::fclose(out);
    }
}

} // namespace

int fault_point() {
    FaultPlan &p = plan();
    ++p.count;
    // Only the exact call acts: with N = 3, calls 1 and 2 return 0, call 3 returns the code and
    // call 4 returns 0 again.
    if (p.at == 0 || p.count != p.at) return 0;
    if (p.kill) ::kill(::getpid(), SIGKILL);
    return p.code;
}

void slow_block() {
    static const long wait_ms = [] {
        const char *ms = std::getenv("TORVA_SLOW_BLOCK_MS");
        return ms != nullptr ? std::atol(ms) : 0L;
    }();
    if (wait_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
}

bool fault_points_enabled() {
    return true;
}

#else

int fault_point() {
    return 0;
}

void slow_block() {}

bool fault_points_enabled() {
    return false;
}

#endif

} // namespace torva::platform
