// What the all-or-nothing tests share: a picture of a whole drive, and runs of a program that
// fail or are killed at a chosen file operation (platform/fault_points.h).
#pragma once

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <thread>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "installation/journal.h"
#include "support/run_program.h"
#include "support/temp_drive.h"

namespace torva::testing {

// Every file (its bytes) and directory (with its permissions) under a folder, by relative
// path. A journal is shown by its name only: it holds the time of the run.
using Tree = std::map<std::string, std::string>;
inline Tree tree_of(const std::filesystem::path &root) {
    Tree out;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        if (entry.is_directory())
            out[relative] = "<dir " + std::to_string(st.st_mode & 07777) + ">";
        else if (!entry.is_regular_file()) // a FIFO or a device is never read: it may not end
            out[relative] = "<special " + std::to_string(st.st_mode) + ">";
        else if (entry.path().filename() == "JOURNAL.TXT")
            out[relative] = "<journal>";
        else
            out[relative] = TempDrive::read(entry.path());
    }
    return out;
}

// The paths in which two trees differ, one a line: empty when they are the same.
inline std::string differences(const Tree &now, const Tree &expected) {
    std::string out;
    for (const auto &[path, bytes] : now) {
        const auto other = expected.find(path);
        if (other == expected.end())
            out += "  added " + path + "\n";
        else if (other->second != bytes)
            out += "  changed " + path + "\n";
    }
    for (const auto &[path, bytes] : expected)
        if (now.find(path) == now.end()) out += "  missing " + path + "\n";
    return out;
}

// The tree without the backup folders.
inline Tree without_backup_folders(Tree tree) {
    for (auto it = tree.begin(); it != tree.end();)
        it = it->first.find("BACKUP") != std::string::npos ? tree.erase(it) : std::next(it);
    return tree;
}

// A run that stops at file operation `at` (0: none) with `code` ("5", "101" or "kill").
inline ProgramResult run_with_fault(const std::string &program,
                                    const std::vector<std::string> &arguments,
                                    const std::string &input, long at, const std::string &code,
                                    std::vector<std::string> environment = {}) {
    environment.push_back("TORVA_FAULT_AT=" + std::to_string(at));
    environment.push_back("TORVA_FAULT_CODE=" + code);
    return run_program(program, arguments, input, environment);
}

// Where the walks make their drives: a disk in memory when there is one, since every step of
// a run is put on the disk and a walk makes thousands of runs. A base class of a fixture, so
// that it comes before the fixture's drive; the variable is put back afterwards.
class OnMemoryDisk {
public:
    OnMemoryDisk() {
        if (const char *old = std::getenv("TMPDIR")) previous_ = old;
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec)) ::setenv("TMPDIR", "/dev/shm", 1);
    }
    ~OnMemoryDisk() {
        if (previous_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", previous_.c_str(), 1);
    }
    OnMemoryDisk(const OnMemoryDisk &) = delete;
    OnMemoryDisk &operator=(const OnMemoryDisk &) = delete;

private:
    std::string previous_;
};

// What the next run has to do after one that was cut short: a journal that stops at READY or
// UNDOING asks the roll-back question; a work folder or a rolled-back folder still there is
// removed quietly by any run.
enum class Leftover { none, quiet, question };
inline Leftover leftover_in(const std::filesystem::path &home) {
    Leftover found = Leftover::none;
    std::error_code ec;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(home, ec)) {
        const std::string name = entry.path().filename().string();
        // A backup that never took its name: removed, whatever its journal says.
        if (entry.path().string().find(".$$$") != std::string::npos) {
            found = Leftover::quiet;
            continue;
        }
        if (name != "JOURNAL.TXT") continue;
        const auto journal = installation::parse_journal(TempDrive::read(entry.path())).journal;
        if (!journal) continue;
        if (journal->state == installation::RunState::ready ||
            journal->state == installation::RunState::undoing)
            return Leftover::question;
        if (journal->state == installation::RunState::rolled_back) found = Leftover::quiet;
    }
    return found;
}

// The next run after one that was cut short: Y to the roll-back question when there is one,
// then N to the program's own question. None when nothing was left to put back.
// `no` is the answer that ends the program at its own first question.
inline ProgramResult run_after_kill(const std::string &program, const std::filesystem::path &home,
                                    long at = 0, const std::string &code = "kill",
                                    const std::string &no = "N") {
    switch (leftover_in(home)) {
    case Leftover::question:
        return run_with_fault(program, {}, "Y" + no, at, code);
    case Leftover::quiet:
        return run_with_fault(program, {}, no, at, code);
    case Leftover::none:
        break;
    }
    return ProgramResult{0, {}, {}};
}

// A run that is sent `signal` once its output shows `after` and `delay` has passed: its exit
// code and how long it took to end after the signal.
struct SignalledRun {
    int exit_code = -1;
    std::chrono::milliseconds latency{0};
    bool signalled = false;
};
inline SignalledRun run_and_signal(const std::string &program, const std::string &input,
                                   const std::string &after, std::chrono::microseconds delay,
                                   int signal) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("torva-signal-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    TempDrive::write(dir / "in", input);
    const pid_t pid = ::fork();
    if (pid == 0) {
        redirect_standard_files(dir / "in", dir / "out", dir / "err");
        ::execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    SignalledRun run;
    int status = 0;
    using clock = std::chrono::steady_clock;
    const auto give_up = clock::now() + std::chrono::seconds(20);
    bool ended = false;
    while (!ended && clock::now() < give_up &&
           TempDrive::read(dir / "out").find(after) == std::string::npos) {
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!ended) {
        std::this_thread::sleep_for(delay);
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
        const auto sent = clock::now();
        ::kill(pid, signal);
        run.signalled = true;
        ::waitpid(pid, &status, 0);
        run.latency = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - sent);
    }
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::filesystem::remove_all(dir);
    return run;
}

// The number of file operations of a run that nothing stops.
inline long count_operations(const std::string &program, const std::vector<std::string> &arguments,
                             const std::string &input, std::vector<std::string> environment = {}) {
    const std::filesystem::path tally =
        std::filesystem::temp_directory_path() / ("torva-tally-" + std::to_string(::getpid()));
    environment.push_back("TORVA_FAULT_TALLY=" + tally.string());
    const ProgramResult result = run_program(program, arguments, input, environment);
    const std::string text = TempDrive::read(tally);
    std::filesystem::remove(tally);
    if (result.exit_code != 0 || text.empty()) return -1;
    return std::stol(text);
}

} // namespace torva::testing
