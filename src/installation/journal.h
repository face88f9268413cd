// The journal of a run: a small plain-text file (JOURNAL.TXT) in the run's backup folder that
// says which program ran, when, what the folder keeps and where each kept file belongs, and how
// far the run has got. It is written whole and put on the disk before the run changes its
// first file; each later state is a line added to its end and put on the disk before the
// program goes on. A run whose journal stops at READY was cut short.
//
// A journal is read as outside input: every line must be one a run of ours writes, in the
// order it writes them, or the journal is damaged, and a damaged journal is never acted on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_fs.h"

namespace torva::installation {

inline constexpr std::string_view journal_name = "JOURNAL.TXT";

// No run writes a journal near this size (a TVSETUP run of 4000 moves writes about 1 MB); a
// larger file is no journal of ours and is not read.
inline constexpr std::uint64_t journal_size_limit = 16 * 1024 * 1024;

// A file that existed when the run began, kept in the folder under `kept` (a name of the
// folder), with the full DOS name it belongs under, and how to know it again before it is put
// back: its size, and either its identity (a hard link to the very file) or the CRC-32 of its
// bytes (a copy). Journals of the first version record neither.
struct KeptFile {
    std::string kept;
    std::string path;
    std::uint64_t size = 0;
    std::optional<platform::FileIdentity> identity;
    std::optional<std::uint32_t> crc;
};

// Whether a kept file may have the name in its folder: a valid DOS name in upper case without
// a blank (the journal's lines are taken apart at blanks), and not the journal's own.
bool is_kept_name(std::string_view name);

// A directory that existed when the run began, with its host permission bits.
struct KeptDirectory {
    unsigned mode = 0;
    std::string path;
};

// What a finished run left under one of the journal's names, so that an undo can tell what
// has changed since: the file's size and modification time (to the nanosecond, which any write
// moves on), or that no file was there.
struct LeftFile {
    std::string path;
    bool present = false;
    std::uint64_t size = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const LeftFile &) const = default;
};

enum class RunState {
    planned,     // the backup is still being made: nothing of the installation has changed
    ready,       // the backup is complete and on the disk; the run changes files from here on
    finished,    // the run ended normally
    undoing,     // --undo is putting the kept files back
    undone,      // ... and has put them back
    rolled_back, // an unfinished run was put back; the folder is on its way out
};

struct Journal {
    int version = 2;
    std::string program;      // "conv12to13"
    std::string started;      // "2026-12-23 14:30:05"
    bool made_parent = false; // the run made the BACKUP directory
    std::vector<KeptFile> files;
    std::vector<std::string> absent_files; // names that held no file: the run may create them
    std::vector<KeptDirectory> directories;
    std::vector<std::string> absent_directories;
    std::vector<LeftFile> left; // written with FINISHED; none in journals of earlier versions
    RunState state = RunState::planned;
    std::string state_time; // when the last state began
};

// "2026-12-23 14:30:05", the host clock's local time.
std::string time_text();

// The journal's text up to and including its READY line.
std::string journal_text(const Journal &journal);

// The journal a text describes, or why the text is none a run of ours could have written
// ("line 5: the mode 0x55 is not four octal digits"). Its last complete state line gives the
// state; a torn last line (a power cut during its write) counts as not written.
struct ParsedJournal {
    std::optional<Journal> journal;
    std::string problem;
};
ParsedJournal parse_journal(std::string_view text);

// The line that records a state: "FINISHED 2026-12-23 14:30:06".
std::string state_line(RunState state, std::string_view time);

// What a backup folder's JOURNAL.TXT holds.
struct JournalReading {
    enum class Status {
        read,       // a journal of ours: `journal`
        absent,     // no JOURNAL.TXT (a folder of a release that kept none)
        damaged,    // something else under its name: `problem` says what
        unreadable, // it could not be read: `code`
    };
    Status status = Status::absent;
    Journal journal;
    std::string problem;
    int code = 0;
    // When the journal was written: the time its file was made, or where the file system keeps
    // none, when it last changed. The host sets it and no program can set it back, so it tells
    // what was there, unchanged, before the run began to change anything.
    platform::FileTime written;
};

// Files in a backup folder ("C:\BBS\BACKUP\CONV1213.001"). Each returns a DOS error code.
// write_journal creates the file, writes it whole and puts it on the disk.
int write_journal(std::string_view folder, const Journal &journal);
// Only a regular file below the size limit is read; nothing else under its name can block or
// make the program read without end.
JournalReading read_journal(std::string_view folder);
// Adds the state line and puts it on the disk.
int record_state(std::string_view folder, RunState state);
// Adds a LEFT line for each file and then the FINISHED line, in one write put on the disk.
// When they cannot be put on the disk, the journal is cut back to its READY state, so that
// the next run still finds a run to roll back.
int record_finished(std::string_view folder, const std::vector<LeftFile> &left);

// What is under the name now: its size and modification time, or that there is no file.
// Returns a DOS error code.
int look_at_file(const std::string &path, LeftFile &seen);

} // namespace torva::installation
