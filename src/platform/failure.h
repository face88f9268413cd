// The failure report that ends a program when a file operation fails: one line in plain words on
// standard error naming the operation, the file and the cause, then the runtime error line
// ("Runtime error 002 at 0001:0010.") through the report writer, and the code as exit code.
#pragma once

#include <string>
#include <string_view>

namespace torva::platform {

// The text with every control character shown as "\x1B" (bytes below 32 and 127), for any
// text from a data file or a host name that a message shows: a report stays one line, and no
// byte of a damaged file can move the cursor, change colours or clear the screen.
std::string escape_controls(std::string_view text);

// "Runtime error " + three-digit code + " at " + location + ".".
std::string runtime_error_line(int code, std::string_view location);

// The plain-words line: "cannot open C:\BBS\GFILES\STRING.DAT: file not found".
std::string failure_description(std::string_view operation, std::string_view dos_name, int code);

// Where a DOS name leads on the host, for the failure report, and where its drive's folder
// came from: "host path /srv/dos/BBS/USER.LST, drive C: from TORVA_DRIVE_C", or the variable
// that would map its drive when none does.
std::string host_location(std::string_view dos_name);

// Where the report is written: by default the plain-words line to standard error and the
// runtime error line to standard output. The console takes this over, so that both show at the
// cursor, in order, where the operator is looking.
using ReportWriter = void (*)(std::string_view description, std::string_view line);
void set_report_writer(ReportWriter writer);

// Ends the program with the failure report. `operation` is a verb: "open", "create", "read",
// "write", "seek", "close", "rename", "delete".
[[noreturn]] void fail_file_operation(std::string_view operation, std::string_view dos_name,
                                      int code);

} // namespace torva::platform
