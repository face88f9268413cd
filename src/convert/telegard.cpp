#include "convert/telegard.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "convert/frame.h"
#include "datafiles/event_record.h"
#include "datafiles/new_data_file.h"
#include "datafiles/user_record.h"
#include "platform/dos_names.h"
#include "platform/failure.h"

namespace torva::convert {
namespace df = torva::datafiles;
namespace pf = torva::platform;

namespace {

// One row of the correspondence between Telegard's system record and SystemConfig: `count`
// fields of `width` bytes each; a text (capacity > 0) is copied as a text of that capacity.
struct StatusField {
    std::size_t telegard_offset;
    std::size_t config_offset;
    std::size_t width;
    std::size_t capacity;
    std::size_t count;
};

constexpr std::size_t text_width(std::size_t capacity) {
    return capacity + 1;
}

#define AT(field_) offsetof(df::SystemConfig, field_)
#define TEXT(from_, field_, capacity_)                                                             \
    { from_, AT(field_), text_width(capacity_), capacity_, 1 }
#define TEXTS(from_, field_, capacity_, n_)                                                        \
    { from_, AT(field_), text_width(capacity_), capacity_, n_ }
#define BYTES(from_, field_, width_)                                                               \
    { from_, AT(field_), width_, 0, 1 }

// In Telegard's order. The stretches that Telegard's record has between the rows are not read.
constexpr StatusField status_fields[] = {
    TEXT(0, gfiles_path, 79),
    TEXT(80, afiles_path, 79),
    TEXT(160, menus_path, 79),
    TEXT(240, trap_path, 79),
    TEXT(320, msgs_path, 79),
    TEXT(400, tfiles_path, 79),
    TEXT(480, temp_path, 79),
    TEXT(560, bbs_name, 80),
    TEXT(641, bbs_phone, 12),
    TEXT(654, sysop_name, 30),
    BYTES(685, setting_1, 10), // setting_1 ... setting_5
    BYTES(695, setting_6, 1),
    TEXT(697, sysop_password, 20),
    TEXT(718, newuser_password, 20),
    TEXT(739, shuttle_password, 20),
    BYTES(768, setting_9, 2), // setting_9, setting_10
    BYTES(770, setting_11, 2),
    TEXT(772, date_stamp_1, 8),
    BYTES(781, setting_12, 4),
    TEXTS(805, access_conditions, 20, 18),
    BYTES(1283, setting_13, 12), // setting_13 ... setting_24
    BYTES(1295, setting_25, 4),  // setting_25, setting_26
    BYTES(1299, setting_27, 4),  // setting_27 ... setting_30
    BYTES(1321, setting_31, 6),  // setting_31 ... setting_36; setting_37 stays 0
    BYTES(1328, setting_38, 12), // setting_38 ... setting_49
    BYTES(1340, setting_50, 8),  // setting_50 ... setting_53
    BYTES(1348, setting_54, 4),  // setting_54 ... setting_57; setting_58 stays 0
    BYTES(1368, archivers, sizeof(df::ArchiverRows)),
    TEXTS(2464, board_id_lines, 80, 3),
    BYTES(2707, setting_59, 7), // setting_59 ... setting_65
    TEXT(2714, com_name, 10),
    BYTES(2725, setting_66, 4), // setting_66, setting_67
    BYTES(2729, setting_68, 2), // setting_68, setting_69
    BYTES(2761, setting_70, 2), // setting_70, setting_71
    BYTES(2763, flag_set_1, 4),
    BYTES(2767, option_set_1, 3),
    BYTES(2770, setting_72, 2),
    BYTES(2772, setting_73, 2), // setting_73, setting_74
    BYTES(2774, flag_set_2, 4),
    BYTES(2778, option_set_2, 3),
    TEXT(2781, main_menu, 8),
    TEXT(2790, file_name_1, 12),
    TEXT(2803, file_name_2, 12),
    TEXT(2816, bulletin_name, 8),
    BYTES(2840, level_table_1, 5 * sizeof(df::LevelTable)), // the five level tables
    TEXT(5400, date_stamp_2, 8),
    BYTES(5409, setting_75, 2), // setting_75, setting_76
    BYTES(5411, setting_77, 4),
    BYTES(5415, setting_78, 2),
    BYTES(5417, tail_block, sizeof(df::ZlogEntry)),
    BYTES(5462, setting_79, 2),
    BYTES(5464, setting_80, 3), // setting_80 ... setting_82
    TEXT(5467, swap_path, 79),  // Telegard's last field becomes the path after temp_path
};

#undef AT
#undef TEXT
#undef TEXTS
#undef BYTES

static_assert(offsetof(df::SystemConfig, level_table_5) ==
              offsetof(df::SystemConfig, level_table_1) + 4 * sizeof(df::LevelTable));

// A counted text into an all-zero field of the same capacity: a length above the capacity is
// cut to it, nothing behind the text is copied.
void copy_text(const std::uint8_t *from, std::uint8_t *to, std::size_t capacity) {
    const std::size_t length = std::min<std::size_t>(from[0], capacity);
    to[0] = static_cast<std::uint8_t>(length);
    std::memcpy(to + 1, from + 1, length);
}

// Before STATUS.DAT is converted, the data files are found through its GFILES path; nothing
// else of the record is needed to name them.
df::SystemConfig status_dat_gfiles() {
    std::vector<std::uint8_t> telegard(telegard_status_size);
    SourceFile source("STATUS.DAT");
    if (source.read(telegard.data(), telegard.size()) != telegard.size())
        pf::fail_file_operation("read", "STATUS.DAT", pf::dos_error::read_past_end);
    source.close();
    auto system = df::zeroed<df::SystemConfig>();
    system.gfiles_path = convert_status_record(telegard.data()).gfiles_path;
    return system;
}

} // namespace

df::SystemConfig convert_status_record(const std::uint8_t *telegard) {
    auto config = df::zeroed<df::SystemConfig>();
    auto *out = reinterpret_cast<std::uint8_t *>(&config);
    for (const StatusField &field : status_fields) {
        for (std::size_t i = 0; i < field.count; ++i) {
            const std::uint8_t *from = telegard + field.telegard_offset + i * field.width;
            std::uint8_t *to = out + field.config_offset + i * field.width;
            if (field.capacity > 0)
                copy_text(from, to, field.capacity);
            else
                std::memcpy(to, from, field.width);
        }
    }
    config.setting_58 = 0;
    return config;
}

df::ModemConfig convert_modem_record(const std::uint8_t *telegard) {
    auto modem = df::zeroed<df::ModemConfig>();
    auto *out = reinterpret_cast<std::uint8_t *>(&modem);
    constexpr std::size_t shared_bytes = offsetof(df::ModemConfig, rate_options);
    std::memcpy(out, telegard, shared_bytes);
    // The texts again as texts, so that nothing behind a text comes along.
    const auto text = [&](std::size_t offset, std::size_t capacity) {
        std::memset(out + offset, 0, capacity + 1);
        copy_text(telegard + offset, out + offset, capacity);
    };
    text(offsetof(df::ModemConfig, init_command), 80);
    text(offsetof(df::ModemConfig, answer_command), 40);
    text(offsetof(df::ModemConfig, hangup_command), 40);
    text(offsetof(df::ModemConfig, offhook_command), 40);
    for (auto &option : modem.rate_options)
        option = 1;
    std::memcpy(&modem.modem_setting_4, telegard + shared_bytes, 4);
    return modem;
}

void convert_event_record(const std::uint8_t *telegard, std::uint8_t *event) {
    std::memset(event, 0, event_record_size);
    event[offsetof(df::EventRecord, event_flag)] = telegard[0];
    copy_text(telegard + offsetof(df::EventRecord, event_title),
              event + offsetof(df::EventRecord, event_title), 30);
    event[offsetof(df::EventRecord, event_kind)] = telegard[offsetof(df::EventRecord, event_kind)];
    copy_text(telegard + offsetof(df::EventRecord, event_file),
              event + offsetof(df::EventRecord, event_file), 20);
    constexpr std::size_t from = offsetof(df::EventRecord, word_value_1);
    std::memcpy(event + from, telegard + from, telegard_event_size - from);
    event[offsetof(df::EventRecord, event_char)] = '1';
}

void prepare_user_record(std::uint8_t *user) {
    std::memset(user + offsetof(df::UserRecord, byte_flags), 1, sizeof(df::UserRecord::byte_flags));
    std::uint8_t *flags = user + offsetof(df::UserRecord, number_flags);
    flags[0] = 0xFE; // 1 to 7
    std::memset(flags + 1, 0xFF, 10);
    flags[11] = 0x7F; // 88 to 94
    flags[12] = 0x00;
}

bool valid_node_text(std::string_view text) {
    if (text.size() > 3) return false; // "MODEM" leaves three characters of the eight
    return std::all_of(text.begin(), text.end(), platform::is_dos_name_character);
}

void check_telegard_steps() {
    check_records("STATUS.DAT", telegard_status_size, 1);
    df::check_replaceable("STATUS.DAT");
    const df::SystemConfig system = status_dat_gfiles();
    check_records(data_file_name(system, "MODEM.DAT"), telegard_modem_size, 1);
    check_records(data_file_name(system, "EVENTS.DAT"), telegard_event_size, 0);
    df::check_replaceable(data_file_name(system, "EVENTS.DAT"),
                          data_file_name(system, "EVENTS.TMP"));
    // The first pass over the user file takes an empty one; the stamp, later, does not.
    const std::uint64_t users =
        check_records(data_file_name(system, "USER.LST"), user_record_size, 0);
    df::check_replaceable(data_file_name(system, "USER.LST"));
    check_release_12_steps(system, users);
}

void check_modem_file(std::string_view node) {
    const df::SystemConfig system = status_dat_gfiles();
    df::check_replaceable(data_file_name(system, "MODEM" + std::string(node) + ".DAT"));
}

void keep_telegard_files(Backup &backup, std::string_view node) {
    const df::SystemConfig system = status_dat_gfiles();
    backup.keep_replaced("STATUS.DAT");
    backup.keep_replaced(data_file_name(system, "EVENTS.DAT"));
    backup.keep_replaced(data_file_name(system, "STRING.DAT"));
    backup.keep_replaced(data_file_name(system, "POLIST.DAT"));
    backup.keep_replaced(data_file_name(system, "USER.LST"));
    const std::string modem_name = data_file_name(system, "MODEM" + std::string(node) + ".DAT");
    if (pf::file_exists(modem_name)) backup.keep_replaced(modem_name);
}

void convert_status_dat() {
    SourceFile source("STATUS.DAT");
    std::vector<std::uint8_t> telegard(telegard_status_size);
    if (source.read(telegard.data(), telegard.size()) != telegard.size())
        pf::fail_file_operation("read", "STATUS.DAT", pf::dos_error::read_past_end);
    const df::SystemConfig config = convert_status_record(telegard.data());
    // The new record covers the old one; bytes of a longer file behind it stay.
    WorkFile work("STATUS.DAT", work_file_name("STATUS.DAT"));
    work.write(&config, sizeof config);
    if (source.size() > system_record_size) {
        source.seek(system_record_size);
        work.copy_rest(source);
    }
    source.close();
    work.commit();
}

std::string ask_node_number() {
    for (;;) {
        console::write_line("Enter Node# You Wish To Use");
        console::write_line("<Note: Will Load Old MODEM.DAT>");
        std::string node = console::read_line(255);
        if (valid_node_text(node)) return node;
        console::write_line("Not a node number: MODEM" + node + ".DAT is no file name in GFILES.");
        console::write_line("Type at most 3 letters or digits, or nothing for MODEM.DAT.");
    }
}

void convert_modem_dat(std::string_view node) {
    const df::SystemConfig system = read_system_record("STATUS.DAT");
    const std::string old_name = data_file_name(system, "MODEM.DAT");
    SourceFile source(old_name);
    std::vector<std::uint8_t> telegard(telegard_modem_size);
    if (source.read(telegard.data(), telegard.size()) != telegard.size())
        pf::fail_file_operation("read", old_name, pf::dos_error::read_past_end);
    source.close();
    const std::string new_name = data_file_name(system, "MODEM" + std::string(node) + ".DAT");
    const df::ModemConfig modem = convert_modem_record(telegard.data());
    WorkFile work(new_name, work_file_name(new_name));
    work.write(&modem, sizeof modem);
    work.commit();
}

void convert_events() {
    const df::SystemConfig system = read_system_record("STATUS.DAT");
    const std::string old_name = data_file_name(system, "EVENTS.DAT");
    SourceFile source(old_name);
    // Records of 63 bytes become records of 64; a trailing partial record is dropped.
    WorkFile work(old_name, data_file_name(system, "EVENTS.TMP"));
    convert_records(source, work, telegard_event_size, event_record_size, convert_event_record);
    source.close();
    work.commit();
}

void prepare_user_records() {
    const std::string name = data_file_name(read_system_record("STATUS.DAT"), "USER.LST");
    SourceFile probe(name);
    const bool empty = probe.size() < user_record_size;
    probe.close();
    if (empty) return; // nothing to prepare; the stamp later finds the file empty
    update_in_place(name, user_record_size,
                    [](const std::uint8_t *, std::uint8_t *out) { prepare_user_record(out); });
}

} // namespace torva::convert
