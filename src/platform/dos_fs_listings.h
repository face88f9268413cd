// The listings of host directories that a run keeps, so that finding a name without regard to
// case reads a directory once per run rather than once per lookup. A listing is kept per
// directory (the same whatever path or drive leads to it) and is exact for every change this
// process makes through the DOS file system: each change notes the entry it added or removed.
// Changes by other processes are seen by the directory's modification and change times, which
// every use compares; one in the same clock tick as a change of ours may go unseen, as it may
// under a DOS emulator's own directory cache.
#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>

namespace torva::platform::listings {

// Whether listings are kept: off until the program asks for them, so that code that changes a
// directory behind the DOS file system's back (the tests) always reads it anew.
bool enabled();
void enable();
void disable(); // and forget every listing

// The entry of the directory `folder_path` (whose stat is `folder`) that the upper-case DOS
// name `component` stands for: the exact name, otherwise the first name byte-wise that equals
// it without regard to ASCII case. None when there is no such entry.
std::optional<std::string> find(const std::string &folder_path, const struct stat &folder,
                                const std::string &component);

// A change this process made in the directory open as `folder_fd`: the entry `name` came or
// went. A listing of it is brought up to date; a directory removed forgets its own listing.
void added(int folder_fd, const std::string &name);
void removed(int folder_fd, const std::string &name);
void directory_removed(const struct stat &directory);

// One operation of the DOS file system, from its start to its end (the calls it makes of its
// own are part of the outermost one). Within it each folder on the way to a name is asked for
// its times once, however often the operation looks names up in it; a change the operation
// makes forgets what it was told, and the next operation asks again, so that a change by
// another program between two operations is seen.
class Operation {
public:
    Operation();
    ~Operation();
    Operation(const Operation &) = delete;
    Operation &operator=(const Operation &) = delete;
};

// The number of the operation under way (a new one for each outermost operation), zero when
// none is: what is learnt of the host during one operation is good for its whole length.
unsigned long current_operation();

// The stat of a folder, taken once per operation (see Operation); false when it cannot be
// taken.
bool folder_stat(const std::string &folder_path, struct stat &out);

} // namespace torva::platform::listings
