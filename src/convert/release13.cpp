#include "convert/release13.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "convert/frame.h"
#include "datafiles/new_data_file.h"
#include "datafiles/node_record.h"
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
    df::RecordFile nodes = df::RecordFile::open(nodes_name, node_record_size);
    do {
        const auto node = nodes.read<df::NodeRecord>();
        visit(node.node_character);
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

void reorder_user_record(std::uint8_t *user) {
    // Every moved value is taken from the record as read before any is stored.
    constexpr std::size_t name_width = sizeof(df::Str<36>);
    constexpr std::size_t real_name = offsetof(df::UserRecord, real_name);
    constexpr std::size_t user_name = offsetof(df::UserRecord, user_name);
    constexpr std::size_t long_1 = offsetof(df::UserRecord, long_value_1);
    constexpr std::size_t long_2 = offsetof(df::UserRecord, long_value_2);
    constexpr std::size_t long_3 = offsetof(df::UserRecord, long_value_3);
    constexpr std::size_t word_1 = offsetof(df::UserRecord, word_value_1);
    constexpr std::size_t word_2 = offsetof(df::UserRecord, word_value_2);
    static_assert(user_name == real_name + name_width, "the two names are read as one block");
    std::uint8_t names[2 * name_width];
    std::uint8_t longs[3][4];
    std::uint8_t words[2][2];
    std::memcpy(names, user + real_name, sizeof names);
    std::memcpy(longs[0], user + long_1, 4);
    std::memcpy(longs[1], user + long_2, 4);
    std::memcpy(longs[2], user + long_3, 4);
    std::memcpy(words[0], user + word_1, 2);
    std::memcpy(words[1], user + word_2, 2);

    std::memcpy(user + real_name, names + name_width, name_width);
    std::memcpy(user + user_name, names, name_width);
    std::memcpy(user + long_1, longs[2], 4);
    std::memcpy(user + long_2, longs[0], 4);
    std::memcpy(user + long_3, longs[1], 4);
    std::memcpy(user + word_1, words[1], 2);
    std::memcpy(user + word_2, words[0], 2);
}

void check_release_13_steps() {
    check_records("STUFF.DAT", system_record_size, 1);
    const df::SystemConfig system = read_system_record("STUFF.DAT");
    check_records(data_file_name(system, "nodes.dat"), node_record_size, 1);
    check_records(data_file_name(system, "user.lst"), user_record_size, 1);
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
    for_each_node(nodes, [&](char x) {
        if (!valid_node_character(x)) {
            // In lines of at most 79 characters, so that none breaks at the edge of the screen;
            // a long path gets a line of its own.
            const std::string head =
                "Node character " + std::to_string(static_cast<unsigned char>(x)) + " in";
            const std::string path = pf::full_path(nodes);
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
    update_in_place(name, user_record_size,
                    [](const std::uint8_t *, std::uint8_t *out) { reorder_user_record(out); });
}

} // namespace torva::convert
