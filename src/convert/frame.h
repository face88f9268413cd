// What the four conversion programs share: the confirmation dialogue, the system record and the
// names of the data files, the checks made before the first change, and the steps that tgconv,
// conv10to12 and conv11to12 run alike (the rename of STATUS.DAT, the string patches, the
// protocol list and the stamp on the user records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/backup.h"
#include "datafiles/record_file.h"
#include "datafiles/string_table.h"
#include "datafiles/system_config.h"
#include "datafiles/user_record.h"
#include "installation/transaction.h"
#include "platform/failure.h"
#include "platform/program_entry.h"

namespace torva::convert {

// The protocol list holds at most this many entries.
inline constexpr std::uint64_t MAX_PROTOCOLS = 50;
// Exit code of a run refused because POLIST.DAT holds more than MAX_PROTOCOLS entries.
inline constexpr int too_many_protocols_code = 50;

struct ProgramTexts {
    std::string_view banner;
    std::vector<std::string_view> heading_lines;
};

inline constexpr std::string_view banner_12 = "TORVA Conversion For Torva BBS Ver 1.2";
inline constexpr std::string_view banner_13 = "TORVA Conversion For Torva BBS Ver 1.3";

// Shows the banner, heading and warning lines and asks "Continue(Y/N)? "; true for "Y". "N"
// ends the program with code 0 before any file has been opened.
bool confirm_conversion(const ProgramTexts &texts);
using installation::read_yes_or_no;
// A conversion that a backup folder shows was run here before (BACKUP\CONV1213.nnn) would
// convert converted records again: the SysOp is asked first. True to go on.
bool confirm_repeated_conversion(std::string_view program);

// Record 0 of the named file in the home directory (STATUS.DAT or STUFF.DAT).
datafiles::SystemConfig read_system_record(std::string_view name);

// gfiles_path followed directly by the file name.
std::string data_file_name(const datafiles::SystemConfig &system, std::string_view name);

// ---- Checks before the first change -----------------------------------------------------------

// Opens the file of Record records as a step would (for reading and writing) and returns its
// number of records; ends the program with the failure report when it cannot be opened (2, 3,
// 5) or holds fewer than `at_least` records (100, the read that the step would make past its
// end).
template <typename Record>
std::uint64_t check_records(std::string_view name, std::uint64_t at_least) {
    auto file = datafiles::RecordFile<Record>::open(name);
    const std::uint64_t count = file.count();
    file.close();
    if (count < at_least)
        platform::fail_file_operation("read", name, platform::dos_error::read_past_end);
    return count;
}

// The rename of STATUS.DAT must find it (2, 3) and its new name free (5).
void check_rename_free(std::string_view old_name, std::string_view new_name);

// The protocol list must fit MAX_PROTOCOLS entries.
void check_protocol_count(std::string_view name);

// The checks of rename_system_file, patch_string_table, convert_protocol_list and
// stamp_user_records, in that order, with the data files found through `system`. A caller that
// has checked the user file for an earlier step gives its record count: the stamp needs one.
void check_release_12_steps(const datafiles::SystemConfig &system,
                            std::optional<std::uint64_t> user_records = std::nullopt);

// Keeps STATUS.DAT (renamed) and the files of the three shared data steps.
void keep_release_12_files(Backup &backup, const datafiles::SystemConfig &system);
// The files conv10to12 and conv11to12 read and write, for --help.
std::vector<platform::HelpItem> release_12_files();

// ---- The shared steps -------------------------------------------------------------------------

// A change of the string table: a text stored into one slot, the bytes behind it kept.
using StringPatch = std::function<void(datafiles::StringTable &)>;
// Clears reserved_text (3242).
StringPatch clear_reserved_text();
// The four texts that every conversion to release 1.2 stores.
std::vector<StringPatch> release_11_patches();
// The four texts that release 1 and Telegard lack besides.
std::vector<StringPatch> release_1_patches();

// Applies the patches, in order, to a string record in memory.
void apply_string_patches(datafiles::StringTable &table, const std::vector<StringPatch> &patches);

void rename_system_file();
void patch_string_table(const std::vector<StringPatch> &patches);
void convert_protocol_list();
void stamp_user_records();
// The stamp of one user record: extra_flags as release 1.2 has them.
void stamp_user_record(datafiles::UserRecord &user);

// The whole run of conv10to12 and conv11to12 after "Y": the checks, the backup folder named
// `backup_name`, then the rename, the patches, the protocol list and the user stamp.
void run_release_12_conversion(std::string_view backup_name,
                               const std::vector<StringPatch> &patches);

// What a conversion program's entry and --help need to know about it.
struct ConversionProgram {
    std::string_view name;        // "conv12to13"
    std::string_view backup_name; // the DOS base name of its backup folders: "CONV1213"
    std::string_view release;     // the release it writes: "1.2"
    std::string_view summary;
    std::vector<platform::HelpItem> files; // what it reads and writes, for --help
    bool converts_protocol_list = true;    // and so may end with too_many_protocols_code
};

// Runs the program entry: start-up, console, the roll-back of a run cut short, and --undo,
// which ends the program.
void start_conversion_program(int argc, char **argv, const ConversionProgram &program);

// A declined run (N to a question before the first change) ends with this line and code 0, so
// that a script tells it from a finished run, whose output has "Conversion complete.".
[[noreturn]] void end_declined_run();

} // namespace torva::convert
