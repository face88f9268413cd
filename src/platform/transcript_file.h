// Where a transcript of the console goes besides the screen: standard output while the screen
// is drawn on the terminal, and the file the operator names for a record of the run.
#pragma once

#include <optional>
#include <string>

namespace torva::platform {

struct TranscriptTarget {
    int fd = -1;
    // A pipe or socket: its reader may show the text on the very terminal the screen is drawn
    // on (`TVSETUP | tee install.log`), so it gets the transcript whole when the program ends.
    bool at_end = false;
};

TranscriptTarget standard_output_target();

// Opens `path`, a host path the operator gave, for a transcript. A new file is made (0666 before
// the umask); an existing regular file is refused, since a mistyped name among the BBS's files
// would otherwise be replaced unseen; a pipe or a device (a FIFO, /dev/null, a terminal) is
// written to as it is. nullopt, with `why` said in words, when it cannot be used.
std::optional<TranscriptTarget> open_transcript_file(const std::string &path, std::string &why);

} // namespace torva::platform
