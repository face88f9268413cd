// The chain of exit procedures that runs at every end of a program: a normal end, an end with
// an exit code and the failure report. Each procedure takes the head of the chain when it is
// installed and puts its predecessor back before it returns, so the rest of the chain runs.
#pragma once

namespace torva::platform {

using ExitProc = void (*)();

// The head of the chain. Install a procedure by remembering the current value and storing
// your own; the procedure stores the remembered one back when it runs.
ExitProc &exit_proc();

// The code the program is ending with, for the procedures of the chain.
int exit_code();

// True while the chain runs: a procedure that still has work to do (putting files back) is not
// to be cut short by a pending end signal.
bool exit_chain_running();

// Runs the chain, newest first, and ends the process with `code`.
[[noreturn]] void end_program(int code);

} // namespace torva::platform
