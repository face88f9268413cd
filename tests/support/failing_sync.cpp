// Preloaded into a program under test (LD_PRELOAD), this makes every fsync, fdatasync and
// syncfs of one host file or directory fail with EIO, as a disk that cannot write back what it
// was given reports it:
//   TORVA_FAIL_SYNC=PATH  the host path of that file or directory, absolute or from the
//                         program's working directory. A sync fails when its file is the one
//                         the path names at that moment (the same device and inode). A full
//                         path and not a final name, since one work name (USER.$$$) stands in
//                         several folders of an installation; and the identity, not the name
//                         /proc/self/fd gives, since a file made unnamed and linked to its name
//                         afterwards keeps its unnamed path there.
//   TORVA_FAIL_SYNC_AFTER=N  the first N syncs of it succeed and the later ones fail, so that
//                         a test reaches the last of several syncs of one directory
//   TORVA_SYNC_TALLY=FILE  the number of syncs of it so far is written to FILE at each one
// Every other sync, and every sync without the variable, goes to the kernel as usual. The
// programs reach these calls only through the C library's entry points, which this takes over.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool is_named(int fd, const char *named_path) {
    struct stat named {}, synced {};
    return ::stat(named_path, &named) == 0 && ::fstat(fd, &synced) == 0 &&
           named.st_dev == synced.st_dev && named.st_ino == synced.st_ino;
}

void write_tally(const char *tally, long count) {
    const int out = ::open(tally, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return;
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%ld\n", count);
    (void)!::write(out, digits, static_cast<std::size_t>(length));
    ::close(out);
}

bool sync_fails(int fd) {
    const char *failing = std::getenv("TORVA_FAIL_SYNC");
    if (failing == nullptr || *failing == '\0') return false;
    // The program's errno stays as it was when the sync goes on.
    const int program_errno = errno;
    bool fails = false;
    if (is_named(fd, failing)) {
        static long syncs = 0;
        ++syncs;
        const char *after = std::getenv("TORVA_FAIL_SYNC_AFTER");
        fails = syncs > (after != nullptr ? std::atol(after) : 0);
        if (const char *tally = std::getenv("TORVA_SYNC_TALLY")) write_tally(tally, syncs);
    }
    errno = program_errno;
    return fails;
}

int sync_call(long number, int fd) {
    if (sync_fails(fd)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(number, fd));
}

} // namespace

extern "C" {

int fsync(int fd) {
    return sync_call(SYS_fsync, fd);
}

int fdatasync(int fd) {
    return sync_call(SYS_fdatasync, fd);
}

int syncfs(int fd) noexcept {
    return sync_call(SYS_syncfs, fd);
}

} // extern "C"
