// The check each conversion makes before its first change: is this installation of the release
// it converts from? Where the system file is one the program cannot convert, it says what the
// installation looks like and which program applies, and the program's own checks then end it
// with the code its first file operation would give (2, 5, 100); a run cut short, or a Torva
// system record where tgconv expects Telegard's, ends it with wrong_release_code; where only the
// softer evidence names another release, the SysOp is asked.
#pragma once

#include <string_view>

#include "installation/release.h"
#include "installation/transaction.h"

namespace torva::installation {

// The exit code of a conversion refused because the installation is of another release, or
// holds a run cut short, where its first file operation would not have stopped it.
inline constexpr int wrong_release_code = 65;

struct ConversionSource {
    std::string_view program;     // "conv10to12"
    Release from;                 // the release it converts
    Release to;                   // the release it makes
    std::string_view backup_base; // "CONV1012": a folder of it means the program ran here
};

// Returns when the run may go on (or the program's checks are to end it); ends the program
// otherwise. Nothing is changed either way.
void require_release(const ConversionSource &source, YesNoReader ask);

} // namespace torva::installation
