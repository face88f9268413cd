#include "platform/home_lock.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/failure.h"

namespace torva::platform {
namespace fs = std::filesystem;

namespace {

std::string proc_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether one of the process's descriptors is the directory (a second look, for file systems
// whose stat devices differ from those /proc/locks shows).
bool holds_directory(int pid, const struct stat &directory) {
    std::error_code ec;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end;
         !ec && it != end; it.increment(ec)) {
        struct stat seen {};
        if (::stat(it->path().c_str(), &seen) == 0 && seen.st_dev == directory.st_dev &&
            seen.st_ino == directory.st_ino)
            return true;
    }
    return false;
}

// The process /proc/locks names as the holder of a flock on the directory; 0 when none.
// A line: "1: FLOCK  ADVISORY  WRITE 4711 fe:00:247066 0 EOF"; a waiter's has "->" after the
// number.
int locking_pid(const struct stat &directory) {
    std::istringstream locks(proc_text("/proc/locks"));
    const std::string exact = [&] {
        char id[64];
        std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(directory.st_dev),
                      minor(directory.st_dev), static_cast<unsigned long long>(directory.st_ino));
        return std::string(id);
    }();
    const std::string inode = ":" + std::to_string(directory.st_ino);
    int same_inode = 0;
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid_text, id;
        fields >> number >> kind;
        if (kind == "->") fields >> kind;
        fields >> mode >> access >> pid_text >> id;
        if (kind != "FLOCK" || access != "WRITE") continue;
        int pid = 0;
        try {
            pid = std::stoi(pid_text);
        } catch (...) {
            continue;
        }
        if (pid <= 0) continue;
        if (id == exact) return pid;
        if (same_inode == 0 && id.ends_with(inode) && holds_directory(pid, directory))
            same_inode = pid;
    }
    return same_inode;
}

std::optional<LockHolder> holder_of(const struct stat &directory) {
    const int pid = locking_pid(directory);
    if (pid == 0 || !fs::exists("/proc/" + std::to_string(pid))) return std::nullopt;
    return LockHolder{pid, process_name(pid), process_start_time(pid)};
}

} // namespace

std::string process_name(int pid) {
    const std::string base = "/proc/" + std::to_string(pid);
    std::string name = proc_text(base + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    if (name.empty()) {
        std::error_code ec;
        name = fs::read_symlink(base + "/exe", ec).filename().string();
        if (name.ends_with(" (deleted)")) name.resize(name.size() - 10);
    }
    return escape_controls(name);
}

std::string process_start_time(int pid) {
    // The start, in clock ticks since boot, is the 22nd field of /proc/PID/stat; the name in
    // the second may hold spaces and parentheses, so the fields are counted after its last ")".
    const std::string stat = proc_text("/proc/" + std::to_string(pid) + "/stat");
    const auto name_end = stat.rfind(')');
    if (name_end == std::string::npos) return {};
    std::istringstream fields(stat.substr(name_end + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    unsigned long long ticks = 0;
    long long boot = -1;
    try {
        ticks = std::stoull(field);
    } catch (...) {
        return {};
    }
    std::istringstream system(proc_text("/proc/stat"));
    for (std::string line; std::getline(system, line);)
        if (line.starts_with("btime ")) boot = std::atoll(line.c_str() + 6);
    const long per_second = ::sysconf(_SC_CLK_TCK);
    if (boot <= 0 || per_second <= 0) return {};
    const std::time_t started = static_cast<std::time_t>(
        boot + static_cast<long long>(ticks / static_cast<unsigned long long>(per_second)));
    std::tm local{};
    if (::localtime_r(&started, &local) == nullptr) return {};
    char text[16];
    if (std::strftime(text, sizeof text, "%H:%M:%S", &local) == 0) return {};
    return text;
}

std::optional<LockHolder> lock_home() {
    // Kept open to the end: the lock goes with the descriptor, and with the process.
    static int descriptor = -1;
    if (descriptor >= 0) return std::nullopt;
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail_file_operation("open", full_path("."), dos_code_from_errno(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        descriptor = fd;
        return std::nullopt;
    }
    const int error = errno;
    struct stat directory {};
    const bool seen = ::fstat(fd, &directory) == 0;
    ::close(fd);
    // A file system without locks: nothing to hold, and nothing else would be safer.
    if (error != EWOULDBLOCK) return std::nullopt;
    if (!seen) return LockHolder{};
    return holder_of(directory).value_or(LockHolder{});
}

std::optional<LockHolder> home_lock_holder() {
    struct stat directory {};
    if (::stat(".", &directory) != 0) return std::nullopt;
    return holder_of(directory);
}

std::string home_locked_line(const LockHolder &holder, std::string_view home) {
    std::string who = "Another program";
    if (holder.pid > 0 && !holder.program.empty()) {
        who = holder.program + " (process " + std::to_string(holder.pid);
        if (!holder.started.empty()) who += ", started " + holder.started;
        who += ")";
    }
    return who + " is working on " + escape_controls(home) + "; nothing has been changed.";
}

} // namespace torva::platform
