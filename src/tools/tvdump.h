// tvdump: data files shown by field name, as text or JSON Lines, and two versions of a file (or
// the matching files of two folders) compared field by field. Reads, never writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/layout_registry.h"
#include "tools/tvdump_render.h"

namespace torva::tools {

// Exit codes, as cmp and diff have them.
namespace tvdump_exit {
inline constexpr int ok = 0;      // shown; or equal
inline constexpr int differ = 1;  // --diff: the files differ
inline constexpr int trouble = 2; // a file could not be read or fits no layout
inline constexpr int usage = 64;  // the command line was not understood
} // namespace tvdump_exit

struct DumpOptions {
    std::string type; // --type: the layout to use whatever the file's name
    bool json = false;
    std::uint64_t first_record = 0;
    std::uint64_t last_record = std::numeric_limits<std::uint64_t>::max();
    std::vector<std::string> fields; // --field: only these, in the layout's order
    RenderOptions render;
};

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// The host file of a name given as `shown`, for reading, with its size: only a regular file,
// so that a FIFO or a device never makes tvdump wait or read for ever. Null after a complaint
// ("GFILES\USER.LST is a FIFO, not a file").
OpenFile open_for_reading(const std::string &shown, const std::filesystem::path &host,
                          std::uint64_t &size);

// Standard output in large blocks; a write that fails is remembered for the exit code.
class Output {
public:
    explicit Output(std::FILE *file) : file_(file) {}
    ~Output() { flush(); }
    std::string &buffer() { return buffer_; }
    void maybe_flush() {
        if (buffer_.size() >= 1 << 20) flush();
    }
    bool flush();
    bool failed() const { return failed_; }

private:
    std::FILE *file_;
    std::string buffer_;
    bool failed_ = false;
};

// A name on the command line found on the host: as a host path, or as a DOS name through the
// drive mapping, matched without regard to case.
struct Located {
    std::filesystem::path host;
    bool found = false;
    bool directory = false;
    std::string error; // why it was not found
};
Located locate(std::string_view name);

// One line on standard error: "tvdump: <message>".
void complain(const std::string &message);

// The layout a file is shown in: --type, else the registry's choice by name and size. Null
// after a complaint naming the layouts tried.
const datafiles::Layout *layout_for(std::string_view shown_name, std::uint64_t size,
                                    const DumpOptions &options);

// The fields --field names (all when none), null after a complaint.
bool select_fields(const datafiles::Layout &layout, std::string_view shown_name,
                   const DumpOptions &options, FieldSelection &out);

// Shows the records of one file; tvdump_exit::ok or trouble.
int dump_file(std::string_view name, const DumpOptions &options, Output &out);

// Every layout with its fields: offset, width, encoding, name.
void list_layouts(Output &out);

// Compares two files, a file with its namesake in a folder, or the matching files of two
// folders; tvdump_exit::ok, differ or trouble.
int diff_paths(std::string_view old_name, std::string_view new_name, const DumpOptions &options,
               Output &out);

// Reads a file's records in blocks, so that memory stays the same whatever its size.
class RecordReader {
public:
    RecordReader(std::FILE *file, std::size_t record_size);
    // The next whole record, null at the end; the bytes of a trailing partial record are then
    // in trailing().
    const std::uint8_t *next();
    const std::vector<std::uint8_t> &trailing() const { return trailing_; }
    bool failed() const { return failed_; }

private:
    std::FILE *file_;
    std::size_t record_size_;
    std::vector<std::uint8_t> block_;
    std::size_t filled_ = 0, at_ = 0;
    std::vector<std::uint8_t> trailing_;
    bool ended_ = false, failed_ = false;
};

} // namespace torva::tools
