// One run at a time on a BBS home, and none while the BBS itself runs on the drives: a
// program that changes files takes the home's lock before its first look at BACKUP, and asks
// before its first change when a DOS emulator has files of the drives open.
#pragma once

#include "installation/transaction.h"

namespace torva::installation {

// Takes the home's lock for the rest of the run. When another program holds it, one line on
// standard error names that one ("conv12to13 (process 4711, started 14:30:05) is working on
// C:\BBS; nothing has been changed.") and the program ends with code 75, before any console.
void take_home_lock();

// When a DOS emulator is seen with a file of the drives open or its working directory there,
// names it and asks "Go on anyway(Y/N)? "; N ends the program with nothing changed and code 0.
// Asked at most once in a run: after a Y, later calls look no more.
void check_bbs_not_running(YesNoReader ask);

} // namespace torva::installation
