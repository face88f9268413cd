#include "setup/directory_tree.h"

#include <cctype>

#include "console/console.h"
#include "console/prompts.h"
#include "platform/dos_fs.h"
#include "platform/dos_names.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"

namespace torva::setup {
namespace {

// The label of each entry's line. The Stuff line backs over the blank after the bullet, so
// that it reads as the bullet followed by " path (".
constexpr const char *path_labels[path_count] = {"GFILES", "MSGS", "MENUS", "TFILES",   "AFILES",
                                                 "TRAP",   "TEMP", "SWAP",  "\x08 \x08"};

constexpr const char *temp_sub_paths[] = {"1", "1\\1", "1\\2", "1\\3", "1\\4"};

// A value with its trailing backslashes gone that names a drive's root: a bare drive, or
// nothing left of a value that was only backslashes.
bool names_root(std::string_view stripped, std::string_view typed) {
    if (stripped.empty()) return !typed.empty();
    return stripped.size() == 2 && stripped[1] == ':' &&
           platform::is_ascii_letter(stripped[0]);
}

// The name by which a stripped value is looked up and shown: a root keeps its backslash.
std::string lookup_name(std::string_view stripped, std::string_view typed) {
    if (names_root(stripped, typed)) return std::string(stripped) + '\\';
    return std::string(stripped);
}

} // namespace

std::string strip_blanks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != ' ') result += c;
    return result;
}

bool path_exists(std::string_view path) {
    const std::string stripped = strip_trailing_backslashes(path);
    if (names_root(stripped, path)) return platform::entry_exists(lookup_name(stripped, path));
    // The name as typed counts too: a directory whose name holds a blank would otherwise be
    // missed, and making it again would stop a second run over the same tree.
    if (!platform::find_entries(strip_blanks(path)).empty()) return true;
    return path.find(' ') != std::string_view::npos && !platform::find_entries(path).empty();
}

// Why a directory could not be made, for the SysOp who has to mend it: the cause and where
// the name led on the host (or which drive variable is missing).
void say_cause(std::string_view name, int code) {
    std::string cause = code != 0 ? platform::describe_dos_error(code) : std::string();
    const std::string where = platform::host_location(name);
    if (!cause.empty() && !where.empty()) cause += "; ";
    console::write_line("(" + cause + where + ")");
}

bool make_dir(std::string_view path) {
    const std::string name = strip_trailing_backslashes(path);
    const int code = platform::make_directory(name);
    if (code == platform::dos_error::none) return true;
    console::write_line();
    console::say_bullet("Error creating directory \"" +
                        platform::escape_controls(platform::full_path(name)) + "\"\a\a");
    say_cause(name, code);
    return false;
}

void create_directory_tree(PathTable &table) {
    for (std::size_t i = 0; i < path_count; ++i) {
        std::string &value = table[gfiles_entry + i];
        const std::string typed = value;
        value = strip_trailing_backslashes(value);
        const bool root = names_root(value, typed);
        const std::string shown =
            platform::escape_controls(platform::full_path(lookup_name(value, typed)));
        console::say_bullet(std::string(path_labels[i]) + " path (\"" + shown + "\")");
        if (root) {
            // A root cannot be made; it is there when its drive is.
            if (!path_exists(typed)) {
                console::write_line();
                console::say_bullet("Error creating directory \"" + shown + "\"\a\a");
                say_cause(lookup_name(value, typed), 0);
                platform::end_program(1);
            }
        } else if (!path_exists(value) && !make_dir(value)) {
            platform::end_program(1);
        }
        value += '\\';
    }

    console::say_bullet("Creating TEMP 1, 2, and 3 file paths");
    const std::string &temp = table[temp_entry];
    for (const char *sub : temp_sub_paths) {
        const std::string path = temp + sub;
        if (!path_exists(path) && !make_dir(path + '\\')) platform::end_program(1);
    }
}

} // namespace torva::setup
