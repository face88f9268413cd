// One program at a time changes a BBS home. A program that changes files holds an exclusive
// flock(2) on the home directory itself from before its first look at BACKUP to its end: no
// file appears for DOS to see, and the kernel lets go of the lock when the holder dies, however
// it dies. Who holds it is read from /proc: /proc/locks names the process by the directory's
// device and inode, /proc/PID its name and start.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torva::platform {

// The exit code of a program that found another one working on the home: try again later
// (EX_TEMPFAIL). Nothing has been changed then.
inline constexpr int home_locked_code = 75;

// The program that holds a home's lock, as far as /proc tells of it.
struct LockHolder {
    int pid = 0;         // 0: /proc/locks names no process that can be seen
    std::string program; // "conv12to13", control bytes escaped; empty when unreadable
    std::string started; // local time, "14:30:05"; empty when unknown
};

// Takes the lock on the current directory for the rest of the program's life. Returns the
// holder when another program has it. A file system that cannot lock at all is run on
// unlocked; a home that cannot be opened ends the program with the failure report.
std::optional<LockHolder> lock_home();

// The live program that holds the lock on the current directory, without taking it; none when
// the lock is free or its holder is gone.
std::optional<LockHolder> home_lock_holder();

// "conv12to13 (process 4711, started 14:30:05) is working on C:\BBS; nothing has been
// changed.", or "Another program is working on C:\BBS; ..." when the holder cannot be named.
std::string home_locked_line(const LockHolder &holder, std::string_view home);

// What /proc knows of a process: its name (comm, else its executable's base name) and its
// start as local "HH:MM:SS". Shared with the search for emulators.
std::string process_name(int pid);
std::string process_start_time(int pid);

} // namespace torva::platform
