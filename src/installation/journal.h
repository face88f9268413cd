// The journal of a run: a small plain-text file (JOURNAL.TXT) in the run's backup folder that
// says which program ran, when, what the folder keeps and where each kept file belongs, and how
// far the run has got. It is written whole and put on the disk before the run changes its
// first file; each later state is a line added to its end and put on the disk before the
// program goes on. A run whose journal stops at READY was cut short.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torva::installation {

inline constexpr std::string_view journal_name = "JOURNAL.TXT";

// A file that existed when the run began, kept in the folder under `kept` (a name of the
// folder), with the full DOS name it belongs under.
struct KeptFile {
    std::string kept;
    std::string path;
};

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

// The journal a text describes: its last complete state line gives the state; a torn last line
// (a power cut during its write) counts as not written. None when the text is no journal.
std::optional<Journal> parse_journal(std::string_view text);

// The line that records a state: "FINISHED 2026-12-23 14:30:06".
std::string state_line(RunState state, std::string_view time);

// Files in a backup folder ("C:\BBS\BACKUP\CONV1213.001"). Each returns a DOS error code.
// write_journal creates the file, writes it whole and puts it on the disk.
int write_journal(std::string_view folder, const Journal &journal);
int read_journal(std::string_view folder, Journal &journal);
// Adds the state line and puts it on the disk.
int record_state(std::string_view folder, RunState state);
// Adds a LEFT line for each file and then the FINISHED line, in one write put on the disk.
int record_finished(std::string_view folder, const std::vector<LeftFile> &left);

// What is under the name now: its size and modification time, or that there is no file.
// Returns a DOS error code.
int look_at_file(const std::string &path, LeftFile &seen);

} // namespace torva::installation
