#include "setup/file_moves.h"

#include <optional>
#include <set>
#include <vector>

#include "console/progress.h"
#include "console/prompts.h"
#include "platform/dos_fs.h"
#include "platform/dos_names.h"
#include "platform/durable.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"

namespace torva::setup {
namespace {

// A move copies whole files of up to this size in one read and one write.
constexpr std::size_t few_copies = 8;

// Files that were there to move but stayed where they were.
int left_behind = 0;

using Identity = std::optional<platform::FileIdentity>;

// Whether the open source and the destination are one host file: the same DOS name, another
// drive over the same folder, a link. Copying a file onto itself would empty it.
bool same_file(const platform::FileHandle &source, const Identity &destination) {
    const auto identity = platform::file_identity(source);
    return identity && identity == destination;
}

// The files that the moves of this run have written. Two host names that DOS takes for one
// (WELCOME.ANS beside welcome.ans) both move to the same destination, and the second copy
// would replace the first, which has already lost its source.
std::set<std::pair<std::uint64_t, std::uint64_t>> &written_by_this_run() {
    static auto *written = new std::set<std::pair<std::uint64_t, std::uint64_t>>;
    return *written;
}

bool written_earlier(const Identity &destination) {
    return destination &&
           written_by_this_run().count({destination->device, destination->inode}) > 0;
}

void note_written(std::string_view destination) {
    if (const auto target = platform::file_identity(destination))
        written_by_this_run().insert({target->device, target->inode});
}

// The destination's own folder tells the free space where it really lies (a disk mounted
// below the drive's folder has its own); the drive's figure serves when it cannot be read.
std::int64_t disk_free_kb(std::string_view destination) {
    const std::string_view folder = platform::folder_part(destination);
    const std::int64_t free_here = folder.empty() ? -1 : platform::free_bytes_at(folder);
    return free_here >= 0 ? free_here / 1024 : free_kb(drive_of_path(destination));
}

FreeSpaceSource free_space_source = nullptr;

std::int64_t destination_free_kb(std::string_view destination) {
    return free_space_source != nullptr ? free_space_source(destination)
                                        : disk_free_kb(destination);
}

// A folder for the calls that take a directory: the current one for a name without a folder.
std::string folder_of(std::string_view name) {
    const std::string_view folder = platform::folder_part(name);
    return folder.empty() ? std::string(".") : std::string(folder);
}

// A copy made and waiting for the batch to be put on the disk.
struct PendingMove {
    std::string source;
    std::string work;
    std::string destination;
};

// The moves into one directory that are copied but not yet renamed into place.
struct Batch {
    std::string directory; // the full DOS path of the destination directory
    std::vector<PendingMove> moves;
    std::size_t renamed = 0;          // the first moves, whose copies have their names
    std::set<std::string> work_names; // full DOS paths
};

Batch &batch() {
    static auto *pending = new Batch;
    return *pending;
}

// A program that ends in the middle of a batch leaves no work copies behind: the destinations
// are as they were and every source is still in its place.
platform::ExitProc previous_exit = nullptr;
bool cleanup_installed = false;

// The work copy being written, until it joins the batch or is removed: a run that ends in
// the middle of it (a signal between two blocks) takes it away too.
std::string &copy_under_way() {
    static auto *work = new std::string;
    return *work;
}

void remove_pending_copies() {
    Batch &pending = batch();
    for (std::size_t i = pending.renamed; i < pending.moves.size(); ++i)
        platform::delete_file(pending.moves[i].work);
    pending.moves.clear();
    if (!copy_under_way().empty()) platform::delete_file(copy_under_way());
    copy_under_way().clear();
    platform::exit_proc() = previous_exit;
}

void install_cleanup() {
    if (cleanup_installed) return;
    previous_exit = platform::exit_proc();
    platform::exit_proc() = remove_pending_copies;
    cleanup_installed = true;
}

void add_to_batch(PendingMove move, std::string full_work) {
    install_cleanup();
    copy_under_way().clear();
    batch().work_names.insert(std::move(full_work));
    batch().moves.push_back(std::move(move));
}

// Starts the batch of moves into `directory`, finishing the batch of another directory.
void batch_into(std::string_view directory) {
    const std::string full = platform::full_path(directory);
    if (!batch().moves.empty() && batch().directory != full) finish_moves();
    batch().directory = full;
}

// Removes a copy that could not be completed.
void discard_copy(platform::FileHandle &copy, std::string_view work) {
    if (copy.is_open()) platform::close_file(copy);
    platform::delete_file(work);
    copy_under_way().clear();
}

// The first half of a move of a source that opened and is not the destination (whose host file
// is `target`, when there is one): the checks, and the copy under its work name, added to the
// batch.
MoveResult copy_into_batch(platform::FileHandle &from, std::string_view source,
                           std::string_view destination, Identity target) {
    MoveResult result;
    std::uint64_t size = 0;
    if (const int code = platform::file_size(from, size); code != 0)
        platform::fail_file_operation("seek", source, code);
    // A second move to a work name of the batch (a name DOS takes for one already moved, or
    // another name of one work name: A.B.ANS after A.C.ANS, USER.DIR after USER.LST): the
    // batch is finished first, so that no two copies are ever pending under one name and this
    // one sees what the first wrote.
    const std::string work = platform::work_path(destination);
    std::string full_work = platform::full_path(work);
    if (batch().work_names.count(full_work) > 0) {
        finish_moves();
        target = platform::file_identity(destination);
    }
    if (written_earlier(target)) {
        platform::close_file(from);
        result.done = false;
        result.written_earlier = true;
        return result;
    }
    // The copies of the batch hold their room until their sources go; when the room runs out,
    // finishing the batch may give it back (a move within one disk).
    const std::int64_t needed = static_cast<std::int64_t>(size / 1024) + 1;
    std::int64_t free = destination_free_kb(destination);
    if (needed >= free && !batch().moves.empty()) {
        finish_moves();
        free = destination_free_kb(destination);
    }
    if (needed >= free) {
        platform::close_file(from);
        result.done = false;
        result.no_space = true;
        return result;
    }

    platform::FileHandle to;
    install_cleanup();
    if (platform::check_create(destination) != 0 ||
        platform::create_work_file(work, source, to) != 0) {
        platform::close_file(from);
        result.done = false;
        return result;
    }
    copy_under_way() = work;

    // A destination that fills up after the check (another file system mounted below the
    // drive, other writers) ends like a failed check: the copy goes, the source stays.
    const auto fail_copy = [&](std::string_view operation, int code) {
        discard_copy(to, work);
        platform::close_file(from);
        if (code == platform::dos_error::disk_write_failed) {
            result.done = false;
            result.no_space = true;
            return;
        }
        platform::fail_file_operation(operation, destination, code);
    };

    static auto *buffer = new std::vector<unsigned char>(platform::block_bytes);
    console::Progress progress = console::start_progress(
        platform::escape_controls(platform::last_component(destination)), "bytes", size);
    for (std::uint64_t copied = 0;;) {
        // A signal ends the run between two blocks, not after the last: the exit chain removes
        // the unfinished copy and rolls the run back.
        platform::end_if_signalled();
        std::size_t got = 0;
        if (const int code = platform::read_file(from, buffer->data(), platform::block_bytes, got);
            code != 0) {
            discard_copy(to, work);
            platform::fail_file_operation("read", source, code);
        }
        if (const int code = platform::write_file(to, buffer->data(), got); code != 0) {
            fail_copy("write", code);
            return result;
        }
        if (got < platform::block_bytes) break;
        console::report_progress(progress, copied += got);
    }
    console::end_progress(progress);
    // The source's date and time, taken through the open files: failures change nothing.
    if (platform::FileTime time; platform::get_file_time(from, time) == 0)
        (void)platform::set_file_time(to, time);
    if (const int code = platform::close_file(to); code != 0) {
        fail_copy("close", code);
        return result;
    }
    if (const int code = platform::close_file(from); code != 0)
        platform::fail_file_operation("close", source, code);
    add_to_batch({std::string(source), work, std::string(destination)}, std::move(full_work));
    return result;
}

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

void finish_moves() {
    Batch &pending = batch();
    if (pending.moves.empty()) return;
    const std::string directory = folder_of(pending.moves.front().destination);
    // Every copy on the disk before any takes its name, and every name before a source goes.
    // A few copies are synced one by one; more at once with the file system, which also
    // writes out whatever else waits for that disk.
    if (pending.moves.size() < few_copies) {
        for (const PendingMove &move : pending.moves) {
            platform::FileHandle copy;
            int code = platform::open_file(move.work, platform::OpenMode::read_only, copy);
            if (code == 0) code = platform::sync_file(copy);
            if (code == 0) code = platform::close_file(copy);
            if (code != 0) platform::fail_file_operation("write", move.destination, code);
        }
    } else if (const int code = platform::sync_file_system(directory); code != 0) {
        platform::fail_file_operation("write", pending.moves.front().destination, code);
    }
    const std::string shown_directory = platform::escape_controls(pending.directory);
    console::Progress progress =
        console::start_progress(shown_directory, "copies in place", pending.moves.size());
    for (; pending.renamed < pending.moves.size(); ++pending.renamed) {
        const PendingMove &move = pending.moves[pending.renamed];
        if (const int code = platform::replace_file(move.work, move.destination,
                                                    platform::Attributes::of_work_file);
            code != 0)
            platform::fail_file_operation("rename", move.destination, code);
        note_written(move.destination);
        console::report_progress(progress, pending.renamed + 1);
    }
    console::end_progress(progress);
    if (const int code = platform::sync_directory(directory); code != 0)
        platform::fail_file_operation("write", directory, code);
    std::set<std::string> source_folders;
    progress = console::start_progress(shown_directory, "sources deleted", pending.moves.size());
    std::uint64_t deleted = 0;
    for (const PendingMove &move : pending.moves) {
        if (const int code = platform::delete_file(move.source); code != 0)
            platform::fail_file_operation("delete", move.source, code);
        source_folders.insert(folder_of(move.source));
        console::report_progress(progress, ++deleted);
    }
    console::end_progress(progress);
    pending.moves.clear();
    pending.renamed = 0;
    pending.work_names.clear();
    // A deletion that a power cut takes back leaves a file in both places, never in neither;
    // one the disk could not write is a failed write all the same.
    for (const std::string &folder : source_folders)
        if (const int code = platform::sync_directory(folder); code != 0)
            platform::fail_file_operation("write", folder, code);
}

MoveResult move_file(std::string_view source, std::string_view destination) {
    batch_into(platform::folder_part(destination).empty() ? std::string_view(".")
                                                          : platform::folder_part(destination));
    MoveResult result;
    platform::FileHandle from;
    if (platform::open_file(source, platform::OpenMode::read_write, from) != 0) {
        result.done = false;
    } else if (const Identity target = platform::file_identity(destination);
               same_file(from, target)) {
        result.in_place = true;
    } else {
        result = copy_into_batch(from, source, destination, target);
    }
    finish_moves();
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
    platform::FileHandle from;
    const bool opens = platform::open_file(name, platform::OpenMode::read_write, from) ==
                       platform::dos_error::none;
    // Why it did not open, when the file system says it: a FIFO or a device of the name is no
    // file to move, and stays as it is.
    const std::string refused = opens ? std::string() : platform::refusal_reason();
    const Identity target = opens ? platform::file_identity(destination) : Identity();
    if (opens && same_file(from, target)) {
        console::say_bullet(line + " (already in place, left as it is)");
        return;
    }
    console::say_bullet(line);
    batch_into(directory);
    MoveResult result;
    result.done = false;
    if (opens) result = copy_into_batch(from, name, destination, target);
    if (result.done) return;
    if (opens) ++left_behind;
    console::say_bullet(result.no_space ? "Move failed: Insufficient space!!\a"
                                        : "Move failed!!\a");
    if (!refused.empty()) console::say_bullet("(" + platform::escape_controls(refused) + ")");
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
