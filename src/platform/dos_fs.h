// The DOS file system over the host: drive letters mapped to host folders, DOS path expansion,
// names matched without regard to case, DOS wildcards, and DOS error codes. This is the one
// place that knows the host is not DOS.
//
// Drives: TORVA_DRIVE_<letter>=<host folder> mounts that folder as the drive. With no mapping
// for C:, drive C: is the host root "/". The current drive and directory are those of the
// process's working directory: the mapped drive whose folder holds it (the deepest one).
//
// Names: each component is matched exactly first, then without regard to ASCII case (among
// several case-insensitive matches the one that sorts first byte-wise wins); a name that does
// not exist yet is created in upper case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torva::platform {

// DOS error codes, as the programs report them.
namespace dos_error {
inline constexpr int none = 0;
inline constexpr int file_not_found = 2;
inline constexpr int path_not_found = 3;
inline constexpr int access_denied = 5;
inline constexpr int read_past_end = 100;
inline constexpr int disk_write_failed = 101;
} // namespace dos_error

// The DOS code for a host errno (ENOENT 2, ENOTDIR 3, EACCES/EPERM/EROFS/EEXIST 5,
// ENOSPC/EFBIG/EDQUOT 101, anything else 5).
int dos_code_from_errno(int host_errno);

// "file not found", "path not found", "access denied", "read past end of file",
// "disk full or write failed".
std::string describe_dos_error(int code);

// ---- Drives and path expansion -------------------------------------------------------------

// The host folder of a drive letter (A-Z, either case); empty when the drive is not mapped.
std::optional<std::filesystem::path> drive_folder(char drive);

// The current drive letter and directory, as DOS reports it: "C:\BBS", "C:\" at a root.
// Empty when the working directory lies under no mapped drive.
std::optional<std::string> current_directory();

// The DOS name of a host path that lies under a folder mapped as a drive
// ("/srv/dos/BBS/GFILES/USER.LST" -> "C:\BBS\GFILES\USER.LST"); none when no drive holds it.
std::optional<std::string> dos_name_of_host_path(const std::filesystem::path &host);

// The message for a working directory under no mapped drive, naming the variable to set.
std::string unmapped_directory_message();

// Full expansion of a DOS name: a missing drive is the current drive, a relative path is taken
// from the current directory, "." and ".." are resolved, letters become upper case, "/" and
// "\" both separate, a bare drive is its root. "C:\BBS\GFILES", "C:\".
std::string full_path(std::string_view name);

// The path with every trailing backslash removed ("C:\BBS\\" -> "C:\BBS"): the form in which
// DOS makes or removes a directory.
std::string strip_trailing_backslashes(std::string_view path);

// Where a DOS name lives on the host. `exists` tells whether the last component was found;
// when it was not, `host` names it in upper case in its (existing) parent directory.
// Error path_not_found when a directory on the way does not exist or the drive is not mapped.
struct HostName {
    std::filesystem::path host;
    bool exists = false;
    int error = dos_error::none;
};
HostName resolve(std::string_view name);

// The host file a name stands for, the same whatever name, drive or link leads to it; none
// when the name names nothing.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity &) const = default;
};
std::optional<FileIdentity> file_identity(std::string_view name);

// ---- Files ---------------------------------------------------------------------------------

// An open host file. Move-only; the destructor closes a file that is still open.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(FileHandle &&other) noexcept : fd_(other.release()) {}
    FileHandle &operator=(FileHandle &&other) noexcept;
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    ~FileHandle();

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// The host file an open file is.
std::optional<FileIdentity> file_identity(const FileHandle &file);

enum class OpenMode { read_only, read_write };

// Who may use a file that is made anew, where no file of its name is there to take the mode
// of: everyone the process's umask lets, or only its owner and group (files that hold
// passwords).
enum class NewFileAccess { everyone, owner_and_group };

// Each returns a DOS error code, 0 on success.
//
// Only regular files are files: a name that stands for a FIFO, a device, a socket or a
// directory (also through a link) is refused with 5, as DOS refuses to open a device as a file,
// and refusal_reason() says what it is ("it is a FIFO, not a file"). A FIFO would make the
// program wait for a writer that never comes, a device such as /dev/zero give bytes for ever.
// The open itself does not wait, and it is the open file that is looked at, so that nothing
// put in the name's place meanwhile is read.
//
// Changes stay on the drives: a name that leads off every folder mapped as a drive (through a
// link at the name or at a folder on its way, also one put there while the program runs) is
// refused with 5 before anything is changed, and refusal_reason() names the link. Reading
// through such a link is allowed. A file or directory a program running as root makes takes
// the owner and group of the directory it is made in, so that the BBS's account can use it.
int open_file(std::string_view name, OpenMode mode, FileHandle &out);
// Called by open_file with the full DOS name and what it is when a name is no file, before
// the 5 is given: a tool that only reads (tvcheck) ends there with a line of its own, where a
// program reports the failed open. None by default.
using NonFileHandler = void (*)(const std::string &dos_name, std::string_view kind);
void on_non_file(NonFileHandler handler);
// The same for reading a host file by its host path (a tool's argument): 0, or the DOS code,
// with `kind` saying what the name stands for when it is no regular file ("a FIFO").
int open_host_file(const std::filesystem::path &host, FileHandle &out, std::string &kind);
// What a file of the host mode is, in words: "a FIFO", "a character device", "a block device",
// "a socket", "a directory", "a regular file".
std::string_view kind_of_entry(unsigned mode);
// What the name stands for, links followed, in those words; empty when it names nothing. For a
// reader that says so itself rather than have open_file refuse it.
std::string_view kind_of_name(std::string_view name);
// Truncates an existing file. With a model, the file takes the model's mode, owner and group
// before its first byte is written, as a moved file keeps who may read it.
int create_file(std::string_view name, FileHandle &out, std::string_view model_name = {});
// Creates a work file (NAME.$$$) as a new file of its own, from its first byte with the mode
// of the data file it will replace (never wider) and its owner and group where the program may
// give them; without a data file, `access` says who may use it. A leftover of that name from
// an earlier run is removed first; a symbolic link of that name is removed, never followed, so
// whatever it points to is not truncated. 5 for a directory or a read-only file of the name.
int create_work_file(std::string_view work_name, std::string_view data_name, FileHandle &out,
                     NewFileAccess access = NewFileAccess::everyone);
// Creates a new file that takes the mode, owner and group of `model_name` from its first byte,
// as a copy of it should (a backup copy). 5 when the name exists.
int create_copy_file(std::string_view name, std::string_view model_name, FileHandle &out);
// The bytes of one read and one write of a copy, a check or a conversion: large enough that
// the calls cost nothing beside the disk, small enough that a signal is acted on at once.
inline constexpr std::size_t block_bytes = 256 * 1024;
int read_file(FileHandle &file, void *buffer, std::size_t count, std::size_t &got);
int write_file(FileHandle &file, const void *buffer, std::size_t count); // short write: 101
int seek_file(FileHandle &file, std::uint64_t byte_position);
int file_size(FileHandle &file, std::uint64_t &size);
int sync_file(FileHandle &file); // to the disk, before a work file replaces a data file
// Sends the bytes from `begin` to `end` of a file that is written from start to end on their
// way to the disk without waiting for them, then waits for the part sent before, from
// `earlier` to `begin`: the disk writes one part while the program makes the next, and the
// final sync_file has little left to do. Only sync_file makes a file durable; a failure here
// shows there.
void write_behind(FileHandle &file, std::uint64_t earlier, std::uint64_t begin, std::uint64_t end);
int close_file(FileHandle &file);
// Cuts an open file back to `size` bytes: how a write whose sync failed is taken back.
int truncate_file(FileHandle &file, std::uint64_t size);
// Everything written to the file system that holds a directory, put on the disk in one go:
// the many files of one batch of moves cost one sync, not one each. 101 when a write failed.
int sync_file_system(std::string_view directory);

// Whole-file operations.
bool file_exists(std::string_view name);  // an existing entry that is not a directory
bool entry_exists(std::string_view name); // any directory entry, directories included
int rename_file(std::string_view old_name, std::string_view new_name); // 5 when new exists
// Puts a work file in the place of a data file, atomically. The new file keeps the mode, owner
// and group of the one it replaces (an owner the program may not give is left), or with
// of_work_file those the work file was given (a moved file keeps its own); a data file that is
// a symbolic link is replaced where it really lies and the link stays. 5 when the data file is
// read-only or a directory.
// A target name that is not there is made as DOS makes a new name (cut to 8.3, so that a long
// name finds the file DOS would), or with as_named exactly as named, long or not: how a file is
// put back under the name it had.
enum class Attributes { of_replaced_file, of_work_file };
enum class NewName { as_dos_makes_it, as_named };
int replace_file(std::string_view work_name, std::string_view target_name,
                 Attributes attributes = Attributes::of_replaced_file,
                 NewName new_name = NewName::as_dos_makes_it);
// The full DOS name of the file a name finds on the host, or that a new file of the name is
// made under: its folder as named, its last component as the host has it (in upper case).
// "C:\BBS\VERYLONGNAME.ANS" where the host has verylongname.ans, "C:\BBS\VERYLONG.ANS" where
// it has VERYLONG.ANS only or nothing yet. The name as given when its folder is not there.
std::string name_as_found(std::string_view name);
// Whether replace_file over the name could succeed: the code it would give for a missing
// directory (3), a directory or read-only file of that name, a folder that takes no new name or
// a name that leads off the drives (5); 0 when it could. Checked before a run changes its first
// file.
int check_create(std::string_view name);
// The same for create_work_file of the name: a link or leftover there would give way.
int check_create_work_file(std::string_view name);
// A hard link to the file (through a symbolic link, to the file behind it); 5 when the new
// name exists.
int link_file(std::string_view existing_name, std::string_view new_name);
int delete_file(std::string_view name);

// Whether changes under the name stay on the drives, links followed to where they lead: 0, or
// 5 when the name or a folder on its way is a link that leads off them (refusal_reason() says
// which). Checked before a run makes its first change, for folders it will write into.
int check_on_drives(std::string_view name);

// Whether such a refusal at a change ends the run with its failure report (code 5) instead of
// giving the caller 5, as a link planted after the checks must stop a program also where it
// would pass over a failed operation; so do check_create and check_create_work_file, which a
// step may ask just before its change. open_file only gives the code: its callers report it.
// The programs turn it on at their start; while the exit chain runs, and once a run has
// finished, a refusal is only a code.
void end_run_on_refusal(bool ends);

// Why the latest change was refused for leaving the drives ("the link /srv/dos/BBS/GFILES
// leads to /tmp/x, outside the folders mapped as drives"), or the latest open or create for a
// name that is no file ("it is a FIFO, not a file"); empty when it was not.
std::string refusal_reason();

// ---- Directories ---------------------------------------------------------------------------

int make_directory(std::string_view name);   // only the last component; parent must exist
int remove_directory(std::string_view name); // must be empty

struct DirEntry {
    std::string name;      // the entry's name as DOS lists it: in upper case
    std::string host_name; // and as the host has it
    bool is_directory = false;
    std::uint64_t size = 0;
};

// The entries of a directory that match a DOS name or wildcard mask ("*.DIR", "STUFF.DAT",
// "C:\BBS\*.*"), without regard to case, directories included, in the host's order.
std::vector<DirEntry> find_entries(std::string_view mask);

// DOS wildcard match of one name against one mask: name and extension are matched apart,
// "*" ends its field, "?" matches one character or the end of the field.
bool wildcard_match(std::string_view mask, std::string_view name);

// ---- Drive space and file times ------------------------------------------------------------

// Free bytes on a drive (1 = A, 2 = B, 3 = C, ...); -1 for a drive that is not mapped.
std::int64_t free_bytes(int drive_number);

// Free bytes where a directory really lies: on the host, a folder below a drive's folder can
// belong to another file system (a mounted disk), which the drive's figure does not show.
// -1 when the directory cannot be found.
std::int64_t free_bytes_at(std::string_view directory);

struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
};
int get_file_time(std::string_view name, FileTime &time);
int set_file_time(std::string_view name, const FileTime &time);
// The same for an open file (one that is open for writing, to set its time).
int get_file_time(FileHandle &file, FileTime &time);
int set_file_time(FileHandle &file, const FileTime &time);
// When the file itself last changed: its bytes, its name, its links or its mode. The host sets
// it, and no program can set it back.
int get_change_time(FileHandle &file, FileTime &time);
int get_change_time(std::string_view name, FileTime &time);
// When the file was made, where the file system keeps it (1 when it keeps none). The host sets
// it once, and nothing changes it after.
int get_birth_time(FileHandle &file, FileTime &time);

} // namespace torva::platform
