// The home's lock: a second taker is told who holds it, from /proc, and a holder that dies lets
// go of it; the DOS names of host paths that the search for emulators shows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>

#include "platform/dos_fs.h"
#include "platform/emulator_processes.h"
#include "platform/home_lock.h"
#include "support/temp_drive.h"

namespace torva::testing {
namespace {

namespace pf = torva::platform;

// A child of this test that holds the lock on the current directory until it is killed.
class LockingChild {
public:
    LockingChild() {
        int ready[2];
        if (::pipe(ready) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            // The parent reads 'n' from a pipe the child could not write to.
            if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char ok = 'n';
        locked_ = ::read(ready[0], &ok, 1) == 1 && ok == 'y';
        ::close(ready[0]);
    }
    ~LockingChild() { kill(); }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    pid_t pid() const { return pid_; }
    bool locked() const { return locked_; }

private:
    pid_t pid_ = 0;
    bool locked_ = false;
};

// The start of a process as ps shows it ("Wed Dec 30 00:27:44 2026"): its time of day.
std::string start_by_ps(pid_t pid) {
    const std::string command = "ps -o lstart= -p " + std::to_string(pid) + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(command.c_str(), "r"), ::pclose);
    char line[128] = {};
    if (!pipe || std::fgets(line, sizeof line, pipe.get()) == nullptr) return {};
    const std::string text = line;
    const auto colon = text.find(':');
    return colon == std::string::npos || colon < 2 ? std::string() : text.substr(colon - 2, 8);
}

std::string own_name() {
    std::ifstream in("/proc/self/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

TEST(HomeLock, ASecondTakerIsToldWhoHoldsItAndAKilledHolderLetsGo) {
    TempDrive drive;
    LockingChild child;
    ASSERT_TRUE(child.locked());

    const auto seen = pf::home_lock_holder();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->pid, child.pid());
    // Only looked at: the child still holds it.
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);

    const auto refused = pf::lock_home();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->pid, child.pid());
    EXPECT_EQ(refused->program, own_name()); // a fork keeps its parent's name
    const std::string by_ps = start_by_ps(child.pid());
    if (!by_ps.empty()) {
        EXPECT_EQ(refused->started, by_ps);
    }
    EXPECT_EQ(pf::home_locked_line(*refused, "C:\\BBS"),
              own_name() + " (process " + std::to_string(child.pid()) + ", started " +
                  refused->started + ") is working on C:\\BBS; nothing has been changed.");

    child.kill();
    EXPECT_FALSE(pf::home_lock_holder());
    EXPECT_FALSE(pf::lock_home());
    // Taken now: this process holds it for the rest of its life.
    const auto held = pf::home_lock_holder();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->pid, ::getpid());
}

TEST(HomeLock, TheRefusalLineNamesTheHolderOrAnotherProgram) {
    struct Case {
        pf::LockHolder holder;
        const char *home;
        const char *line;
    };
    const Case cases[] = {
        {{4711, "conv12to13", "14:30:05"},
         "C:\\BBS",
         "conv12to13 (process 4711, started 14:30:05) is working on C:\\BBS; nothing has been "
         "changed."},
        {{4711, "TVSETUP", ""},
         "D:\\",
         "TVSETUP (process 4711) is working on D:\\; nothing has "
         "been changed."},
        {{0, "", ""},
         "C:\\BBS",
         "Another program is working on C:\\BBS; nothing has been changed."},
        {{4711, "", "14:30:05"},
         "C:\\BBS",
         "Another program is working on C:\\BBS; nothing has been changed."},
        {{1, "x", ""},
         "C:\\B\x1b[2J",
         "x (process 1) is working on C:\\B\\x1B[2J; nothing has been "
         "changed."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pf::home_locked_line(c.holder, c.home), c.line);
}

TEST(EmulatorProcesses, NamesOfEmulatorsAndDosNamesOfHostPaths) {
    for (const char *name : {"dosbox", "dosbox-staging", "dosbox-x", "dosemu", "dosemu.bin"})
        EXPECT_TRUE(pf::is_emulator_name(name)) << name;
    for (const char *name : {"sleep", "bash", "xdosbox", "DOSBOX.EXE.bak", ""})
        EXPECT_FALSE(pf::is_emulator_name(name)) << name;

    TempDrive drive;
    const auto on_drive = pf::dos_name_of_host_path(drive.home() / "GFILES" / "User.Lst");
    EXPECT_EQ(on_drive.value_or("none"), "C:\\BBS\\GFILES\\USER.LST");
    EXPECT_EQ(pf::dos_name_of_host_path(drive.root()).value_or("none"), "C:\\");
    EXPECT_FALSE(pf::dos_name_of_host_path(drive.root().parent_path() / "elsewhere"));
}

} // namespace
} // namespace torva::testing
