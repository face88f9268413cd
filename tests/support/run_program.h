// Runs a program with an environment addition, input bytes on its standard input, and collects
// its standard output, standard error and exit code.
#pragma once

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/temp_drive.h"

namespace torva::testing {

// In a child about to start a program: its standard input, output and error from and to the
// named files. A child that cannot open them ends at once (126), rather than run the program
// on the test's own.
inline void redirect_standard_files(const std::filesystem::path &in,
                                    const std::filesystem::path &out,
                                    const std::filesystem::path &err) {
    if (std::freopen(in.c_str(), "rb", stdin) == nullptr ||
        std::freopen(out.c_str(), "wb", stdout) == nullptr ||
        std::freopen(err.c_str(), "wb", stderr) == nullptr)
        ::_exit(126);
}

struct ProgramResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// `arguments` and `environment` ("NAME=value") are passed as given; the program runs in the
// current directory. With `kill_when`, which is asked every 200 microseconds while the
// program runs, the program is killed (SIGKILL) as soon as it says so, as a power cut would
// stop it (exit code 137 when it was killed).
inline ProgramResult run_program(const std::string &program,
                                 const std::vector<std::string> &arguments,
                                 const std::string &input = {},
                                 const std::vector<std::string> &environment = {},
                                 const std::function<bool()> &kill_when = {}) {
    char dir_pattern[] = "/tmp/torva-run-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(dir_pattern);
    const auto in_path = dir / "in", out_path = dir / "out", err_path = dir / "err";
    {
        std::ofstream in(in_path, std::ios::binary);
        in.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    ProgramResult result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        redirect_standard_files(in_path, out_path, err_path);
        for (const auto &assignment : environment)
            ::putenv(const_cast<char *>(assignment.c_str()));
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const auto &a : arguments)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (kill_when) {
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (kill_when()) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            ::usleep(200);
        }
    } else {
        ::waitpid(pid, &status, 0);
    }
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = read_file_bytes(out_path);
    result.err = read_file_bytes(err_path);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return result;
}

// Adds `library` to those the program is started with (LD_PRELOAD), after any the environment
// names already. The sanitizer runtime of the test build wants to be loaded first, and a
// preloaded library comes before it: its check is turned off.
inline void add_preload(std::vector<std::string> &environment, const std::string &library) {
    for (std::string &assignment : environment)
        if (assignment.starts_with("LD_PRELOAD=")) {
            assignment += ":" + library;
            return;
        }
    environment.push_back("LD_PRELOAD=" + library);
    environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
}

// The environment that runs a program under faketime at `moment` ("2026-12-23 10:00:00"), so
// that the dates and times it writes are known; empty when faketime is not installed.
inline std::vector<std::string> fixed_time_environment(const std::string &moment) {
    for (const char *library : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                                "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                                "/usr/lib/faketime/libfaketime.so.1"})
        if (std::filesystem::exists(library)) {
            std::vector<std::string> environment{"FAKETIME=@" + moment};
            add_preload(environment, library);
            return environment;
        }
    return {};
}

} // namespace torva::testing
