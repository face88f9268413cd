#include "setup/file_moves.h"

#include <algorithm>
#include <vector>

#include "console/prompts.h"
#include "platform/dos_fs.h"
#include "platform/dos_names.h"
#include "platform/failure.h"

namespace torva::setup {
namespace {

constexpr std::size_t copy_block = 16384;

// Files that were there to move but stayed where they were.
int left_behind = 0;

// Whether both names stand for one file: the same DOS name, or two names of one host file
// (another drive over the same folder, a link). Copying a file onto itself would empty it.
bool same_file(std::string_view source, std::string_view destination) {
    if (platform::full_path(source) == platform::full_path(destination)) return true;
    const auto a = platform::file_identity(source);
    return a && a == platform::file_identity(destination);
}

// Removes a copy that could not be completed, so that no short file stands in the destination
// directory where the BBS would take it for the real one.
void discard_copy(platform::FileHandle &copy, std::string_view destination) {
    if (copy.is_open()) platform::close_file(copy);
    platform::delete_file(destination);
}

// The files that the moves of this run have written. Two host names that DOS takes for one
// (WELCOME.ANS beside welcome.ans) both move to the same destination, and the second copy
// would replace the first, which has already lost its source.
std::vector<platform::FileIdentity> &written_by_this_run() {
    static std::vector<platform::FileIdentity> written;
    return written;
}

bool written_earlier(std::string_view destination) {
    const auto target = platform::file_identity(destination);
    if (!target) return false;
    const auto &written = written_by_this_run();
    return std::find(written.begin(), written.end(), *target) != written.end();
}

void note_written(std::string_view destination) {
    if (const auto target = platform::file_identity(destination))
        written_by_this_run().push_back(*target);
}

// The destination's own folder tells the free space where it really lies (a disk mounted
// below the drive's folder has its own); the drive's figure serves when it cannot be read.
std::int64_t disk_free_kb(std::string_view destination) {
    const std::string_view folder = platform::folder_part(destination);
    const std::int64_t free_here = folder.empty() ? -1 : platform::free_bytes_at(folder);
    return free_here >= 0 ? free_here / 1024 : free_kb(drive_of_path(destination));
}

FreeSpaceSource free_space_source = nullptr;

} // namespace

std::int64_t free_kb(int drive_number) {
    return platform::free_bytes(drive_number) / 1024;
}

void set_free_space_source(FreeSpaceSource source) {
    free_space_source = source;
}

int drive_of_path(std::string_view path) {
    const std::string full = platform::full_path(path);
    if (full.empty()) return 0;
    return static_cast<unsigned char>(full[0]) - 64;
}

MoveResult move_file(std::string_view source, std::string_view destination) {
    MoveResult result;
    platform::FileHandle from;
    if (platform::open_file(source, platform::OpenMode::read_write, from) != 0) {
        result.done = false;
        return result;
    }
    if (same_file(source, destination)) {
        result.in_place = true;
        return result;
    }

    std::uint64_t size = 0;
    if (const int code = platform::file_size(from, size); code != 0)
        platform::fail_file_operation("seek", source, code);
    if (written_earlier(destination)) {
        platform::close_file(from);
        result.done = false;
        result.written_earlier = true;
        return result;
    }
    const std::int64_t free_space =
        free_space_source != nullptr ? free_space_source(destination) : disk_free_kb(destination);
    const std::int64_t needed = static_cast<std::int64_t>(size / 1024) + 1;
    if (needed >= free_space) {
        platform::close_file(from);
        result.done = false;
        result.no_space = true;
        return result;
    }

    platform::FileHandle to;
    if (platform::create_file(destination, to, source) != 0) {
        platform::close_file(from);
        result.done = false;
        return result;
    }

    // A destination that fills up after the check (another file system mounted below the
    // drive, other writers) ends like a failed check: the copy goes, the source stays.
    const auto fail_copy = [&](std::string_view operation, int code) {
        discard_copy(to, destination);
        platform::close_file(from);
        if (code == platform::dos_error::disk_write_failed) {
            result.done = false;
            result.no_space = true;
            return;
        }
        platform::fail_file_operation(operation, destination, code);
    };

    std::vector<unsigned char> buffer(copy_block);
    for (;;) {
        std::size_t got = 0;
        if (const int code = platform::read_file(from, buffer.data(), copy_block, got); code != 0) {
            discard_copy(to, destination);
            platform::fail_file_operation("read", source, code);
        }
        if (const int code = platform::write_file(to, buffer.data(), got); code != 0) {
            fail_copy("write", code);
            return result;
        }
        if (got < copy_block) break;
    }
    // The copy is on the disk before the source goes.
    if (const int code = platform::sync_file(to); code != 0) {
        fail_copy("write", code);
        return result;
    }
    if (const int code = platform::close_file(to); code != 0) {
        fail_copy("close", code);
        return result;
    }
    if (const int code = platform::close_file(from); code != 0)
        platform::fail_file_operation("close", source, code);

    copy_file_time(source, destination);
    note_written(destination);
    if (const int code = platform::delete_file(source); code != 0)
        platform::fail_file_operation("delete", source, code);
    return result;
}

void copy_file_time(std::string_view source, std::string_view destination) {
    platform::FileTime time;
    if (platform::get_file_time(source, time) != 0) return;
    platform::set_file_time(destination, time);
}

void move_to_dir(std::string_view name, std::string_view directory) {
    const std::string_view file_name = platform::last_component(name);
    const std::string destination = std::string(directory) + std::string(file_name);
    const std::string line = platform::escape_controls(name) + "\x03\x09 --\x10 \x03\x0b" +
                             platform::escape_controls(directory);

    // The bullet line is shown before the move, so that it stands above a failure report.
    // A file that is already where it belongs says so on its own line instead.
    platform::FileHandle probe;
    const bool opens = platform::open_file(name, platform::OpenMode::read_write, probe) ==
                       platform::dos_error::none;
    if (probe.is_open()) platform::close_file(probe);
    if (opens && same_file(name, destination)) {
        console::say_bullet(line + " (already in place, left as it is)");
        return;
    }
    console::say_bullet(line);
    const MoveResult result = move_file(name, destination);
    if (result.done) return;
    if (opens) ++left_behind;
    console::say_bullet(result.no_space ? "Move failed: Insufficient space!!\a"
                                        : "Move failed!!\a");
    // Two files whose names differ only in case: the SysOp learns why the second stays.
    if (result.written_earlier)
        console::say_bullet("(a file of that name was moved there in this run; this one stays)");
}

int files_left_behind() {
    return left_behind;
}

void move_matching(std::string_view mask, std::string_view directory) {
    for (const auto &entry : platform::find_entries(mask))
        move_to_dir(entry.name, directory);
}

} // namespace torva::setup
