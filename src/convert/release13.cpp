#include "convert/release13.h"

#include <cctype>
#include <cstring>
#include <string>

#include "convert/frame.h"
#include "convert/line_console.h"
#include "datafiles/node_record.h"
#include "datafiles/record_file.h"
#include "datafiles/user_record.h"
#include "platform/dos_fs.h"

namespace torva::convert {
namespace df = torva::datafiles;
namespace pf = torva::platform;

namespace {

std::string without_trailing_backslashes(std::string_view path) {
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    return std::string(path);
}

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
    (void)pf::make_directory(pf::full_path(without_trailing_backslashes(path)));
}

void remove_directory_quietly(std::string_view path) {
    (void)pf::remove_directory(pf::full_path(without_trailing_backslashes(path)));
}

bool valid_node_character(char node_character) {
    const auto u = static_cast<unsigned char>(node_character);
    if (u >= 128 || std::isalnum(u)) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(node_character) != std::string_view::npos;
}

void reorder_user_record(std::uint8_t *user) {
    df::UserRecord record = df::from_bytes<df::UserRecord>(user);
    const df::UserRecord as_read = record;
    record.real_name = as_read.user_name;
    record.user_name = as_read.real_name;
    record.long_value_1 = as_read.long_value_3;
    record.long_value_2 = as_read.long_value_1;
    record.long_value_3 = as_read.long_value_2;
    record.word_value_1 = as_read.word_value_2;
    record.word_value_2 = as_read.word_value_1;
    std::memcpy(user, &record, sizeof record);
}

void check_release_13_steps() {
    check_records("STUFF.DAT", system_record_size, 1);
    const df::SystemConfig system = read_system_record("STUFF.DAT");
    check_records(data_file_name(system, "nodes.dat"), node_record_size, 1);
    check_records(data_file_name(system, "user.lst"), user_record_size, 1);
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
            line_console::write_line(
                "Node character " + std::to_string(static_cast<unsigned char>(x)) + " in " +
                pf::full_path(nodes) + " names no directory: no work directory made for it");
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
