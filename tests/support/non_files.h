// What may stand under a data file's name and is no file: a FIFO (a read waits for a writer),
// a link to /dev/zero (bytes for ever), a socket, and a directory. Each is made at a host path
// and named as the programs name it.
#pragma once

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace torva::testing {

// A run that does not end within `deadline` is killed, so that a wait that comes back fails its
// test and the suite goes on; a refusal is made within `prompt`, a fraction of a run.
inline constexpr auto deadline = std::chrono::seconds(10);
inline constexpr auto prompt = std::chrono::seconds(1);

struct NonFile {
    const char *kind; // "a FIFO", as refusal_reason() and the tools name it
    // Makes it at the path; false where the host cannot.
    std::function<bool(const std::filesystem::path &)> make;
};

inline bool make_socket(const std::filesystem::path &at) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || at.native().size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, at.c_str());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// The FIFO, the device and the socket; with the directory too when `with_directory`.
inline std::vector<NonFile> non_files(bool with_directory = false) {
    std::vector<NonFile> kinds{
        {"a FIFO", [](const std::filesystem::path &at) { return ::mkfifo(at.c_str(), 0644) == 0; }},
        {"a character device",
         [](const std::filesystem::path &at) {
             std::error_code ec;
             std::filesystem::create_symlink("/dev/zero", at, ec);
             return !ec;
         }},
        {"a socket", make_socket}};
    if (with_directory)
        kinds.push_back({"a directory", [](const std::filesystem::path &at) {
                             return std::filesystem::create_directory(at);
                         }});
    return kinds;
}

} // namespace torva::testing
