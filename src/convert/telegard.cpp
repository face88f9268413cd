#include "convert/telegard.h"

#include <algorithm>

#include "console/console.h"
#include "convert/frame.h"
#include "datafiles/event_record.h"
#include "datafiles/file_replacement.h"
#include "datafiles/record_conversion.h"
#include "datafiles/user_record.h"
#include "platform/dos_names.h"
#include "platform/failure.h"

namespace torva::convert {
namespace df = torva::datafiles;
namespace pf = torva::platform;

df::SystemConfig convert_status_record(const df::TelegardStatus &telegard) {
    // Starts from zero because the copy touches only fields that both layouts name; the rest must
    // not hold stray bytes when the record is written out.
    auto config = df::zeroed<df::SystemConfig>();
    df::copy_same_named_fields(telegard, config);
    return config;
}

df::ModemConfig convert_modem_record(const df::TelegardModem &telegard) {
    auto modem = df::zeroed<df::ModemConfig>();
    df::copy_same_named_fields(telegard, modem);
    for (auto &option : modem.rate_options)
        option = 1;
    return modem;
}

df::EventRecord convert_event_record(const df::TelegardEvent &telegard) {
    auto event = df::zeroed<df::EventRecord>();
    df::copy_same_named_fields(telegard, event);
    event.event_char = '1';
    return event;
}

void prepare_user_record(df::UserRecord &user) {
    user.byte_flags.fill(1);
    // Emptied first, since the insertion only adds: an old member 0 or 95 to 103 would otherwise
    // survive.
    user.number_flags = df::zeroed<df::Set<0, 103>>();
    user.number_flags.insert_range(1, 94);
}

bool valid_node_text(std::string_view text) {
    if (text.size() > 3) return false; // "MODEM" leaves three characters of the eight
    // An empty text passes, as all_of holds for an empty range. "12" passes and gives MODEM12.DAT;
    // "1.2" fails at the dot.
    return std::all_of(text.begin(), text.end(), platform::is_dos_name_character);
}

df::SystemConfig check_telegard_steps() {
    // Before STATUS.DAT is converted, the data files are found through its GFILES path; nothing
    // else of the record is needed to name them.
    auto system = df::zeroed<df::SystemConfig>();
    system.gfiles_path =
        convert_status_record(df::read_first_record<df::TelegardStatus>("STATUS.DAT")).gfiles_path;
    df::check_replaceable("STATUS.DAT");
    check_records<df::TelegardModem>(data_file_name(system, "MODEM.DAT"), 1);
    check_records<df::TelegardEvent>(data_file_name(system, "EVENTS.DAT"), 0);
    // Names the same work file, EVENTS.TMP, that convert_events writes through, so the check
    // covers the replacement that is made later.
    df::check_replaceable(data_file_name(system, "EVENTS.DAT"),
                          data_file_name(system, "EVENTS.TMP"));
    // An empty user file is found by the checks of the stamp.
    const std::uint64_t users =
        check_records<df::UserRecord>(data_file_name(system, "USER.LST"), 0);
    df::check_replaceable(data_file_name(system, "USER.LST"));
    check_release_12_steps(system, users);
    return system;
}

void check_modem_file(const df::SystemConfig &system, std::string_view node) {
    // The name is put together as in keep_telegard_files and convert_modem_dat; the three must
    // agree, or the check and the backup would cover another file than the one written.
    df::check_replaceable(data_file_name(system, "MODEM" + std::string(node) + ".DAT"));
}

void keep_telegard_files(Backup &backup, const df::SystemConfig &system, std::string_view node) {
    backup.keep_replaced("STATUS.DAT");
    // STUFF.DAT comes into being when the system file is renamed, so it is kept as a created file
    // beside the replaced STATUS.DAT.
    backup.keep_created("STUFF.DAT");
    backup.keep_replaced(data_file_name(system, "EVENTS.DAT"), data_file_name(system, "EVENTS.TMP"));
    backup.keep_replaced(data_file_name(system, "STRING.DAT"));
    backup.keep_replaced(data_file_name(system, "POLIST.DAT"));
    backup.keep_replaced(data_file_name(system, "USER.LST"));
    backup.keep_created(data_file_name(system, "MODEM" + std::string(node) + ".DAT"));
}

void convert_status_dat() {
    auto source = df::RecordFile<df::TelegardStatus>::open("STATUS.DAT", pf::OpenMode::read_only);
    const df::SystemConfig config = convert_status_record(source.read_next());
    // The new record covers the old one; bytes of a longer file behind it stay.
    df::FileReplacement work("STATUS.DAT", pf::work_path("STATUS.DAT"),
                             df::FileReplacement::Report::work_file);
    work.write_record(config);
    if (source.stream().byte_size() > sizeof config) {
        source.stream().seek_byte(sizeof config);
        work.copy_rest(source.stream());
    }
    source.close();
    work.commit();
}

std::string ask_node_number() {
    for (;;) {
        console::write_line("Enter Node# You Wish To Use");
        console::write_line("<Note: Will Load Old MODEM.DAT>");
        // The limit lies far above the three characters allowed, so a long answer such as "1234"
        // arrives uncut and is refused, rather than being shortened to a valid "123".
        std::string node = console::read_line(255);
        if (valid_node_text(node)) return node;
        console::write_line("Not a node number: MODEM" + pf::escape_controls(node) +
                            ".DAT is no file name in GFILES.");
        console::write_line("Type at most 3 letters or digits, or nothing for MODEM.DAT.");
    }
}

void convert_modem_dat(std::string_view node) {
    const df::SystemConfig system = read_system_record("STATUS.DAT");
    const auto telegard = df::read_first_record<df::TelegardModem>(
        data_file_name(system, "MODEM.DAT"), pf::OpenMode::read_only);
    const std::string new_name = data_file_name(system, "MODEM" + std::string(node) + ".DAT");
    df::FileReplacement work(new_name, pf::work_path(new_name),
                             df::FileReplacement::Report::work_file);
    work.write_record(convert_modem_record(telegard));
    work.commit();
}

void convert_events() {
    const df::SystemConfig system = read_system_record("STATUS.DAT");
    // A trailing partial record is dropped.
    df::convert_file<df::TelegardEvent, df::EventRecord>(data_file_name(system, "EVENTS.DAT"),
                                                         data_file_name(system, "EVENTS.TMP"),
                                                         convert_event_record);
}

void prepare_and_stamp_user_records() {
    const std::string name = data_file_name(read_system_record("STUFF.DAT"), "user.lst");
    // The stamp is applied to the record as already prepared, and both changes reach the file in
    // the same pass.
    df::update_in_place<df::UserRecord>(name, [](df::UserRecord &user) {
        prepare_user_record(user);
        stamp_user_record(user);
    });
}

} // namespace torva::convert
