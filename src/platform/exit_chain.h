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

// True while the chain runs, or once hold_end_signals was called: a pending end signal is then
// no longer acted on (a procedure putting files back is not to be cut short by it, and a run
// that has finished has nothing left for it to stop).
bool end_signals_held();
// From now on the program ends as it would without the signal: its work is done and on the disk.
void hold_end_signals();

// Ends the program with 128 + the signal when SIGINT, SIGTERM, SIGHUP or SIGQUIT asked it to
// end; a long step calls it between blocks, so that the signal is acted on at once and not at
// the next screen write.
void end_if_signalled();
// Whether end_if_signalled would end the program now: a step that must tidy up first (remove
// an unfinished copy) asks this.
bool end_signal_waits();

// Runs the chain, newest first, and ends the process with `code`, or with the code of a
// failure a procedure of the chain met (fail_at_end).
[[noreturn]] void end_program(int code);

// A failure met at the end, after the run's own work (a transcript that could not be written):
// a run that would end with 0 ends with `code`; one that failed keeps its own code.
void fail_at_end(int code);

// The exit code of a transcript or other record of the run that could not be written
// (EX_IOERR).
inline constexpr int record_write_failed_code = 74;

} // namespace torva::platform
