#include "convert/release13.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "convert/frame.h"
#include "datafiles/file_replacement.h"
#include "datafiles/node_record.h"
#include "datafiles/record_conversion.h"
#include "datafiles/record_file.h"
#include "datafiles/user_record.h"
#include "platform/dos_fs.h"
#include "platform/dos_names.h"
#include "platform/failure.h"

namespace torva::convert {
namespace df = torva::datafiles;
namespace pf = torva::platform;

namespace {

// Reads nodes.dat from its first record to its last, giving each node character to `visit`.
template <typename Visit> void for_each_node(std::string_view nodes_name, Visit visit) {
    auto nodes = df::RecordFile<df::NodeRecord>::open(nodes_name);
    do {
        visit(nodes.read_next().node_character);
    } while (!nodes.at_end());
    nodes.close();
}

} // namespace

void make_directory_quietly(std::string_view path) {
    (void)pf::make_directory(pf::full_path(pf::strip_trailing_backslashes(path)));
}

void remove_directory_quietly(std::string_view path) {
    (void)pf::remove_directory(pf::full_path(pf::strip_trailing_backslashes(path)));
}

bool valid_node_character(char node_character) {
    return pf::is_dos_name_character(node_character);
}

void reorder_user_record(df::UserRecord &user) {
    std::swap(user.real_name, user.user_name);
    user.real_name.cut_to_capacity();
    user.user_name.cut_to_capacity();
    const df::Int32 long_1 = user.long_value_1;
    user.long_value_1 = user.long_value_3;
    user.long_value_3 = user.long_value_2;
    user.long_value_2 = long_1;
    std::swap(user.word_value_1, user.word_value_2);
}

df::SystemConfig check_release_13_steps() {
    const df::SystemConfig system = read_system_record("STUFF.DAT");
    check_records<df::NodeRecord>(data_file_name(system, "nodes.dat"), 1);
    check_records<df::UserRecord>(data_file_name(system, "user.lst"), 1);
    df::check_replaceable(data_file_name(system, "user.lst"));
    // The work directories are rebuilt quietly, so one that a link takes off the drives
    // stops the run here.
    const std::string temp = system.temp_path.str();
    std::vector<std::string> work_directories{temp};
    for (char n : {'1', '2', '3', '4'})
        work_directories.push_back(temp + n);
    for_each_node(data_file_name(system, "nodes.dat"), [&](char x) {
        if (valid_node_character(x)) work_directories.push_back(temp + x);
    });
    for (const std::string &directory : work_directories) {
        const std::string name = pf::strip_trailing_backslashes(directory);
        if (const int code = pf::check_on_drives(name); code != 0)
            pf::fail_file_operation("make the directory", name, code);
    }
    return system;
}

void keep_release_13_files(Backup &backup, const df::SystemConfig &system) {
    const std::string temp = system.temp_path.str();
    backup.keep_replaced(data_file_name(system, "user.lst"));
    // Every directory the rebuild may remove or make, as it names them; the TEMP folder itself
    // where it is missing.
    backup.keep_directory(temp);
    for (char n : {'1', '2', '3', '4'})
        backup.keep_directory(temp + n);
    for_each_node(data_file_name(system, "nodes.dat"), [&](char x) {
        if (!valid_node_character(x)) return;
        backup.keep_directory(temp + x);
        for (char n : {'1', '2', '3', '4'}) {
            backup.keep_directory(temp + n + "\\" + x);
            backup.keep_directory(temp + x + "\\" + n);
        }
    });
}

void rebuild_temp_directories() {
    const df::SystemConfig system = read_system_record("STUFF.DAT");
    const std::string temp = system.temp_path.str();
    const std::string nodes = data_file_name(system, "nodes.dat");

    // Every old directory goes before the first new one is made: for node "1" the old
    // T1\1 and the new T1\1 are the same directory.
    for_each_node(nodes, [&](char x) {
        if (!valid_node_character(x)) return;
        for (char n : {'1', '2', '3', '4'})
            remove_directory_quietly(temp + n + "\\" + x);
    });
    for (char n : {'1', '2', '3', '4'})
        remove_directory_quietly(temp + n + "\\");
    // Without its TEMP folder an installation would get none of the work directories, which
    // the BBS needs: the folder is made as TVSETUP makes it.
    make_directory_quietly(temp);
    for_each_node(nodes, [&](char x) {
        if (!valid_node_character(x)) {
            // In lines of at most 79 characters, so that none breaks at the edge of the screen;
            // a long path gets a line of its own.
            const std::string head =
                "Node character " + std::to_string(static_cast<unsigned char>(x)) + " in";
            const std::string path = pf::escape_controls(pf::full_path(nodes));
            if (head.size() + 1 + path.size() <= 79) {
                console::write_line(head + " " + path);
            } else {
                console::write_line(head);
                console::write_line(path);
            }
            console::write_line("names no directory: no work directory made for it");
            return;
        }
        make_directory_quietly(temp + x);
        for (char n : {'1', '2', '3', '4'})
            make_directory_quietly(temp + x + "\\" + n);
    });
}

void reorder_user_fields() {
    const std::string name = data_file_name(read_system_record("STUFF.DAT"), "user.lst");
    df::update_in_place<df::UserRecord>(name, reorder_user_record);
}

} // namespace torva::convert
