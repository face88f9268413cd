#include "platform/dos_fs.h"

#include "platform/fault_points.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

#include "platform/dos_fs_listings.h"
#include "platform/dos_fs_places.h"
#include "platform/dos_names.h"
#include "platform/drive_map.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"

namespace torva::platform {
namespace fs = std::filesystem;

namespace {

bool refusal_ends_run = false;

// A change that a link put in its way since the checks would take off the drives ends the run
// with its failure report, whatever the caller makes of a failed operation: a step that makes
// directories quietly, or a move that only reports "Move failed", would otherwise go on as if
// nothing had been refused. While the exit chain puts things back, and once a run has
// finished, each refusal is only a code.
int ended_if_refused(std::string_view operation, std::string_view name, int code) {
    if (code == dos_error::access_denied && refusal_ends_run && !end_signals_held() &&
        !refusal_reason().empty())
        fail_file_operation(operation, name, code);
    return code;
}

// The place of a name a change is made at; a refusal ends the run as above.
int open_changed_place(std::string_view operation, std::string_view name, const fs::path &host,
                       places::LastLink last, places::Place &place) {
    return ended_if_refused(operation, name, places::open_place(host, last, place));
}

char upper(char c) {
    return ascii_upper(c);
}

std::string upper(std::string_view text) {
    return ascii_upper(text);
}

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_drive_letter(char c) {
    return is_ascii_letter(c);
}

std::vector<std::string> split_components(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (is_separator(c)) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// A DOS path taken apart: drive letter and the upper-case directory names below its root.
struct DosPath {
    char drive = 'C';
    std::vector<std::string> components;
};

std::string to_text(const DosPath &path) {
    std::string text{path.drive, ':', '\\'};
    for (std::size_t i = 0; i < path.components.size(); ++i) {
        if (i > 0) text += '\\';
        text += path.components[i];
    }
    return text;
}

// Whether `inner` lies in `outer` (or is it), comparing whole components.
bool host_path_within(const fs::path &inner, const fs::path &outer,
                      std::vector<std::string> &rest) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o) {
        if (o->empty()) continue; // a trailing separator of the folder
        if (i == inner.end() || *i != *o) return false;
        ++i;
    }
    rest.clear();
    for (; i != inner.end(); ++i)
        if (!i->empty()) rest.push_back(i->string());
    return true;
}

// The drive and directory of the working directory, with the host folder they stand for.
struct CurrentDirectory {
    DosPath dos;
    fs::path host;
};

std::optional<CurrentDirectory> find_current_directory(const fs::path &cwd);

// The working directory as the host names it; empty when it cannot be told.
std::string working_directory() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) return {};
    return buffer;
}

// Every name is expanded from the current directory, which one operation takes once; a run
// that keeps its listings also keeps it for as long as the working directory and the mappings
// stay.
std::optional<CurrentDirectory> current_directory_parts() {
    struct Kept {
        std::string cwd;
        std::string mappings;
        std::optional<CurrentDirectory> current;
        unsigned long operation = 0;
    };
    static auto *kept = new std::optional<Kept>;
    const unsigned long operation = listings::current_operation();
    if (*kept && operation != 0 && (*kept)->operation == operation) return (*kept)->current;
    std::string cwd = working_directory();
    if (cwd.empty()) return std::nullopt;
    std::string mappings = listings::enabled() ? places::drive_mappings() : std::string();
    if (!listings::enabled() || !*kept || (*kept)->cwd != cwd || (*kept)->mappings != mappings) {
        std::optional<CurrentDirectory> current = find_current_directory(cwd);
        *kept = Kept{std::move(cwd), std::move(mappings), std::move(current), operation};
    }
    (*kept)->operation = operation;
    return (*kept)->current;
}

std::optional<CurrentDirectory> find_current_directory(const fs::path &cwd) {
    std::optional<CurrentDirectory> best;
    std::size_t best_depth = 0;
    for (char drive = 'A'; drive <= 'Z'; ++drive) {
        const auto folder = drive_folder(drive);
        if (!folder) continue;
        std::error_code canonical_ec;
        const fs::path canonical = fs::weakly_canonical(*folder, canonical_ec);
        if (canonical_ec) continue;
        std::vector<std::string> rest;
        if (!host_path_within(cwd, canonical, rest)) continue;
        const std::size_t depth =
            static_cast<std::size_t>(std::distance(canonical.begin(), canonical.end()));
        if (!best || depth > best_depth) {
            DosPath dos{drive, {}};
            for (const auto &name : rest)
                dos.components.push_back(upper(name));
            best = CurrentDirectory{dos, cwd};
            best_depth = depth;
        }
    }
    return best;
}

DosPath expand(std::string_view name, const std::optional<CurrentDirectory> &current) {
    DosPath path;
    path.drive = current ? current->dos.drive : 'C';
    if (name.size() >= 2 && name[1] == ':' && is_drive_letter(name[0])) {
        path.drive = upper(name[0]);
        name.remove_prefix(2);
        if (name.empty()) return path; // a bare drive is its root
    }
    if (name.empty() || !is_separator(name.front())) {
        if (current && current->dos.drive == path.drive) path.components = current->dos.components;
    }
    for (const auto &part : split_components(name)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!path.components.empty()) path.components.pop_back();
            continue;
        }
        path.components.push_back(upper(part));
    }
    return path;
}

// The entry of `directory` that the DOS name `component` stands for: the exact name first,
// then the first name byte-wise that equals it without regard to case (the upper-case name,
// where there is one, is also the first byte-wise of its group).
std::optional<std::string> find_component(const fs::path &directory, const std::string &component) {
    struct stat folder;
    if (::stat(directory.c_str(), &folder) != 0) return std::nullopt;
    return listings::find(directory.string(), folder, component);
}

// The name DOS makes of a longer one: the name cut to 8 characters and the extension to 3, as
// DOS cuts every name it is given. A name with a second dot is no DOS name and stays as it is.
std::string dos_short_name(const std::string &component) {
    if (component == "." || component == "..") return component;
    const std::size_t dot = component.find('.');
    std::string base = component.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : component.substr(dot + 1);
    if (extension.find('.') != std::string::npos) return component;
    if (base.size() <= 8 && extension.size() <= 3) return component;
    base.resize(std::min<std::size_t>(base.size(), 8));
    extension.resize(std::min<std::size_t>(extension.size(), 3));
    return extension.empty() ? base : base + "." + extension;
}

int errno_code() {
    return dos_code_from_errno(errno);
}

struct stat_result {
    bool ok;
    struct stat st;
};

stat_result stat_of(const fs::path &path) {
    stat_result r{};
    r.ok = ::stat(path.c_str(), &r.st) == 0;
    return r;
}

// A file without any write permission is what DOS calls read-only. The kernel refuses writing
// to it anyway, except to root; the test makes root see DOS's attribute too.
bool read_only(const stat_result &st) {
    return st.ok && !S_ISDIR(st.st.st_mode) && (st.st.st_mode & 0222) == 0;
}

bool read_only(const fs::path &path) {
    return read_only(stat_of(path));
}

bool valid_new_host_name(const fs::path &host) {
    return valid_new_name(std::string_view(host.filename().native()));
}

} // namespace

int dos_code_from_errno(int host_errno) {
    switch (host_errno) {
    case 0:
        return dos_error::none;
    case ENOENT:
        return dos_error::file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return dos_error::path_not_found;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return dos_error::disk_write_failed;
    default:
        return dos_error::access_denied;
    }
}

std::string describe_dos_error(int code) {
    switch (code) {
    case dos_error::none:
        return "no error";
    case dos_error::file_not_found:
        return "file not found";
    case dos_error::path_not_found:
        return "path not found";
    case dos_error::access_denied:
        return "access denied";
    case dos_error::read_past_end:
        return "read past end of file";
    case dos_error::disk_write_failed:
        return "disk full or write failed";
    default:
        return "error " + std::to_string(code);
    }
}

// ---- Drives and path expansion -------------------------------------------------------------

std::optional<fs::path> drive_folder(char drive) {
    if (!is_drive_letter(drive)) return std::nullopt;
    return drive_map().drives[static_cast<std::size_t>(upper(drive) - 'A')].folder;
}

std::optional<std::string> current_directory() {
    const auto current = current_directory_parts();
    if (!current) return std::nullopt;
    return to_text(current->dos);
}

std::optional<std::string> dos_name_of_host_path(const fs::path &host) {
    const auto found = find_current_directory(host);
    if (!found) return std::nullopt;
    return to_text(found->dos);
}

std::string unmapped_directory_message() {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    std::string message =
        "The current directory " + cwd.string() +
        " lies on no DOS drive. Map a folder that holds it as a drive, for example "
        "TORVA_DRIVE_C=" +
        cwd.parent_path().string() + " (TORVA_DRIVE_A to TORVA_DRIVE_Z name the drives).";
    // A mapping that names no folder is the likeliest cause: say so.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const MappedDrive &drive = drive_map().drives[static_cast<std::size_t>(letter - 'A')];
        if (!drive.folder || fs::is_directory(*drive.folder, ec)) continue;
        const std::string variable = std::string("TORVA_DRIVE_") + letter;
        const char *value = std::getenv(variable.c_str());
        if (drive.source == DriveSource::variable && value != nullptr)
            message +=
                " " + variable + "=" + value + " names no folder (" + drive.folder->string() + ").";
        else if (drive.source == DriveSource::emulator) {
            message += ' ';
            message += drive_origin(letter);
            message += " mounts ";
            message += letter;
            message += ": on " + drive.folder->string() + ", which is no folder.";
        }
    }
    std::string drives;
    for (const std::string &line : drive_report())
    {
        drives += drives.empty() ? " Drives now: " : "; ";
        drives += line;
    }
    return message + drives + ".";
}

std::string full_path(std::string_view name) {
    return to_text(expand(name, current_directory_parts()));
}

std::string strip_trailing_backslashes(std::string_view path) {
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    return std::string(path);
}

namespace {

// A name in a host folder, as fs::path's "/" joins them.
void append_component(std::string &host, std::string_view name) {
    if (!host.empty() && host.back() != '/') host += '/';
    host += name;
}

} // namespace

namespace {
HostName resolve_with(std::string_view name, NewName new_name);
} // namespace

HostName resolve(std::string_view name) {
    return resolve_with(name, NewName::as_dos_makes_it);
}

std::string name_as_found(std::string_view name) {
    const std::string full = full_path(name);
    const HostName where = resolve(name);
    if (where.error != dos_error::none || where.host.filename().empty()) return full;
    return std::string(folder_part(full)) + ascii_upper(where.host.filename().string());
}

namespace {

HostName resolve_with(std::string_view name, NewName new_name) {
    const listings::Operation operation;
    const auto current = current_directory_parts();
    const DosPath path = expand(name, current);

    // Within the current directory the walk starts at the working directory itself, so that
    // the host folder the program was started in is the one used, whatever its letter case.
    std::string host;
    std::size_t first = 0;
    const auto &cur = current ? current->dos.components : std::vector<std::string>{};
    if (current && current->dos.drive == path.drive && path.components.size() >= cur.size() &&
        std::equal(cur.begin(), cur.end(), path.components.begin())) {
        host = current->host.native();
        first = cur.size();
    } else {
        const auto folder = drive_folder(path.drive);
        if (!folder) return {{}, false, dos_error::path_not_found};
        host = folder->native();
    }

    struct stat folder;
    if (first == path.components.size()) {
        if (!listings::folder_stat(host, folder) || !S_ISDIR(folder.st_mode))
            return {host, false, dos_error::path_not_found};
        return {host, true, dos_error::none};
    }
    for (std::size_t i = first; i < path.components.size(); ++i) {
        const bool last = i + 1 == path.components.size();
        if (!listings::folder_stat(host, folder) || !S_ISDIR(folder.st_mode))
            return {host, false, dos_error::path_not_found};
        // A host name longer than DOS allows is still found as it stands; otherwise the name
        // is the one DOS makes of it, which is also the name a new file or directory gets.
        auto found = listings::find(host, folder, path.components[i]);
        if (!found) {
            const bool as_named = last && new_name == NewName::as_named;
            const std::string short_name =
                as_named ? path.components[i] : dos_short_name(path.components[i]);
            if (short_name != path.components[i]) found = listings::find(host, folder, short_name);
            if (!found) {
                append_component(host, short_name);
                return {host, false, last ? dos_error::none : dos_error::path_not_found};
            }
        }
        append_component(host, *found);
    }
    return {host, true, dos_error::none};
}

} // namespace

// ---- Files ---------------------------------------------------------------------------------

FileHandle &FileHandle::operator=(FileHandle &&other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

using places::LastLink;
using places::Place;

// An open at the place that met a link: one was put there after the place was taken.
int code_of_open_at(const Place &place) {
    if (errno == ELOOP) return places::refuse(place.host, place.host);
    return errno_code();
}

// The owner and group of `model` for a new file, where the program may give them: a run as
// another user than the owner keeps its own, and takes the group when it belongs to it.
int take_owner(int fd, const struct stat &model) {
    struct stat now;
    if (::fstat(fd, &now) != 0) return errno_code();
    if (now.st_uid == model.st_uid && now.st_gid == model.st_gid) return dos_error::none;
    if (::fchown(fd, model.st_uid, model.st_gid) == 0) return dos_error::none;
    if (errno != EPERM) return errno_code();
    // The model's group where the run belongs to it; where not, the run's own stays.
    const bool group_given = ::fchown(fd, static_cast<uid_t>(-1), model.st_gid) == 0;
    (void)group_given;
    return dos_error::none;
}

// The new version takes over who may read the file: its mode, and its owner and group where
// the program may give them (a run as another user than the owner keeps the mode only).
int take_attributes(int fd, const struct stat &old_file) {
    if (const int code = take_owner(fd, old_file); code != dos_error::none) return code;
    // After the owner: a change of owner clears the set-user and set-group bits.
    if (::fchmod(fd, old_file.st_mode & 07777) != 0) return errno_code();
    return dos_error::none;
}

// A run as root makes its files and directories for whoever owns the directory they are made
// in, so that the BBS, running as the SysOp's own account, can update them.
void take_folder_owner(const Place &place, int fd) {
    if (::geteuid() != 0) return;
    struct stat folder;
    if (::fstat(place.folder.fd(), &folder) != 0) return;
    // Where the owner cannot be given (a file system without owners), root's stays.
    const int given = fd >= 0 ? ::fchown(fd, folder.st_uid, folder.st_gid)
                              : ::fchownat(place.folder.fd(), place.name.c_str(), folder.st_uid,
                                           folder.st_gid, AT_SYMLINK_NOFOLLOW);
    (void)given;
}

// The file a new one is made in the image of: the regular file the name stands for.
bool model_of(std::string_view model_name, struct stat &model) {
    const HostName where = resolve(model_name);
    if (where.error != dos_error::none || !where.exists) return false;
    return ::stat(where.host.c_str(), &model) == 0 && S_ISREG(model.st_mode);
}

// Makes a new file at the place, never through a link. With a model it has the model's mode
// from its first byte (the umask may narrow it; only its owner may write it even when the
// model is read-only, so that the program can remove it again) and its owner and group;
// without one `mode`, and the folder's owner and group in a run as root.
int give_owner(const Place &place, const struct stat *model, int fd) {
    if (model != nullptr) return take_owner(fd, *model);
    take_folder_owner(place, fd);
    return dos_error::none;
}

// Where the file system has files without a name, the new file is made as one, given its
// owner, and then its name: nobody sees it under another owner. Not open when it cannot be.
FileHandle create_unnamed_then_name(const Place &place, const struct stat *model, mode_t mode) {
    FileHandle file(::openat(place.folder.fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (!file.is_open() || give_owner(place, model, file.fd()) != dos_error::none) return {};
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd());
    if (::linkat(AT_FDCWD, self.c_str(), place.folder.fd(), place.name.c_str(),
                 AT_SYMLINK_FOLLOW) == 0 ||
        ::linkat(file.fd(), "", place.folder.fd(), place.name.c_str(), AT_EMPTY_PATH) == 0)
        return file;
    return {};
}

int create_new_file(const Place &place, const struct stat *model, mode_t mode, FileHandle &out) {
    const mode_t first_mode = model != nullptr ? ((model->st_mode & 0777) | S_IWUSR) : mode;
    FileHandle file = create_unnamed_then_name(place, model, first_mode);
    if (!file.is_open()) {
        file = FileHandle(::openat(place.folder.fd(), place.name.c_str(),
                                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, first_mode));
        if (!file.is_open())
            return errno == EEXIST ? dos_error::access_denied : code_of_open_at(place);
        if (const int code = give_owner(place, model, file.fd()); code != dos_error::none) {
            (void)::unlinkat(place.folder.fd(), place.name.c_str(), 0);
            return code;
        }
    }
    listings::added(place.folder.fd(), place.name);
    out = std::move(file);
    return dos_error::none;
}

// An open that does not wait for a FIFO's other end or take a terminal as the controlling one;
// what it opened is then looked at, and only a regular file is kept.
constexpr int no_wait_flags = O_NONBLOCK | O_NOCTTY;

NonFileHandler non_file_handler = nullptr;

// A name that stands for no regular file is refused as DOS refuses to open a device as a file
// (5), and the failure report says what it is.
int refuse_non_file(std::string_view kind) {
    places::note_refusal("it is " + std::string(kind) + ", not a file");
    return dos_error::access_denied;
}

// The file just opened without waiting, kept only when it is a regular file, whose reads and
// writes then wait as a file's do: a FIFO would wait for a writer, a device or a directory
// read for ever or not at all. 5 with `kind` saying what it is otherwise.
int regular_only(FileHandle &file, std::string &kind) {
    struct stat st;
    if (::fstat(file.fd(), &st) != 0) return errno_code();
    if (!S_ISREG(st.st_mode)) {
        kind = kind_of_entry(st.st_mode);
        return dos_error::access_denied;
    }
    const int flags = ::fcntl(file.fd(), F_GETFL);
    if (flags < 0 || ::fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK) != 0) return errno_code();
    return dos_error::none;
}

// The same for the file of a name that could not be opened: a socket is opened by nobody.
int code_of_failed_open(int cause, const fs::path &host, std::string &kind) {
    if (struct stat st; cause == ENXIO && ::stat(host.c_str(), &st) == 0 &&
                        !S_ISREG(st.st_mode)) {
        kind = kind_of_entry(st.st_mode);
        return dos_error::access_denied;
    }
    return dos_code_from_errno(cause);
}

} // namespace

std::string_view kind_of_name(std::string_view name) {
    const listings::Operation operation;
    const HostName where = resolve(name);
    if (where.error != dos_error::none || !where.exists) return {};
    const auto st = stat_of(where.host);
    return st.ok ? kind_of_entry(st.st.st_mode) : std::string_view{};
}

std::string_view kind_of_entry(unsigned mode) {
    switch (mode & S_IFMT) {
    case S_IFREG:
        return "a regular file";
    case S_IFDIR:
        return "a directory";
    case S_IFIFO:
        return "a FIFO";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    case S_IFSOCK:
        return "a socket";
    case S_IFLNK:
        return "a symbolic link";
    default:
        return "no regular file";
    }
}

int open_host_file(const fs::path &host, FileHandle &out, std::string &kind) {
    kind.clear();
    FileHandle file(::open(host.c_str(), O_RDONLY | O_CLOEXEC | no_wait_flags));
    if (!file.is_open()) return code_of_failed_open(errno, host, kind);
    if (const int code = regular_only(file, kind); code != dos_error::none) return code;
    out = std::move(file);
    return dos_error::none;
}

int open_file(std::string_view name, OpenMode mode, FileHandle &out) {
    const listings::Operation operation;
    places::clear_refusal();
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    const HostName where = resolve(name);
    if (where.error != dos_error::none) return where.error;
    if (!where.exists) return dos_error::file_not_found;
    const auto st = stat_of(where.host);
    std::string kind;
    const auto refused = [&] {
        if (non_file_handler != nullptr) non_file_handler(full_path(name), kind);
        return refuse_non_file(kind);
    };
    // What the name stands for is told before anything else is (a link off the drives to
    // /dev/zero is no file first); the open file is looked at again below.
    if (st.ok && !S_ISREG(st.st.st_mode)) {
        kind = kind_of_entry(st.st.st_mode);
        return refused();
    }
    if (mode == OpenMode::read_only) {
        // Reading may go wherever a link leads (a USER.LST shared with another installation).
        const int code = open_host_file(where.host, out, kind);
        return kind.empty() ? code : refused();
    }
    if (read_only(st)) return dos_error::access_denied;
    // Only a code, also in a program: opening a file for reading and writing is how the
    // programs have always looked at a file they may not write (a move's source, STUFF.DAT
    // before the warning), and each caller that writes through the file reports the refusal.
    Place place;
    if (const int code = places::open_place(where.host, LastLink::followed, place);
        code != dos_error::none)
        return code;
    FileHandle file(::openat(place.folder.fd(), place.name.c_str(),
                             O_RDWR | O_NOFOLLOW | O_CLOEXEC | no_wait_flags));
    if (!file.is_open()) {
        if (errno == ELOOP) return code_of_open_at(place);
        const int code = code_of_failed_open(errno, where.host, kind);
        return kind.empty() ? code : refused();
    }
    if (const int code = regular_only(file, kind); code != dos_error::none)
        return kind.empty() ? code : refused();
    out = std::move(file);
    return dos_error::none;
}

int create_file(std::string_view name, FileHandle &out, std::string_view model_name) {
    const listings::Operation operation;
    places::clear_refusal();
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    const HostName where = resolve(name);
    if (where.error != dos_error::none) return where.error;
    if (where.exists) {
        const auto st = stat_of(where.host);
        if (st.ok && S_ISDIR(st.st.st_mode)) return dos_error::access_denied;
        if (read_only(st)) return dos_error::access_denied;
    } else if (!valid_new_host_name(where.host)) {
        return dos_error::path_not_found;
    }
    Place place;
    if (const int code = open_changed_place("create", name, where.host, LastLink::followed, place);
        code != dos_error::none)
        return code;
    struct stat entry;
    const bool existed =
        ::fstatat(place.folder.fd(), place.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
    // A FIFO or device of the name is neither truncated nor written to: an open that does not
    // wait, and the open file looked at before anything else.
    if (existed && !S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode))
        return refuse_non_file(kind_of_entry(entry.st_mode));
    FileHandle file(::openat(place.folder.fd(), place.name.c_str(),
                             O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | no_wait_flags, 0666));
    if (!file.is_open()) return code_of_open_at(place);
    std::string kind;
    if (const int code = regular_only(file, kind); code != dos_error::none)
        return kind.empty() ? code : refuse_non_file(kind);
    if (::ftruncate(file.fd(), 0) != 0) return errno_code();
    if (!existed) listings::added(place.folder.fd(), place.name);
    struct stat model;
    if (!model_name.empty() && model_of(model_name, model)) {
        if (const int code = take_attributes(file.fd(), model); code != dos_error::none)
            return code;
    } else if (!existed) {
        take_folder_owner(place, file.fd());
    }
    out = std::move(file);
    return dos_error::none;
}

int create_work_file(std::string_view work_name, std::string_view data_name, FileHandle &out,
                     NewFileAccess access) {
    const listings::Operation operation;
    places::clear_refusal();
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    if (const int code = check_create_work_file(work_name); code != dos_error::none)
        return ended_if_refused("create", work_name, code);
    const HostName where = resolve(work_name);
    Place place;
    if (const int code = open_changed_place("create", work_name, where.host, LastLink::kept, place);
        code != dos_error::none)
        return code;
    struct stat entry;
    if (::fstatat(place.folder.fd(), place.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
        if (::unlinkat(place.folder.fd(), place.name.c_str(), 0) != 0) return errno_code();
        listings::removed(place.folder.fd(), place.name);
    }
    struct stat model;
    const bool has_model = model_of(data_name, model);
    return create_new_file(place, has_model ? &model : nullptr,
                           access == NewFileAccess::owner_and_group ? 0660 : 0666, out);
}

namespace {

// The place of a name that is to be made: 5 when it exists, 3 when DOS would refuse it.
int place_for_new_name(std::string_view operation, std::string_view name, Place &place) {
    const HostName where = resolve(name);
    if (where.error != dos_error::none) return where.error;
    if (where.exists) return dos_error::access_denied;
    if (!valid_new_host_name(where.host)) return dos_error::path_not_found;
    return open_changed_place(operation, name, where.host, LastLink::kept, place);
}

} // namespace

int create_copy_file(std::string_view name, std::string_view model_name, FileHandle &out) {
    const listings::Operation operation;
    places::clear_refusal();
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    Place place;
    if (const int code = place_for_new_name("create", name, place); code != dos_error::none)
        return code;
    struct stat model;
    const bool has_model = model_of(model_name, model);
    return create_new_file(place, has_model ? &model : nullptr, 0666, out);
}

int read_file(FileHandle &file, void *buffer, std::size_t count, std::size_t &got) {
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    got = 0;
    auto *bytes = static_cast<unsigned char *>(buffer);
    while (got < count) {
        const ssize_t n = ::read(file.fd(), bytes + got, count - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno_code();
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return dos_error::none;
}

int write_file(FileHandle &file, const void *buffer, std::size_t count) {
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    const auto *bytes = static_cast<const unsigned char *>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(file.fd(), bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EIO ? dos_error::disk_write_failed : errno_code();
        }
        if (n == 0) return dos_error::disk_write_failed;
        done += static_cast<std::size_t>(n);
    }
    return dos_error::none;
}

int seek_file(FileHandle &file, std::uint64_t byte_position) {
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    if (::lseek(file.fd(), static_cast<off_t>(byte_position), SEEK_SET) < 0) return errno_code();
    return dos_error::none;
}

int file_size(FileHandle &file, std::uint64_t &size) {
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    struct stat st;
    if (::fstat(file.fd(), &st) != 0) return errno_code();
    size = static_cast<std::uint64_t>(st.st_size);
    return dos_error::none;
}

int sync_file(FileHandle &file) {
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    if (::fsync(file.fd()) != 0)
        return errno == EIO || errno == ENOSPC ? dos_error::disk_write_failed : errno_code();
    return dos_error::none;
}

void write_behind(FileHandle &file, std::uint64_t earlier, std::uint64_t begin, std::uint64_t end) {
    if (end > begin)
        (void)::sync_file_range(file.fd(), static_cast<off_t>(begin),
                                static_cast<off_t>(end - begin), SYNC_FILE_RANGE_WRITE);
    if (begin > earlier)
        (void)::sync_file_range(file.fd(), static_cast<off_t>(earlier),
                                static_cast<off_t>(begin - earlier), SYNC_FILE_RANGE_WAIT_BEFORE);
}

int sync_file_system(std::string_view directory) {
    const listings::Operation operation;
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    const HostName where = resolve(directory);
    if (where.error != dos_error::none) return where.error;
    if (!where.exists) return dos_error::path_not_found;
    FileHandle folder(::open(where.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.is_open()) return errno == ENOTDIR ? dos_error::path_not_found : errno_code();
    if (::syncfs(folder.fd()) != 0)
        return errno == EIO || errno == ENOSPC ? dos_error::disk_write_failed : errno_code();
    return dos_error::none;
}

int close_file(FileHandle &file) {
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    const int fd = file.release();
    if (fd >= 0 && ::close(fd) != 0)
        return errno == EIO || errno == ENOSPC || errno == EDQUOT ? dos_error::disk_write_failed
                                                                  : errno_code();
    return dos_error::none;
}

int truncate_file(FileHandle &file, std::uint64_t size) {
    // No fault point: it takes back a write the disk did not keep, at once, so that nothing
    // reads what the disk may have lost.
    if (::ftruncate(file.fd(), static_cast<off_t>(size)) != 0) return errno_code();
    return dos_error::none;
}

bool entry_exists(std::string_view name) {
    const listings::Operation operation;
    const HostName where = resolve(name);
    return where.error == dos_error::none && where.exists;
}

bool file_exists(std::string_view name) {
    const listings::Operation operation;
    const HostName where = resolve(name);
    if (where.error != dos_error::none || !where.exists) return false;
    const auto st = stat_of(where.host);
    return st.ok && !S_ISDIR(st.st.st_mode);
}

int rename_file(std::string_view old_name, std::string_view new_name) {
    const listings::Operation operation;
    places::clear_refusal();
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    const HostName from = resolve(old_name);
    if (from.error != dos_error::none) return from.error;
    if (!from.exists) return dos_error::file_not_found;
    Place new_place;
    if (const int code = place_for_new_name("rename", new_name, new_place);
        code != dos_error::none)
        return code;
    Place old_place;
    if (const int code = open_changed_place("rename", old_name, from.host, LastLink::kept, old_place);
        code != dos_error::none)
        return code;
    const int old_folder = old_place.folder.fd();
    const int new_folder = new_place.folder.fd();
    const char *old_entry = old_place.name.c_str();
    const char *new_entry = new_place.name.c_str();
    const auto renamed = [&] {
        listings::removed(old_folder, old_place.name);
        listings::added(new_folder, new_place.name);
        return dos_error::none;
    };
    if (::renameat2(old_folder, old_entry, new_folder, new_entry, RENAME_NOREPLACE) == 0)
        return renamed();
    if (errno == EEXIST) return dos_error::access_denied;
    if (errno != EINVAL && errno != ENOSYS) return errno_code();
    // A file system without no-replace renames: the existence test above has to serve.
    if (::renameat(old_folder, old_entry, new_folder, new_entry) != 0) return errno_code();
    return renamed();
}

namespace {

// The folder of `path` lets a name be put in or taken out; a folder that is not there is a
// path not found.
int check_folder_takes_names(const fs::path &path) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return dos_error::none;
    return errno == ENOENT ? dos_error::path_not_found : errno_code();
}

// A file may take the place of `real` (the resolved location): an existing one is no directory
// and not read-only, and its folder lets a name be put in or taken out.
int check_replace_location(const fs::path &real) {
    const auto st = stat_of(real);
    if (st.ok && S_ISDIR(st.st.st_mode)) return dos_error::access_denied;
    if (read_only(st)) return dos_error::access_denied;
    return check_folder_takes_names(real);
}

// A name of its own beside the data file for the copy that will take its place.
int create_hidden_beside(const Place &target, std::string &hidden, FileHandle &out) {
    const auto seed =
        static_cast<unsigned>(::getpid()) * 2654435761u ^
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%06X", (seed + attempt * 40503u) & 0xFFFFFFu);
        hidden = "." + target.name + suffix;
        out = FileHandle(::openat(target.folder.fd(), hidden.c_str(),
                                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.is_open()) return dos_error::none;
        if (errno != EEXIST) return errno_code();
    }
    return dos_error::access_denied;
}

// A data file whose real place is on another file system than its work file: the work file is
// copied beside it under a name of its own (never one another file may hold), put on the disk,
// and that copy renamed over it.
int move_across(const Place &work, const Place &target, const struct stat *old_file) {
    FileHandle in(::openat(work.folder.fd(), work.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in.is_open()) return errno_code();
    struct stat work_file;
    if (::fstat(in.fd(), &work_file) != 0) return errno_code();
    std::string hidden;
    FileHandle out;
    if (const int code = create_hidden_beside(target, hidden, out); code != dos_error::none)
        return code;
    int code = dos_error::none;
    std::vector<char> block(block_bytes);
    for (std::size_t got = 1; code == dos_error::none && got != 0;) {
        // A signal ends the program between two blocks, without the unfinished copy.
        if (end_signal_waits()) {
            ::unlinkat(target.folder.fd(), hidden.c_str(), 0);
            end_if_signalled();
        }
        code = read_file(in, block.data(), block.size(), got);
        if (code == dos_error::none) code = write_file(out, block.data(), got);
    }
    // The copy is private until it takes the old file's attributes, or the work file's.
    if (code == dos_error::none)
        code = take_attributes(out.fd(), old_file != nullptr ? *old_file : work_file);
    if (code == dos_error::none) code = sync_file(out);
    if (const int closed = close_file(out); code == dos_error::none) code = closed;
    const int folder = target.folder.fd();
    if (code == dos_error::none &&
        ::renameat(folder, hidden.c_str(), folder, target.name.c_str()) != 0)
        code = errno_code();
    if (code != dos_error::none) {
        ::unlinkat(folder, hidden.c_str(), 0);
        return code;
    }
    ::unlinkat(work.folder.fd(), work.name.c_str(), 0);
    return dos_error::none;
}

} // namespace

std::optional<FileIdentity> file_identity(std::string_view name) {
    const listings::Operation operation;
    const HostName where = resolve(name);
    if (where.error != dos_error::none || !where.exists) return std::nullopt;
    const auto st = stat_of(where.host);
    if (!st.ok) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st.st_dev),
                        static_cast<std::uint64_t>(st.st.st_ino)};
}

std::optional<FileIdentity> file_identity(const FileHandle &file) {
    struct stat st;
    if (::fstat(file.fd(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

int check_create(std::string_view name) {
    const listings::Operation operation;
    places::clear_refusal();
    const HostName where = resolve(name);
    if (where.error != dos_error::none) return where.error;
    if (!where.exists && !valid_new_host_name(where.host)) return dos_error::path_not_found;
    Place place;
    if (const int code =
            open_changed_place("replace", name, where.host, LastLink::followed, place);
        code != dos_error::none)
        return code;
    return check_replace_location(place.host);
}

int check_create_work_file(std::string_view name) {
    const listings::Operation operation;
    places::clear_refusal();
    const HostName where = resolve(name);
    if (where.error != dos_error::none) return where.error;
    struct stat entry;
    if (::lstat(where.host.c_str(), &entry) == 0) {
        if (S_ISDIR(entry.st_mode)) return dos_error::access_denied;
        if (!S_ISLNK(entry.st_mode) && read_only(where.host)) return dos_error::access_denied;
    } else if (!where.exists && !valid_new_host_name(where.host)) {
        return dos_error::path_not_found;
    }
    Place place;
    if (const int code = open_changed_place("create", name, where.host, LastLink::kept, place);
        code != dos_error::none)
        return code;
    return check_folder_takes_names(where.host);
}

int replace_file(std::string_view work_name, std::string_view target_name,
                 Attributes attributes, NewName new_name) {
    const listings::Operation operation;
    places::clear_refusal();
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    const HostName from = resolve(work_name);
    if (from.error != dos_error::none) return from.error;
    if (!from.exists) return dos_error::file_not_found;
    const HostName to = resolve_with(target_name, new_name);
    if (to.error != dos_error::none) return to.error;
    Place work;
    Place target;
    if (const int code = open_changed_place("replace", work_name, from.host, LastLink::kept, work);
        code != dos_error::none)
        return code;
    if (const int code =
            open_changed_place("replace", target_name, to.host, LastLink::followed, target);
        code != dos_error::none)
        return code;
    if (const int code = check_replace_location(target.host); code != dos_error::none) return code;
    struct stat old_file;
    const bool had_old =
        ::fstatat(target.folder.fd(), target.name.c_str(), &old_file, AT_SYMLINK_NOFOLLOW) == 0;
    // A link that took the data file's place since its place was taken: its target stays
    // untouched, and its mode (all permissions) is no mode to give the new file.
    if (had_old && S_ISLNK(old_file.st_mode))
        return ended_if_refused("replace", target_name, places::refuse(to.host, target.host));
    const bool takes_old = had_old && attributes == Attributes::of_replaced_file;
    if (takes_old) {
        FileHandle file(
            ::openat(work.folder.fd(), work.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!file.is_open()) return errno_code();
        if (const int code = take_attributes(file.fd(), old_file); code != dos_error::none)
            return code;
    }
    const auto replaced = [&] {
        listings::removed(work.folder.fd(), work.name);
        listings::added(target.folder.fd(), target.name);
        return dos_error::none;
    };
    if (::renameat(work.folder.fd(), work.name.c_str(), target.folder.fd(), target.name.c_str()) ==
        0)
        return replaced();
    if (errno != EXDEV) return errno_code();
    if (const int code = move_across(work, target, takes_old ? &old_file : nullptr);
        code != dos_error::none)
        return code;
    return replaced();
}

int link_file(std::string_view existing_name, std::string_view new_name) {
    const listings::Operation operation;
    places::clear_refusal();
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    const HostName from = resolve(existing_name);
    if (from.error != dos_error::none) return from.error;
    if (!from.exists) return dos_error::file_not_found;
    const HostName to = resolve(new_name);
    if (to.error != dos_error::none) return to.error;
    if (to.exists) return dos_error::access_denied;
    Place place;
    if (const int code = open_changed_place("link", new_name, to.host, LastLink::kept, place);
        code != dos_error::none)
        return code;
    // Through a symbolic link to the file itself: a link to the link would name nothing once
    // it lies in another folder, or keep no old version once the file behind it is replaced.
    if (::linkat(AT_FDCWD, from.host.c_str(), place.folder.fd(), place.name.c_str(),
                 AT_SYMLINK_FOLLOW) != 0)
        return errno_code();
    listings::added(place.folder.fd(), place.name);
    return dos_error::none;
}

int delete_file(std::string_view name) {
    const listings::Operation operation;
    places::clear_refusal();
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    const HostName where = resolve(name);
    if (where.error != dos_error::none) return where.error;
    if (!where.exists) return dos_error::file_not_found;
    const auto st = stat_of(where.host);
    if (st.ok && S_ISDIR(st.st.st_mode)) return dos_error::access_denied;
    if (read_only(st)) return dos_error::access_denied;
    Place place;
    if (const int code = open_changed_place("delete", name, where.host, LastLink::kept, place);
        code != dos_error::none)
        return code;
    if (::unlinkat(place.folder.fd(), place.name.c_str(), 0) != 0) return errno_code();
    listings::removed(place.folder.fd(), place.name);
    return dos_error::none;
}

// ---- Directories ---------------------------------------------------------------------------

int make_directory(std::string_view name) {
    const listings::Operation operation;
    places::clear_refusal();
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    Place place;
    if (const int code = place_for_new_name("make the directory", name, place);
        code != dos_error::none)
        return code;
    if (::mkdirat(place.folder.fd(), place.name.c_str(), 0777) != 0)
        return errno == ENOENT ? dos_error::path_not_found : errno_code();
    take_folder_owner(place, -1);
    listings::added(place.folder.fd(), place.name);
    return dos_error::none;
}

int remove_directory(std::string_view name) {
    const listings::Operation operation;
    places::clear_refusal();
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    const HostName where = resolve(name);
    if (where.error != dos_error::none) return where.error;
    if (!where.exists) return dos_error::path_not_found;
    Place place;
    if (const int code =
            open_changed_place("remove the directory", name, where.host, LastLink::kept, place);
        code != dos_error::none)
        return code;
    struct stat directory;
    const bool known =
        ::fstatat(place.folder.fd(), place.name.c_str(), &directory, AT_SYMLINK_NOFOLLOW) == 0;
    if (::unlinkat(place.folder.fd(), place.name.c_str(), AT_REMOVEDIR) != 0)
        return errno == ENOTDIR ? dos_error::path_not_found : errno_code();
    if (known) listings::directory_removed(directory);
    listings::removed(place.folder.fd(), place.name);
    return dos_error::none;
}

namespace {

bool has_wildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// Name and extension: the extension starts after the last dot.
std::pair<std::string_view, std::string_view> split_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

bool field_match(std::string_view mask, std::string_view field) {
    std::size_t i = 0;
    for (char m : mask) {
        if (m == '*') return true;
        if (m == '?') {
            if (i < field.size()) ++i; // past the field's end "?" matches the padding blank
            continue;
        }
        if (i >= field.size() || upper(field[i]) != upper(m)) return false;
        ++i;
    }
    return i == field.size();
}

} // namespace

bool wildcard_match(std::string_view mask, std::string_view name) {
    if (name == "." || name == "..") return false;
    const auto [mask_base, mask_ext] = split_extension(mask);
    const auto [name_base, name_ext] = split_extension(name);
    return field_match(mask_base, name_base) && field_match(mask_ext, name_ext);
}

std::vector<DirEntry> find_entries(std::string_view mask) {
    const listings::Operation operation;
    std::string_view directory;
    std::string_view pattern = mask;
    if (last_component_start(mask) > 0) {
        directory = folder_part(mask);
        pattern = last_component(mask);
    }
    std::vector<DirEntry> entries;
    if (pattern.empty()) return entries;
    // A drive and no directory ("C:GFILES") searches that drive's current directory.
    std::string folder = directory.empty() ? std::string(".") : std::string(directory);
    if (folder.back() == ':') folder += '.';
    const HostName where = resolve(folder);
    if (where.error != dos_error::none || !where.exists) return entries;

    if (!has_wildcard(pattern)) {
        // The name as it stands, then the name DOS makes of it, as resolve finds names.
        const std::string name = upper(pattern);
        auto found = find_component(where.host, name);
        if (!found && dos_short_name(name) != name)
            found = find_component(where.host, dos_short_name(name));
        if (!found) return entries;
        const auto st = stat_of(where.host / *found);
        if (!st.ok) return entries;
        entries.push_back({upper(*found), *found, S_ISDIR(st.st.st_mode),
                           static_cast<std::uint64_t>(st.st.st_size)});
        return entries;
    }
    std::error_code ec;
    for (fs::directory_iterator it(where.host, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry_name = it->path().filename().string();
        if (!wildcard_match(pattern, entry_name)) continue;
        const auto st = stat_of(it->path());
        if (!st.ok) continue;
        entries.push_back({upper(entry_name), entry_name, S_ISDIR(st.st.st_mode),
                           static_cast<std::uint64_t>(st.st.st_size)});
    }
    return entries;
}

// ---- Drive space and file times ------------------------------------------------------------

namespace {

// What the BBS, which does not run as root, may still write: the blocks kept for root left out.
std::int64_t free_bytes_of_host(const fs::path &folder) {
    struct statvfs vfs;
    if (::statvfs(folder.c_str(), &vfs) != 0) return -1;
    return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

} // namespace

std::int64_t free_bytes(int drive_number) {
    if (drive_number < 1 || drive_number > 26) return -1;
    const auto folder = drive_folder(static_cast<char>('A' + drive_number - 1));
    if (!folder) return -1;
    return free_bytes_of_host(*folder);
}

std::int64_t free_bytes_at(std::string_view directory) {
    const listings::Operation operation;
    const HostName where = resolve(directory);
    if (where.error != dos_error::none || !where.exists) return -1;
    return free_bytes_of_host(where.host);
}

namespace {

// The times a file is given: its modification time, its access time left as it is.
struct ModificationTime {
    struct timespec times[2];
    explicit ModificationTime(const FileTime &time) {
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(time.seconds);
        times[1].tv_nsec = static_cast<long>(time.nanoseconds);
    }
};

} // namespace

namespace {

// One of the times of the file a name finds: `which` picks it out of the file's status.
int time_of_name(std::string_view name, timespec stat::*which, FileTime &time) {
    const listings::Operation operation;
    const HostName where = resolve(name);
    if (where.error != dos_error::none) return where.error;
    if (!where.exists) return dos_error::file_not_found;
    const auto st = stat_of(where.host);
    if (!st.ok) return errno_code();
    time.seconds = (st.st.*which).tv_sec;
    time.nanoseconds = (st.st.*which).tv_nsec;
    return dos_error::none;
}

} // namespace

int get_file_time(std::string_view name, FileTime &time) {
    return time_of_name(name, &stat::st_mtim, time);
}

int set_file_time(std::string_view name, const FileTime &time) {
    const listings::Operation operation;
    places::clear_refusal();
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    const HostName where = resolve(name);
    if (where.error != dos_error::none) return where.error;
    if (!where.exists) return dos_error::file_not_found;
    Place place;
    if (const int code =
            open_changed_place("set the time of", name, where.host, LastLink::followed, place);
        code != dos_error::none)
        return code;
    const ModificationTime times(time);
    if (::utimensat(place.folder.fd(), place.name.c_str(), times.times, AT_SYMLINK_NOFOLLOW) != 0)
        return errno_code();
    return dos_error::none;
}

namespace {

// One of an open file's times: `which` picks it out of the file's status.
int time_of_open_file(FileHandle &file, timespec stat::*which, FileTime &time) {
    struct stat st;
    if (::fstat(file.fd(), &st) != 0) return errno_code();
    time.seconds = (st.*which).tv_sec;
    time.nanoseconds = (st.*which).tv_nsec;
    return dos_error::none;
}

} // namespace

int get_file_time(FileHandle &file, FileTime &time) {
    return time_of_open_file(file, &stat::st_mtim, time);
}

int get_change_time(FileHandle &file, FileTime &time) {
    return time_of_open_file(file, &stat::st_ctim, time);
}

int get_birth_time(FileHandle &file, FileTime &time) {
    struct statx st;
    if (::statx(file.fd(), "", AT_EMPTY_PATH, STATX_BTIME, &st) != 0) return errno_code();
    if ((st.stx_mask & STATX_BTIME) == 0) return 1;
    time.seconds = st.stx_btime.tv_sec;
    time.nanoseconds = st.stx_btime.tv_nsec;
    return dos_error::none;
}

int get_change_time(std::string_view name, FileTime &time) {
    return time_of_name(name, &stat::st_ctim, time);
}

int set_file_time(FileHandle &file, const FileTime &time) {
    if (const int fault = fault_point(); fault != dos_error::none) return fault;
    const ModificationTime times(time);
    if (::futimens(file.fd(), times.times) != 0) return errno_code();
    return dos_error::none;
}

void on_non_file(NonFileHandler handler) {
    non_file_handler = handler;
}

void end_run_on_refusal(bool ends) {
    refusal_ends_run = ends;
}

} // namespace torva::platform
