// A run as a whole: it either finishes or leaves the installation as it was. begin_run makes
// the backup (after a check that the disk has the room the run needs) and from then on any end
// of the program before finish_run — a failed file operation, a full disk, Ctrl+C, SIGTERM,
// SIGHUP, SIGQUIT — puts every kept file back before the program ends with its code. A run
// that was killed outright is found by the next one (offer_rollback), and a finished run can
// be undone (undo_latest_run).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "installation/backup.h"
#include "installation/run_journals.h"

namespace torva::installation {

// The question's answer: true for Y. The program's own Y/N reader.
using YesNoReader = bool (*)();

// Reads keys until Y or N (either case; extended keys are no answer), echoes it and tells
// whether it was Y.
bool read_yes_or_no();

// Checks the room, makes the backup folder (naming it on the console: "Keeping the files
// this run changes in C:\BBS\BACKUP\CONV1213.001") and arms the roll-back. Ends the program
// with nothing changed when the room or the backup is not there: code 101 with a line saying
// how much room the run needs and how much there is, or the failed operation's report.
void begin_run(const RunPlan &plan);

// Whether any file of the plan exists, so that a backup would keep something.
bool anything_to_keep(const RunPlan &plan);

// The run changed everything it was to change: that is on the disk, nothing is rolled back any
// more, and an end signal no longer ends the program (a signal that came before is still acted
// on here, with the roll-back).
void finish_run();

// The backup folder of the run begun, as a full path.
const std::string &run_folder();

// Before a program's first question: a run that was cut short (by a kill, a power cut, or
// a roll-back that could not finish) is named with its time and "Roll back(Y/N)? " asked. Y
// puts the installation back as it was before that run and the program goes on; N ends it
// with code 0 and nothing changed. Work folders of a backup that was never completed are
// removed first, without a question. A backup folder whose journal is damaged, or is none a run
// of `running` or of run_programs could have written here, is named and passed over.
void offer_rollback(const RunProgram &running, YesNoReader ask);

// The line that ends a run which does not do its work: "Nothing has been changed.", or, after
// offer_rollback put a run back earlier in this one, "Nothing else has been changed.".
std::string_view nothing_changed_line();

// The newest backup folder of the program that has not been undone, as a full path.
std::optional<std::string> latest_backup(std::string_view folder_base);

// --undo: the newest finished run of the program in this home is named with its date and
// asked about; Y puts back what it changed, removes what it created and marks the folder
// undone. The exit code: 0, or the code of what failed.
// A damaged journal in a folder of the program newer than that run is not gone past (code 5).
int undo_latest_run(const RunProgram &running, YesNoReader ask);

} // namespace torva::installation
