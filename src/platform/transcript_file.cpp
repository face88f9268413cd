/*
 * Pairs a descriptor, from standard output or a path, with a flag set for pipes and sockets; a
 * path is first tried as a new file, then opened as whatever stands there.
 */
#include "platform/transcript_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torva::platform {
namespace {

bool read_at_end(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

} // namespace

TranscriptTarget standard_output_target() {
    return {STDOUT_FILENO, read_at_end(STDOUT_FILENO)};
}

std::optional<TranscriptTarget> open_transcript_file(const std::string &path, std::string &why) {
    constexpr int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
    // O_EXCL makes the test for an existing name and the creation one step; even a dangling link
    // gives EEXIST.
    int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) {
        // Not waiting for a FIFO's reader here: one that has none is no place for a transcript.
        fd = ::open(path.c_str(), flags | O_NONBLOCK);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            ::close(fd);
            why = "the file exists; a transcript is written to a new file (remove it or name "
                  "another)";
            return std::nullopt;
        }
        // Back to blocking, so that a full pipe makes later writes wait instead of failing with
        // EAGAIN.
        if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    if (fd < 0) {
        // A FIFO without a reader fails the non-blocking open with ENXIO.
        why = errno == ENXIO ? "no program reads from it" : std::strerror(errno);
        return std::nullopt;
    }
    return TranscriptTarget{fd, read_at_end(fd)};
}

} // namespace torva::platform
