/*
 * Walks the numbered entries of /proc and stops at the first process that passes the name test and
 * has a path on a mapped drive. The name is tested before the descriptors, so the longer walk is
 * made for likely emulators only. Errors while reading /proc land in error codes, so a process
 * that ends meanwhile is passed over.
 */
#include "platform/emulator_processes.h"

#include <cstdlib>
#include <filesystem>

#include "platform/dos_fs.h"
#include "platform/failure.h"
#include "platform/home_lock.h"

namespace torva::platform {
namespace fs = std::filesystem;

namespace {

// Where a /proc link leads, when it is a host path (not a pipe or a socket). A file deleted
// since it was opened still names the folder the emulator works in.
std::optional<fs::path> link_target(const fs::path &link) {
    std::error_code ec;
    std::string target = fs::read_symlink(link, ec).string();
    if (ec || !target.starts_with('/')) return std::nullopt;
    // The suffix is 10 characters long: "/srv/A.LST (deleted)" becomes "/srv/A.LST".
    if (target.ends_with(" (deleted)")) target.resize(target.size() - 10);
    return fs::path(target);
}

std::optional<EmulatorSighting> sighting_of(int pid) {
    const fs::path base = "/proc/" + std::to_string(pid);
    std::string program = process_name(pid);
    if (!is_emulator_name(program)) {
        // A process can change its own name, so the executable's gets a second chance;
        // process_name escapes its result, this one is escaped below.
        const auto exe = link_target(base / "exe");
        if (!exe || !is_emulator_name(exe->filename().string())) return std::nullopt;
        program = escape_controls(exe->filename().string());
    }
    std::error_code ec;
    // An open file is preferred to the working directory; an unreadable fd folder just ends the
    // loop.
    for (fs::directory_iterator it(base / "fd", ec), end; !ec && it != end; it.increment(ec))
        if (const auto target = link_target(it->path()))
            if (const auto name = dos_name_of_host_path(*target))
                return EmulatorSighting{pid, program, escape_controls(*name), false};
    if (const auto cwd = link_target(base / "cwd"))
        if (const auto name = dos_name_of_host_path(*cwd))
            return EmulatorSighting{pid, program, escape_controls(*name), true};
    return std::nullopt;
}

} // namespace

// A case-sensitive prefix test: "dosbox-x" passes, "DOSBox" does not.
bool is_emulator_name(std::string_view name) {
    return name.starts_with("dosbox") || name.starts_with("dosemu");
}

std::optional<EmulatorSighting> emulator_on_drives() {
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        char *rest = nullptr;
        const long pid = std::strtol(entry.c_str(), &rest, 10);
        // "self" converts to 0 and is skipped.
        if (pid <= 0 || *rest != '\0') continue;
        if (auto sighting = sighting_of(static_cast<int>(pid))) return sighting;
    }
    return std::nullopt;
}

std::string sighting_text(const EmulatorSighting &sighting) {
    const std::string who = sighting.program + " (process " + std::to_string(sighting.pid) + ")";
    return sighting.working_directory ? who + " has its working directory in " + sighting.dos_name
                                      : who + " has " + sighting.dos_name + " open";
}

} // namespace torva::platform
