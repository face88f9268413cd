#include "platform/exit_chain.h"

#include <cstdio>
#include <cstdlib>

#include "platform/terminal.h"

namespace torva::platform {
namespace {

ExitProc chain_head = nullptr;
int ending_code = 0;
bool at_exit_registered = false;
bool chain_running = false;
bool signals_held = false;

void run_chain() {
    chain_running = true;
    while (chain_head != nullptr) {
        // The head is cleared before the call, so a procedure that puts no predecessor back ends
        // the loop instead of running again.
        ExitProc next = chain_head;
        chain_head = nullptr;
        next();
    }
    std::fflush(stdout);
}

} // namespace

ExitProc &exit_proc() {
    // Any std::exit runs the chain too, not only end_program.
    if (!at_exit_registered) {
        at_exit_registered = true;
        std::atexit(run_chain);
    }
    return chain_head;
}

bool end_signals_held() {
    return chain_running || signals_held;
}

void hold_end_signals() {
    signals_held = true;
}

bool end_signal_waits() {
    return pending_end_signal() != 0 && !end_signals_held();
}

void end_if_signalled() {
    if (end_signal_waits()) end_program(128 + pending_end_signal());
}

int exit_code() {
    return ending_code;
}

void end_program(int code) {
    ending_code = code;
    // The chain runs here rather than at std::exit, so that what it meets can still change the
    // code the process ends with.
    run_chain();
    std::exit(ending_code);
}

void fail_at_end(int code) {
    if (ending_code == 0) ending_code = code;
}

} // namespace torva::platform
