#include "convert/frame.h"

#include <cstdint>

#include <cctype>
#include <cstring>
#include <optional>

#include "console/console.h"
#include "datafiles/new_data_file.h"
#include "datafiles/protocol_entry.h"
#include "datafiles/record_file.h"
#include "datafiles/string_table.h"
#include "datafiles/user_record.h"
#include "platform/dos_names.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"
#include "platform/program_entry.h"

namespace torva::convert {
namespace df = torva::datafiles;
namespace pf = torva::platform;

namespace {

template <std::size_t N>
StringPatch text_patch(std::size_t offset, const df::Str<N> *, std::string text) {
    return StringPatch{offset, N, std::move(text)};
}

#define TORVA_STRING_SLOT(slot_, text_)                                                            \
    text_patch(offsetof(df::StringTable, slot_),                                                   \
               static_cast<const decltype(df::StringTable::slot_) *>(nullptr), text_)

} // namespace

bool confirm_conversion(const ProgramTexts &texts) {
    using console::write_line;
    write_line(texts.banner);
    for (std::string_view line : texts.heading_lines)
        write_line(line);
    write_line();
    write_line("Make Sure Your In Your Current BBS Directory");
    write_line("And That You Have Backed Up All Files Incase");
    write_line("Some Problems Arise, And That You Have Touched");
    write_line("None Of Your Telegard Files");
    write_line();
    console::write("Continue(Y/N)? ");
    return read_yes_or_no();
}

bool read_yes_or_no() {
    for (;;) {
        const std::uint8_t raw = console::read_key();
        if (raw == 0) {
            // An extended key: its scan code is no answer (Shift+F6 arrives as 0, 89 = "Y").
            console::read_key();
            continue;
        }
        const char key = pf::ascii_upper(static_cast<char>(raw));
        if (key == 'Y' || key == 'N') {
            console::write_line(std::string(1, key));
            return key == 'Y';
        }
    }
}

bool confirm_repeated_conversion(std::string_view program) {
    const auto earlier = latest_backup(program);
    if (!earlier) return true;
    console::write_line();
    console::write_line("This installation was converted before; its old files are kept in");
    console::write_line(*earlier + ".");
    console::write_line("Converting again changes the user records once more.");
    console::write("Convert again(Y/N)? ");
    return read_yes_or_no();
}

df::SystemConfig read_system_record(std::string_view name) {
    df::RecordFile file = df::RecordFile::open(name, system_record_size);
    const auto record = file.read<df::SystemConfig>();
    file.close();
    return record;
}

std::string data_file_name(const df::SystemConfig &system, std::string_view name) {
    return system.gfiles_path.str() + std::string(name);
}

// ---- Checks ------------------------------------------------------------------------------------

std::uint64_t check_records(std::string_view name, std::size_t record_size,
                            std::uint64_t at_least) {
    df::RecordFile file = df::RecordFile::open(name, record_size);
    const std::uint64_t count = file.count();
    file.close();
    if (count < at_least) pf::fail_file_operation("read", name, pf::dos_error::read_past_end);
    return count;
}

void check_rename_free(std::string_view old_name, std::string_view new_name) {
    const pf::HostName old_file = pf::resolve(old_name);
    if (old_file.error != pf::dos_error::none)
        pf::fail_file_operation("rename", old_name, old_file.error);
    if (!old_file.exists) {
        // Without STATUS.DAT but with STUFF.DAT, the likeliest reason is a run that has
        // converted this installation already.
        if (pf::file_exists(new_name))
            console::write_line(pf::full_path(new_name) + " is there and " +
                                pf::full_path(old_name) + " is not: converted already?");
        pf::fail_file_operation("rename", old_name, pf::dos_error::file_not_found);
    }
    if (pf::entry_exists(new_name))
        pf::fail_file_operation("rename " + std::string(old_name) + " to the existing", new_name,
                                pf::dos_error::access_denied);
}

void check_protocol_count(std::string_view name) {
    const std::uint64_t count = check_records(name, legacy_protocol_record_size, 0);
    if (count > MAX_PROTOCOLS) {
        console::write_line(pf::full_path(name) + " holds " + std::to_string(count) +
                            " protocols;");
        console::write_line("at most " + std::to_string(MAX_PROTOCOLS) +
                            " can be converted. Nothing has been changed.");
        pf::end_program(too_many_protocols_code);
    }
}

namespace {

// The checks of release 1.2's steps after the rename.
void check_steps_after_rename(const df::SystemConfig &system,
                              std::optional<std::uint64_t> user_records) {
    check_records(data_file_name(system, "STRING.DAT"), string_record_size, 1);
    df::check_replaceable(data_file_name(system, "STRING.DAT"));
    check_protocol_count(data_file_name(system, "POLIST.DAT"));
    df::check_replaceable(data_file_name(system, "POLIST.DAT"));
    const std::string users = data_file_name(system, "user.lst");
    if (!user_records) {
        check_records(users, user_record_size, 1);
        df::check_replaceable(users);
    } else if (*user_records < 1) {
        pf::fail_file_operation("read", users, pf::dos_error::read_past_end);
    }
}

} // namespace

void check_release_12_steps(const df::SystemConfig &system,
                            std::optional<std::uint64_t> user_records) {
    check_rename_free("STATUS.DAT", "STUFF.DAT");
    check_steps_after_rename(system, user_records);
}

void keep_release_12_files(Backup &backup, const df::SystemConfig &system) {
    backup.keep_renamed("STATUS.DAT");
    backup.keep_replaced(data_file_name(system, "STRING.DAT"));
    backup.keep_replaced(data_file_name(system, "POLIST.DAT"));
    backup.keep_replaced(data_file_name(system, "user.lst"));
}

// ---- String patches ----------------------------------------------------------------------------

StringPatch clear_reserved_text() {
    return StringPatch{offsetof(df::StringTable, reserved_text), 0, {}};
}

std::vector<StringPatch> release_11_patches() {
    return {TORVA_STRING_SLOT(sysop_in_text, "Sysop Is In"),
            TORVA_STRING_SLOT(sysop_out_text, "Sysop Is Out"),
            TORVA_STRING_SLOT(phone_prompt, "Enter Full Phone Number"),
            TORVA_STRING_SLOT(password_prompt, "Enter Password")};
}

std::vector<StringPatch> release_1_patches() {
    return {TORVA_STRING_SLOT(scanning_text, std::string("\x03\x04") + "Scanning @C - @D"),
            TORVA_STRING_SLOT(bracket_text, "^7[^5 @T ^7]"),
            TORVA_STRING_SLOT(anonymous_text, "**Anonymous**"),
            TORVA_STRING_SLOT(multitask_text, "[> System under Multitasking environment <]")};
}

void apply_string_patches(std::uint8_t *record, const std::vector<StringPatch> &patches) {
    for (const StringPatch &patch : patches) {
        // Like an assignment to the slot: the length byte and the characters; what stood behind
        // the old text stays.
        const std::size_t length = std::min(patch.text.size(), patch.capacity);
        record[patch.offset] = static_cast<std::uint8_t>(length);
        std::memcpy(record + patch.offset + 1, patch.text.data(), length);
    }
}

// ---- Steps -------------------------------------------------------------------------------------

void rename_system_file() {
    df::rename_file("STATUS.DAT", "STUFF.DAT");
}

void patch_string_table(const std::vector<StringPatch> &patches) {
    const std::string name = data_file_name(read_system_record("STUFF.DAT"), "STRING.DAT");
    SourceFile source(name);
    std::vector<std::uint8_t> record(string_record_size);
    if (source.read(record.data(), record.size()) != record.size())
        pf::fail_file_operation("read", name, pf::dos_error::read_past_end);
    source.close();
    apply_string_patches(record.data(), patches);
    // The table is one record: whatever followed it is not kept.
    WorkFile work(name, work_file_name(name));
    work.write(record.data(), record.size());
    work.commit();
}

void convert_protocol_list() {
    const std::string name = data_file_name(read_system_record("STUFF.DAT"), "POLIST.DAT");
    SourceFile source(name);
    if (source.size() / legacy_protocol_record_size > MAX_PROTOCOLS) check_protocol_count(name);
    WorkFile work(name, work_file_name(name));
    convert_records(source, work, legacy_protocol_record_size, protocol_record_size,
                    [](const std::uint8_t *in, std::uint8_t *out) {
                        const auto old_entry = df::from_bytes<df::LegacyProtocolEntry>(in);
                        auto entry = df::zeroed<df::ProtocolEntry>();
                        entry.first_text.set(old_entry.first_text.view());
                        entry.short_text.set(old_entry.short_text.view());
                        entry.second_text.set(old_entry.second_text.view());
                        std::memcpy(out, &entry, sizeof entry);
                    });
    source.close();
    work.commit();
}

void update_in_place(std::string_view name, std::size_t record_size, const RecordChange &change) {
    SourceFile source{std::string(name)};
    if (source.size() < record_size)
        pf::fail_file_operation("read", name, pf::dos_error::read_past_end);
    WorkFile work{std::string(name), work_file_name(name)};
    convert_records(source, work, record_size, record_size, change);
    work.copy_rest(source); // a trailing partial record is no record: it stays as it is
    source.close();
    work.commit();
}

void stamp_user_records() {
    const std::string name = data_file_name(read_system_record("STUFF.DAT"), "user.lst");
    update_in_place(name, user_record_size, [](const std::uint8_t *, std::uint8_t *out) {
        // extra_flags: the members 0 to 9, as a new installation has them.
        out[offsetof(df::UserRecord, extra_flags)] = 0xFF;
        out[offsetof(df::UserRecord, extra_flags) + 1] = 0x03;
    });
}

void run_release_12_conversion(std::string_view backup_name,
                               const std::vector<StringPatch> &patches) {
    // The rename comes first: a STUFF.DAT in the way stops it before the record is ever read.
    check_rename_free("STATUS.DAT", "STUFF.DAT");
    check_records("STATUS.DAT", system_record_size, 1);
    const df::SystemConfig system = read_system_record("STATUS.DAT");
    check_steps_after_rename(system, std::nullopt);
    Backup backup(backup_name);
    keep_release_12_files(backup, system);
    rename_system_file();
    patch_string_table(patches);
    convert_protocol_list();
    stamp_user_records();
    backup.report_success();
}

void start_conversion_program(int argc, char **argv, std::string_view name,
                              std::string_view version, std::string_view summary) {
    pf::start_program(argc, argv, {name, version, summary});
    console::start_line_console();
}

} // namespace torva::convert
