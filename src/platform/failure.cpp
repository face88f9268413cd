#include "platform/failure.h"

#include <cstdio>
#include <string>

#include "platform/dos_fs.h"
#include "platform/drive_map.h"
#include "platform/exit_chain.h"

namespace torva::platform {
namespace {

void write_plainly(std::string_view description, std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(description.size()), description.data());
    std::fflush(stderr);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

ReportWriter report_writer = write_plainly;

// A location in the style of a segment:offset pair; each operation has its own, so that the
// report tells the operations apart even without the plain-words line.
std::string location_of(std::string_view operation) {
    unsigned offset = 0;
    for (char c : operation)
        offset = (offset * 31u + static_cast<unsigned char>(c)) & 0xFFFFu;
    char text[16];
    std::snprintf(text, sizeof text, "0001:%04X", offset);
    return text;
}

} // namespace

std::string escape_controls(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u != 127) {
            shown += c;
            continue;
        }
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", u);
        shown += code;
    }
    return shown;
}

std::string runtime_error_line(int code, std::string_view location) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", code % 1000);
    return "Runtime error " + std::string(digits) + " at " + std::string(location) + ".";
}

std::string failure_description(std::string_view operation, std::string_view dos_name, int code) {
    return "cannot " + std::string(operation) + " " + escape_controls(dos_name) + ": " +
           describe_dos_error(code);
}

void set_report_writer(ReportWriter writer) {
    report_writer = writer != nullptr ? writer : write_plainly;
}

std::string host_location(std::string_view dos_name) {
    const std::string full = full_path(dos_name);
    const HostName where = resolve(dos_name);
    if (full.size() < 2 || full[1] != ':' || full[0] < 'A' || full[0] > 'Z') return {};
    const char letter = full[0];
    const MappedDrive &drive = drive_map().drives[static_cast<std::size_t>(letter - 'A')];
    // The host path with where the drive's folder came from, so that a drive mapped to the
    // wrong folder shows whether the variable or the emulator's configuration said so.
    const std::string drive_name = "drive " + full.substr(0, 2);
    if (!where.host.empty()) {
        const std::string host = "host path " + escape_controls(where.host.string());
        if (drive.source == DriveSource::host_root && !drive.not_usable.empty())
            return host + ", " + drive_name +
                   " is the host's root /: the emulator's mount of it is " +
                   escape_controls(drive.not_usable);
        if (drive.source == DriveSource::host_root)
            return host + ", " + drive_name + " mapped by nothing: the host's root /";
        return host + ", " + drive_name + " from " + escape_controls(drive_origin(letter));
    }
    std::string note = drive_name + " is not mapped: TORVA_DRIVE_" + full.substr(0, 1);
    if (!drive.not_usable.empty())
        note += "; the emulator's mount of it is " + escape_controls(drive.not_usable);
    return note;
}

void fail_file_operation(std::string_view operation, std::string_view dos_name, int code) {
    std::string description = failure_description(operation, full_path(dos_name), code);
    // Where the name led on the host, so that a drive mapped to the wrong folder shows at once.
    // A change refused because a link leads off the drives names the link and where it leads.
    std::string where = host_location(dos_name);
    if (const std::string reason = refusal_reason();
        code == dos_error::access_denied && !reason.empty())
        where += (where.empty() ? "" : "; ") + escape_controls(reason);
    if (!where.empty()) description += " (" + where + ")";
    report_writer(description, runtime_error_line(code, location_of(operation)));
    end_program(code);
}

} // namespace torva::platform
