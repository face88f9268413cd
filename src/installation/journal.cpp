/*
 * Keeps a run's record as a text file of word-led lines, one per fact, and reads it back into a
 * Journal. write_journal creates the file from journal_text, with a READY line at its end;
 * record_state and record_finished then only append, so a change of state never rewrites earlier
 * lines. read_journal takes in the whole file and lets parse_journal go through the lines in
 * order, the last state line deciding the state. The writers and parse_journal share the words and
 * field order, so a change to one needs the same change in the other.
 */
#include "installation/journal.h"

#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_fs.h"

namespace torva::installation {
namespace pf = torva::platform;

namespace {

// parse_journal accepts a text only if its first line equals this exactly, so changing it makes
// existing journals unreadable.
constexpr std::string_view first_line = "TORVA RUN JOURNAL 1";

struct StateName {
    RunState state;
    std::string_view word;
};
constexpr StateName state_names[] = {
    {RunState::ready, "READY"},
    {RunState::finished, "FINISHED"},
    {RunState::undoing, "UNDOING"},
    {RunState::undone, "UNDONE"},
    {RunState::rolled_back, "ROLLED-BACK"},
};

std::string journal_path(std::string_view folder) {
    return std::string(folder) + "\\" + std::string(journal_name);
}

// The word before the first blank and the rest of the line.
std::pair<std::string_view, std::string_view> split_word(std::string_view line) {
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) return {line, {}};
    // Only the first blank splits: "0755 C:\MY DIR" gives "0755" and "C:\MY DIR", so a path
    // written last on its line keeps its own blanks.
    return {line.substr(0, blank), line.substr(blank + 1)};
}

std::string left_line(const LeftFile &f) {
    if (!f.present) return "LEFT-NO-FILE " + f.path + "\r\n";
    char figures[64];
    // Nine padded digits keep the fraction's place value: 5 seconds and 42 nanoseconds become
    // "5.000000042", whose part after the point parse_journal reads back as 42.
    std::snprintf(figures, sizeof figures, "%llu %lld.%09lld ",
                  static_cast<unsigned long long>(f.size), static_cast<long long>(f.seconds),
                  static_cast<long long>(f.nanoseconds));
    std::string line = "LEFT ";
    line += figures;
    line += f.path;
    line += "\r\n";
    return line;
}

// Defined in the second unnamed namespace below, which is the same namespace within this file;
// record_state and record_finished need it before that.
int append_line(std::string_view folder, std::string_view text);

int write_all(pf::FileHandle &file, std::string_view text) {
    if (const int code = pf::write_file(file, text.data(), text.size()); code != 0) return code;
    if (const int code = pf::sync_file(file); code != 0) return code;
    return pf::close_file(file);
}

} // namespace

std::string time_text() {
    const pf::ClockReading now = pf::clock_now();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return text;
}

// The time holds a blank of its own, yet split_word leaves it whole as state_time, because the
// state word is cut off first. A state not in state_names gives an empty text.
std::string state_line(RunState state, std::string_view time) {
    for (const StateName &name : state_names)
        if (name.state == state) return std::string(name.word) + " " + std::string(time) + "\r\n";
    return {};
}

std::string journal_text(const Journal &journal) {
    // CR LF line ends: the SysOp may read it with a DOS editor.
    std::string text = std::string(first_line) + "\r\n";
    text += "PROGRAM " + journal.program + "\r\n";
    text += "STARTED " + journal.started + "\r\n";
    if (journal.made_parent) text += "MADE-BACKUP-DIRECTORY\r\n";
    for (const KeptDirectory &d : journal.directories) {
        char mode[8];
        // The mask drops the file type bits: octal 040755 is written as "0755", which
        // parse_journal reads in base 8.
        std::snprintf(mode, sizeof mode, "%04o", d.mode & 07777u);
        text += "DIRECTORY " + std::string(mode) + " " + d.path + "\r\n";
    }
    for (const std::string &d : journal.absent_directories)
        text += "NO-DIRECTORY " + d + "\r\n";
    for (const KeptFile &f : journal.files)
        text += "FILE " + f.kept + " " + f.path + "\r\n";
    for (const std::string &f : journal.absent_files)
        text += "NO-FILE " + f + "\r\n";
    // READY is written whatever journal.state says, and journal.left is not written here; LEFT
    // lines come from record_finished.
    text += state_line(RunState::ready, journal.started);
    return text;
}

std::optional<Journal> parse_journal(std::string_view text) {
    Journal journal;
    bool first = true;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // A line without its end was being written when the run stopped.
        if (end == std::string_view::npos) break;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            if (line != first_line) return std::nullopt;
            first = false;
            continue;
        }
        const auto [word, rest] = split_word(line);
        if (word == "PROGRAM") {
            journal.program = rest;
        } else if (word == "STARTED") {
            journal.started = rest;
        } else if (word == "MADE-BACKUP-DIRECTORY") {
            journal.made_parent = true;
        } else if (word == "DIRECTORY") {
            const auto [mode, path] = split_word(rest);
            journal.directories.push_back(
                {static_cast<unsigned>(std::stoul(std::string(mode), nullptr, 8)),
                 std::string(path)});
        } else if (word == "NO-DIRECTORY") {
            journal.absent_directories.emplace_back(rest);
        } else if (word == "FILE") {
            const auto [kept, path] = split_word(rest);
            journal.files.push_back({std::string(kept), std::string(path)});
        } else if (word == "NO-FILE") {
            journal.absent_files.emplace_back(rest);
        } else if (word == "LEFT") {
            const auto [size, after_size] = split_word(rest);
            const auto [time, path] = split_word(after_size);
            const auto point = time.find('.');
            LeftFile left{std::string(path), true, std::stoull(std::string(size)), 0, 0};
            left.seconds = std::stoll(std::string(time.substr(0, point)));
            if (point != std::string_view::npos)
                left.nanoseconds = std::stoll(std::string(time.substr(point + 1)));
            journal.left.push_back(left);
        } else if (word == "LEFT-NO-FILE") {
            journal.left.push_back({std::string(rest), false, 0, 0, 0});
        } else {
            // Later state lines overwrite earlier ones, so READY followed by FINISHED yields
            // finished. A word that matches nothing is passed over without an error.
            for (const StateName &name : state_names)
                if (word == name.word) {
                    journal.state = name.state;
                    journal.state_time = rest;
                }
        }
    }
    if (first) return std::nullopt;
    return journal;
}

// Syncs the file's contents only; make_backup syncs the folder afterwards to put the file's name
// on the disk.
int write_journal(std::string_view folder, const Journal &journal) {
    const std::string name = journal_path(folder);
    pf::FileHandle file;
    if (const int code = pf::create_file(name, file); code != 0) return code;
    return write_all(file, journal_text(journal));
}

int read_journal(std::string_view folder, Journal &journal) {
    const std::string name = journal_path(folder);
    pf::FileHandle file;
    if (const int code = pf::open_file(name, pf::OpenMode::read_only, file); code != 0) return code;
    std::string text;
    char block[4096];
    for (;;) {
        std::size_t got = 0;
        if (const int code = pf::read_file(file, block, sizeof block, got); code != 0) return code;
        if (got == 0) break;
        text.append(block, got);
    }
    if (const int code = pf::close_file(file); code != 0) return code;
    const auto parsed = parse_journal(text);
    // A text that parse_journal refuses is reported as a read error, and the caller's journal is
    // assigned only after the parse succeeded.
    if (!parsed) return pf::dos_error::read_past_end;
    journal = *parsed;
    return 0;
}

int record_state(std::string_view folder, RunState state) {
    return append_line(folder, state_line(state, time_text()));
}

// The LEFT lines go before FINISHED in one append: if the write is cut short, the state line is
// missing and the run does not read as finished.
int record_finished(std::string_view folder, const std::vector<LeftFile> &left) {
    std::string text;
    for (const LeftFile &f : left)
        text += left_line(f);
    text += state_line(RunState::finished, time_text());
    return append_line(folder, text);
}

// An absent file is a result, not an error: 0 with `present` false. `present` turns true only
// after size and time were both read, so an error code also leaves it false.
int look_at_file(const std::string &path, LeftFile &seen) {
    seen = {path, false, 0, 0, 0};
    if (!pf::file_exists(path)) return 0;
    pf::FileHandle file;
    if (const int code = pf::open_file(path, pf::OpenMode::read_only, file); code != 0) return code;
    if (const int code = pf::file_size(file, seen.size); code != 0) return code;
    if (const int code = pf::close_file(file); code != 0) return code;
    pf::FileTime time;
    if (const int code = pf::get_file_time(path, time); code != 0) return code;
    seen.present = true;
    seen.seconds = time.seconds;
    seen.nanoseconds = time.nanoseconds;
    return 0;
}

namespace {

int append_line(std::string_view folder, std::string_view text) {
    const std::string name = journal_path(folder);
    pf::FileHandle file;
    if (const int code = pf::open_file(name, pf::OpenMode::read_write, file); code != 0)
        return code;
    std::uint64_t size = 0;
    if (const int code = pf::file_size(file, size); code != 0) return code;
    // Moves to the end, since writing at the start would overwrite the journal's first lines.
    if (const int code = pf::seek_file(file, size); code != 0) return code;
    return write_all(file, text);
}

} // namespace

} // namespace torva::installation
