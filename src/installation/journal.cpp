/*
 * Turns a run's journal into text and back, and keeps that text on the disk. One half builds the
 * lines and writes them, either whole for a new journal or added to the end for a later state. The
 * other half opens JOURNAL.TXT with care and hands its bytes to a parser that takes one line at a
 * time and stops at the first that does not fit. Both halves share the state words and the line
 * layouts, so a change to what is written needs the same change in what is accepted. A journal is
 * written up to READY first, and later states are appended to it.
 */
#include "installation/journal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_fs.h"
#include "platform/dos_names.h"
#include "platform/failure.h"

namespace torva::installation {
namespace pf = torva::platform;

namespace {

// The blank at the end belongs to the header: the parser reads the version number from the very
// next character.
constexpr std::string_view header = "TORVA RUN JOURNAL ";
// New journals carry this version, while the parser takes 1 up to this number. FILE lines of
// version 1 have no size and no LINK or CRC part, so the number decides how such a line is taken
// apart.
constexpr int current_version = 2;

struct StateName {
    RunState state;
    std::string_view word;
};
// Serves writing and reading alike. RunState::planned has no word, since no line records it: a
// journal is in that state until its READY line is read. A word may not hold a blank, because the
// reader ends it at the first one.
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
    // Only the first blank divides, so a path that comes last on its line keeps its own blanks:
    // "5:77 C:\A B.TXT" gives "5:77" and "C:\A B.TXT". Two blanks in a row give an empty next
    // word, which the checks on sizes and modes then refuse.
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) return {line, {}};
    return {line.substr(0, blank), line.substr(blank + 1)};
}

// The path goes last because it may hold blanks. The nanoseconds are padded to nine digits, so 5
// is written as .000000005; the parser insists on all nine, as a bare .5 could be taken for half a
// second.
std::string left_line(const LeftFile &f) {
    if (!f.present) return "LEFT-NO-FILE " + f.path + "\r\n";
    char figures[64];
    std::snprintf(figures, sizeof figures, "%llu %lld.%09lld ",
                  static_cast<unsigned long long>(f.size), static_cast<long long>(f.seconds),
                  static_cast<long long>(f.nanoseconds));
    return "LEFT " + std::string(figures) + f.path + "\r\n";
}

std::string file_line(const KeptFile &f) {
    char figures[96];
    // An identity wins over a CRC when both are set, as the line has room for one check only. The
    // CRC is padded to eight upper-case digits, 0xAB as 000000AB, which is the only form the
    // parser takes.
    if (f.identity)
        std::snprintf(figures, sizeof figures, "%llu LINK %llu:%llu",
                      static_cast<unsigned long long>(f.size),
                      static_cast<unsigned long long>(f.identity->device),
                      static_cast<unsigned long long>(f.identity->inode));
    else
        std::snprintf(figures, sizeof figures, "%llu CRC %08X",
                      static_cast<unsigned long long>(f.size), f.crc.value_or(0));
    return "FILE " + f.kept + " " + figures + " " + f.path + "\r\n";
}

// ---- Reading, strictly ---------------------------------------------------------------------

// A decimal number of at most `digits` digits, nothing else.
template <typename Number>
std::optional<Number> decimal(std::string_view text, std::size_t digits = 20) {
    // The length limit alone does not stop an overflow: 18446744073709551616 has 20 digits and
    // passes here, but is one too large for 64 bits, and from_chars reports it below.
    if (text.empty() || text.size() > digits) return std::nullopt;
    // from_chars would take a minus sign for a signed type, so the digits are checked first.
    // Leading zeros are allowed, which the nanoseconds of a LEFT line need.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "2026-12-23 14:30:05": the form time_text() gives.
bool is_time_text(std::string_view text) {
    // Each d stands for one digit and every other character for itself. Only the shape is checked,
    // not the ranges: a month of 99 would pass.
    constexpr std::string_view form = "dddd-dd-dd dd:dd:dd";
    if (text.size() != form.size()) return false;
    for (std::size_t i = 0; i < form.size(); ++i)
        if (form[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != form[i]) return false;
    return true;
}

// A full DOS name as the programs write them: a drive, then components as full_path gives
// them (upper case, no "." or "..", none empty, no separator at the end). A component may hold
// what a host name holds, which DOS would not take for a new name (A+B.ANS): the run found it.
bool is_full_dos_name(std::string_view path) {
    // Four characters are the least, a drive, colon, backslash and one more, so the root of a
    // drive is refused.
    if (path.size() < 4 || !pf::is_ascii_letter(path[0]) || path[1] != ':' || path[2] != '\\')
        return false;
    std::string_view rest = path.substr(3);
    while (true) {
        const auto sep = rest.find('\\');
        const std::string_view part = rest.substr(0, sep);
        // An empty part comes from a doubled backslash or from one at the end: for "C:\BBS\" the
        // loop takes BBS, then finds nothing left and refuses the name.
        if (part.empty() || part == "." || part == "..") return false;
        if (sep == std::string_view::npos) break;
        rest.remove_prefix(sep + 1);
    }
    // Only the spelling that full_path itself gives is taken. The parser finds duplicates by
    // comparing strings, so a second spelling of the same name would slip past it.
    return pf::full_path(path) == path;
}

bool has_control_bytes(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control characters. A tab is refused too, and so is any carriage return but the
        // one that parse() takes off the line's end.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// The journal's lines in the order a run writes them; each group may be empty.
enum class Section { program, started, made_parent, directories, absent_directories, files,
                     absent_files, ready, left, finished, undoing, undone, rolled_back };

// Reads one journal and is then used up, since its sets and state are not reset between texts.
// section_ holds the place in the file's order and journal_.state how far the run got; the
// comparisons rely on Section being declared in the order journal_text() writes.
class Parser {
public:
    ParsedJournal parse(std::string_view text);

private:
    bool line(std::string_view line);
    // Keeps the reason with its line number and returns false, so that a check can refuse a line
    // with a single return statement. parse() stops at the first false, so the first problem is
    // the one reported.
    bool fail(std::string why) {
        problem_ = "line " + std::to_string(number_) + ": " + std::move(why);
        return false;
    }
    // Moves on to `section`, which may not come before the one the journal is in.
    bool enter(Section section, std::string_view word) {
        // The same section may be entered again, which lets many FILE lines follow one another,
        // and sections may be skipped. Going back is refused: a FILE line after a NO-FILE or READY
        // line makes the journal damaged.
        if (section < section_) return fail(std::string(word) + " after a later line");
        section_ = section;
        return true;
    }
    bool path_once(std::string_view path, std::string_view word) {
        if (!is_full_dos_name(path))
            return fail(std::string(word) + " names \"" + pf::escape_controls(path) +
                        "\", which is not a full DOS name");
        // FILE and NO-FILE share this set, so one name cannot be both kept and absent. Directories
        // have a set of their own.
        if (!paths_.insert(std::string(path)).second)
            return fail(std::string(word) + " names " + std::string(path) + " a second time");
        return true;
    }
    bool state(Section section, RunState state, std::string_view word, std::string_view time);

    Journal journal_;
    Section section_ = Section::program;
    // paths_ also answers which names a LEFT line may speak of, so it has to be filled by the FILE
    // and NO-FILE lines before any LEFT line comes.
    std::set<std::string> paths_, kept_names_, directory_paths_;
    std::vector<LeftFile> pending_left_; // LEFT lines count once FINISHED follows them
    std::set<std::string> left_paths_;
    std::string problem_;
    std::size_t number_ = 0;
};

bool Parser::state(Section section, RunState state, std::string_view word,
                   std::string_view time) {
    if (!is_time_text(time)) return fail(std::string(word) + " without a time");
    // Which state may follow which: READY, then FINISHED (after its LEFT lines), UNDOING and
    // UNDONE; a run put back is ROLLED-BACK, once or again when the folder's removal was cut
    // short. An undo cut short is finished by the next run, which marks it UNDONE.
    const RunState was = journal_.state;
    bool allowed = false;
    switch (state) {
    case RunState::ready:
        allowed = was == RunState::planned;
        break;
    case RunState::finished:
        allowed = was == RunState::ready;
        break;
    case RunState::undoing:
        allowed = was == RunState::finished;
        break;
    case RunState::undone:
        allowed = was == RunState::undoing;
        break;
    case RunState::rolled_back:
        allowed = was == RunState::ready || was == RunState::finished ||
                  was == RunState::rolled_back;
        break;
    case RunState::planned:
        break;
    }
    if (!allowed) return fail(std::string(word) + " cannot follow the state before it");
    if (state != RunState::finished && !pending_left_.empty())
        return fail("LEFT lines without FINISHED after them");
    // journal_text() gives READY the journal's own start time, so two different times cannot come
    // from one writing of it.
    if (state == RunState::ready && time != journal_.started)
        return fail("READY at another time than STARTED");
    if (state == RunState::finished) {
        journal_.left = std::move(pending_left_);
        // A vector that has been moved from holds nothing that may be relied on, so it is emptied
        // explicitly before the check for pending LEFT lines looks at it again.
        pending_left_.clear();
    }
    journal_.state = state;
    journal_.state_time = time;
    section_ = section;
    return true;
}

bool Parser::line(std::string_view line) {
    if (has_control_bytes(line)) return fail("a control character");
    const auto [word, rest] = split_word(line);
    if (word == "PROGRAM") {
        if (section_ != Section::program || !journal_.program.empty())
            return fail("PROGRAM out of place");
        if (!pf::valid_new_name(rest) || rest.find(' ') != std::string_view::npos)
            return fail("PROGRAM names no program");
        journal_.program = rest;
        section_ = Section::started;
        return true;
    }
    if (word == "STARTED") {
        if (section_ != Section::started || !journal_.started.empty())
            return fail("STARTED out of place");
        if (!is_time_text(rest)) return fail("STARTED without a time");
        journal_.started = rest;
        section_ = Section::made_parent;
        return true;
    }
    // From here on both PROGRAM and STARTED are known to have been read, as section_ gets this far
    // only through the two of them in that order.
    if (section_ < Section::made_parent) return fail(std::string(word) + " before STARTED");
    if (word == "MADE-BACKUP-DIRECTORY") {
        if (section_ != Section::made_parent || journal_.made_parent || !rest.empty())
            return fail("MADE-BACKUP-DIRECTORY out of place");
        journal_.made_parent = true;
        return true;
    }
    if (word == "DIRECTORY" || word == "NO-DIRECTORY") {
        const bool present = word == "DIRECTORY";
        if (!enter(present ? Section::directories : Section::absent_directories, word))
            return false;
        std::string_view path = rest;
        unsigned mode = 0;
        if (present) {
            const auto [digits, after] = split_word(rest);
            // Exactly four digits, as the writer pads them: 0755 is read in base 8 as 493. With
            // the digits checked here, the from_chars call below cannot fail or overflow, and its
            // result is not looked at.
            if (digits.size() != 4 ||
                !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; }))
                return fail("the mode \"" + pf::escape_controls(digits) +
                            "\" is not four octal digits");
            std::from_chars(digits.data(), digits.data() + digits.size(), mode, 8);
            path = after;
        }
        if (!is_full_dos_name(path))
            return fail(std::string(word) + " names \"" + pf::escape_controls(path) +
                        "\", which is not a full DOS name");
        if (!directory_paths_.insert(std::string(path)).second)
            return fail(std::string(word) + " names " + std::string(path) + " a second time");
        if (present)
            journal_.directories.push_back({mode, std::string(path)});
        else
            journal_.absent_directories.emplace_back(path);
        return true;
    }
    if (word == "FILE") {
        if (!enter(Section::files, word)) return false;
        KeptFile file;
        auto [kept, after_kept] = split_word(rest);
        // The kept name is checked before anything uses it, because it later names a file inside
        // the backup folder; a backslash or ".." in it could lead outside.
        if (!is_kept_name(kept))
            return fail("FILE keeps \"" + pf::escape_controls(kept) +
                        "\", which is no name in the folder");
        if (!kept_names_.insert(std::string(kept)).second)
            return fail("FILE keeps " + std::string(kept) + " a second time");
        file.kept = kept;
        std::string_view path = after_kept;
        // After "FILE A.DAT", version 2 has for example "512 LINK 5:77 C:\BBS\A.DAT": size 512,
        // kind LINK, check 5:77, and the remainder is the path. In version 1 the path follows the
        // kept name at once, and size, identity and crc stay at their defaults.
        if (journal_.version >= 2) {
            const auto [size, after_size] = split_word(after_kept);
            const auto [kind, after_kind] = split_word(after_size);
            const auto [check, after_check] = split_word(after_kind);
            const auto bytes = decimal<std::uint64_t>(size);
            if (!bytes) return fail("FILE without the size of " + std::string(kept));
            file.size = *bytes;
            if (kind == "LINK") {
                const auto colon = check.find(':');
                const auto device = decimal<std::uint64_t>(check.substr(0, colon));
                // Without a colon the inode is given up at once. npos + 1 wraps round to 0, so the
                // whole text would otherwise be read a second time as the inode.
                const auto inode = colon == std::string_view::npos
                                       ? std::nullopt
                                       : decimal<std::uint64_t>(check.substr(colon + 1));
                if (!device || !inode) return fail("FILE LINK without device:inode");
                file.identity = pf::FileIdentity{*device, *inode};
            } else if (kind == "CRC") {
                const bool hex = check.size() == 8 &&
                                 std::all_of(check.begin(), check.end(), [](char c) {
                                     return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
                                 });
                if (!hex) return fail("FILE CRC without eight hexadecimal digits");
                std::uint32_t crc = 0;
                std::from_chars(check.data(), check.data() + check.size(), crc, 16);
                file.crc = crc;
            } else {
                return fail("FILE neither LINK nor CRC");
            }
            path = after_check;
        }
        if (!path_once(path, word)) return false;
        file.path = path;
        journal_.files.push_back(std::move(file));
        return true;
    }
    if (word == "NO-FILE") {
        if (!enter(Section::absent_files, word)) return false;
        if (!path_once(rest, word)) return false;
        journal_.absent_files.emplace_back(rest);
        return true;
    }
    if (word == "LEFT" || word == "LEFT-NO-FILE") {
        // The state is asked here, not enter(): LEFT lines belong between READY and FINISHED, and
        // after FINISHED the state has moved on, so a late one is refused.
        if (journal_.state != RunState::ready) return fail(std::string(word) + " out of place");
        LeftFile left;
        std::string_view path = rest;
        if (word == "LEFT") {
            const auto [size, after_size] = split_word(rest);
            const auto [time, after_time] = split_word(after_size);
            const auto point = time.find('.');
            const auto bytes = decimal<std::uint64_t>(size);
            // Eighteen digits always fit a signed 64-bit number, whose largest value has nineteen.
            const auto seconds = decimal<std::int64_t>(time.substr(0, point), 18);
            const auto nanoseconds = point == std::string_view::npos
                                         ? std::nullopt
                                         : decimal<std::int64_t>(time.substr(point + 1), 9);
            // The point and nine digits make ten characters: for 1798036206.000000005 the size is
            // 20 and the point stands at 10. When there is no point, nanoseconds is empty and the
            // line is refused before the subtraction counts.
            if (!bytes || !seconds || !nanoseconds || time.size() - point != 10)
                return fail("LEFT without a size and a time to the nanosecond");
            left = {std::string(after_time), true, *bytes, *seconds, *nanoseconds};
            path = after_time;
        } else {
            // The figures are zero, just as look_at_file() leaves them for a missing file, so that
            // comparing the two LeftFile values finds them equal.
            left = {std::string(rest), false, 0, 0, 0};
        }
        if (paths_.count(std::string(path)) == 0)
            return fail(std::string(word) + " names a file the journal does not keep");
        if (!left_paths_.insert(std::string(path)).second)
            return fail(std::string(word) + " names " + std::string(path) + " a second time");
        section_ = Section::left;
        pending_left_.push_back(left);
        return true;
    }
    for (const auto &[state_value, state_word] : state_names) {
        if (word != state_word) continue;
        const Section section = state_value == RunState::ready      ? Section::ready
                                : state_value == RunState::finished ? Section::finished
                                : state_value == RunState::undoing  ? Section::undoing
                                : state_value == RunState::undone   ? Section::undone
                                                                    : Section::rolled_back;
        return state(section, state_value, word, rest);
    }
    // An empty line ends here as well, since its word is empty and matches nothing.
    return fail("\"" + pf::escape_controls(word) + "\" is no journal line");
}

ParsedJournal Parser::parse(std::string_view text) {
    const auto first_end = text.find('\n');
    std::string_view first = text.substr(0, first_end);
    if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
    // A first line without its line end is refused even if its text is right, unlike a torn last
    // line, for then nothing of the run has been recorded.
    if (first_end == std::string_view::npos || !first.starts_with(header))
        return {std::nullopt, "no journal of a run: its first line is not \"" +
                                  std::string(header) + std::to_string(current_version) + "\""};
    const auto version = decimal<int>(first.substr(header.size()), 2);
    if (!version || *version < 1 || *version > current_version)
        return {std::nullopt, "a journal of a version these programs do not know"};
    // Set before any further line is read, because the FILE lines are taken apart by it.
    journal_.version = *version;
    text.remove_prefix(first_end + 1);
    number_ = 1;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // A line without its end was being written when the run stopped: not written.
        if (end == std::string_view::npos) break;
        std::string_view one = text.substr(0, end);
        text.remove_prefix(end + 1);
        ++number_;
        if (!one.empty() && one.back() == '\r') one.remove_suffix(1);
        if (!line(one)) return {std::nullopt, problem_};
    }
    // Reached when the text ends too early; a line out of order has been refused already.
    if (journal_.program.empty() || journal_.started.empty())
        return {std::nullopt, "no PROGRAM and STARTED lines"};
    // LEFT lines whose FINISHED line was never written: the run did not finish.
    return {journal_, {}};
}

int write_all(pf::FileHandle &file, std::string_view text) {
    if (const int code = pf::write_file(file, text.data(), text.size()); code != 0) return code;
    // The sync comes before the close so that its error still reaches the caller. Success here
    // means the text is on the disk, not merely handed to the system.
    if (const int code = pf::sync_file(file); code != 0) return code;
    return pf::close_file(file);
}

// Adds text to the journal's end and puts it on the disk; what could not be put on the disk is
// cut off again, so that the journal says no more than the disk may keep.
int append_line(std::string_view folder, std::string_view text) {
    const std::string name = journal_path(folder);
    pf::FileHandle file;
    if (const int code = pf::open_file(name, pf::OpenMode::read_write, file); code != 0)
        return code;
    // The old length is both the place to write at and the length to cut back to when something
    // fails. The code returned is that of the first failure, not of the cutting back.
    std::uint64_t size = 0;
    if (const int code = pf::file_size(file, size); code != 0) return code;
    if (const int code = pf::seek_file(file, size); code != 0) return code;
    if (const int code = pf::write_file(file, text.data(), text.size()); code != 0) {
        (void)pf::truncate_file(file, size);
        return code;
    }
    if (const int code = pf::sync_file(file); code != 0) {
        (void)pf::truncate_file(file, size);
        (void)pf::sync_file(file);
        return code;
    }
    return pf::close_file(file);
}

} // namespace

bool is_kept_name(std::string_view name) {
    // The upper-case rule gives each name one spelling, so the parser's set of kept names finds
    // duplicates by plain comparison.
    return pf::valid_new_name(name) && name.find(' ') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name != "." && name != ".." &&
           name != journal_name && pf::ascii_upper(name) == name;
}

std::string time_text() {
    const pf::ClockReading now = pf::clock_now();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return text;
}

std::string state_line(RunState state, std::string_view time) {
    for (const StateName &name : state_names)
        if (name.state == state) return std::string(name.word) + " " + std::string(time) + "\r\n";
    // RunState::planned has no word and gives an empty text.
    return {};
}

std::string journal_text(const Journal &journal) {
    // CR LF line ends: the SysOp may read it with a DOS editor.
    std::string text = std::string(header) + std::to_string(current_version) + "\r\n";
    // The groups follow the order of Section; written in another order, the run's own journal
    // would be read back as damaged. The text always ends at READY and carries the current
    // version, whatever state, version and LEFT entries the journal passed in holds.
    text += "PROGRAM " + journal.program + "\r\n";
    text += "STARTED " + journal.started + "\r\n";
    if (journal.made_parent) text += "MADE-BACKUP-DIRECTORY\r\n";
    for (const KeptDirectory &d : journal.directories) {
        char mode[8];
        // The mask keeps the number to four octal digits: a mode of 040755 becomes 0755. A fifth
        // digit would make the parser refuse the line.
        std::snprintf(mode, sizeof mode, "%04o", d.mode & 07777u);
        text += "DIRECTORY " + std::string(mode) + " " + d.path + "\r\n";
    }
    for (const std::string &d : journal.absent_directories)
        text += "NO-DIRECTORY " + d + "\r\n";
    for (const KeptFile &f : journal.files)
        text += file_line(f);
    for (const std::string &f : journal.absent_files)
        text += "NO-FILE " + f + "\r\n";
    text += state_line(RunState::ready, journal.started);
    return text;
}

ParsedJournal parse_journal(std::string_view text) {
    return Parser().parse(text);
}

int write_journal(std::string_view folder, const Journal &journal) {
    const std::string name = journal_path(folder);
    pf::FileHandle file;
    if (const int code = pf::create_file(name, file); code != 0) return code;
    return write_all(file, journal_text(journal));
}

JournalReading read_journal(std::string_view folder) {
    using Status = JournalReading::Status;
    // Starts out as Status::absent, so the plain returns of `reading` below mean that there is no
    // journal.
    JournalReading reading;
    const auto damaged = [&](std::string problem) {
        reading.status = Status::damaged;
        reading.problem = std::move(problem);
        return reading;
    };
    const auto unreadable = [&](int code) {
        reading.status = Status::unreadable;
        reading.code = code;
        return reading;
    };
    const std::string name = journal_path(folder);
    const pf::HostName where = pf::resolve(name);
    // Only a clean answer that nothing is there counts as absent. When the name cannot be
    // resolved, the code goes on, so that the failure is not mistaken for a missing journal here.
    if (where.error == pf::dos_error::none && !where.exists) return reading;
    // A directory, a FIFO, a device: nothing a run writes, and nothing to wait for.
    if (const std::string_view kind = pf::kind_of_name(name);
        !kind.empty() && kind != "a regular file")
        return damaged("JOURNAL.TXT is " + std::string(kind) + ", not a file");
    pf::FileHandle file;
    if (const int code = pf::open_file(name, pf::OpenMode::read_only, file); code != 0) {
        // The file may have gone since it was looked up, which is the same as never having been
        // there.
        if (code == pf::dos_error::file_not_found) return reading;
        // Put in its place since the look above.
        if (const std::string what = pf::refusal_reason(); !what.empty())
            return damaged("JOURNAL.TXT: " + what);
        return unreadable(code);
    }
    std::uint64_t size = 0;
    if (const int code = pf::file_size(file, size); code != 0) return unreadable(code);
    // Checked before the size is used to reserve memory, so a huge file costs none.
    if (size > journal_size_limit)
        return damaged("JOURNAL.TXT holds " + std::to_string(size) +
                       " bytes, more than any run writes");
    // The time is taken before the contents are judged, so a journal found damaged by the parser
    // still carries it. When neither time can be had, `written` keeps its default and the reading
    // goes on.
    if (pf::get_birth_time(file, reading.written) != 0)
        (void)pf::get_change_time(file, reading.written);
    std::string text;
    text.reserve(static_cast<std::size_t>(size));
    std::vector<char> block(pf::block_bytes);
    for (;;) {
        std::size_t got = 0;
        if (const int code = pf::read_file(file, block.data(), block.size(), got); code != 0)
            return unreadable(code);
        if (got == 0) break;
        text.append(block.data(), got);
        // The size taken earlier was only a snapshot. Without this second check a file that keeps
        // growing would be read for as long as it grows.
        if (text.size() > journal_size_limit) return damaged("JOURNAL.TXT grows while it is read");
    }
    (void)pf::close_file(file);
    ParsedJournal parsed = parse_journal(text);
    if (!parsed.journal) return damaged(std::move(parsed.problem));
    reading.status = Status::read;
    reading.journal = std::move(*parsed.journal);
    return reading;
}

int record_state(std::string_view folder, RunState state) {
    return append_line(folder, state_line(state, time_text()));
}

// All lines go through a single append_line() call, so a failed write or sync cuts the LEFT lines
// away together with FINISHED.
int record_finished(std::string_view folder, const std::vector<LeftFile> &left) {
    std::string text;
    for (const LeftFile &f : left)
        text += left_line(f);
    text += state_line(RunState::finished, time_text());
    return append_line(folder, text);
}

int look_at_file(const std::string &path, LeftFile &seen) {
    // Starts as a missing file and sets `present` only once every call has succeeded. After an
    // error `present` is still false, so the code must be looked at first; 0 with `present` false
    // means that there is no file.
    seen = {path, false, 0, 0, 0};
    if (!pf::file_exists(path)) return 0;
    pf::FileHandle file;
    if (const int code = pf::open_file(path, pf::OpenMode::read_only, file); code != 0) return code;
    if (const int code = pf::file_size(file, seen.size); code != 0) return code;
    pf::FileTime time;
    if (const int code = pf::get_file_time(file, time); code != 0) return code;
    if (const int code = pf::close_file(file); code != 0) return code;
    seen.present = true;
    seen.seconds = time.seconds;
    seen.nanoseconds = time.nanoseconds;
    return 0;
}

} // namespace torva::installation
