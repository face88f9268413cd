/*
 * Finds, opens and decodes data files for showing and comparing, and lists the known layouts.
 * dump_file runs the whole path: locate turns the name into a host path, open_for_reading gives
 * the stream and its size, layout_for and select_fields settle how the bytes are shown, and
 * RecordReader hands out the records in order. The text gathers in the caller's Output, which
 * writes it in large blocks and remembers a failed write. A file that cannot be found, opened,
 * matched to a layout or read ends the dump with the trouble code.
 */
#include <algorithm>
#include <cstring>

#include "platform/dos_fs.h"
#include "tools/tvdump.h"

namespace torva::tools {

namespace df = torva::datafiles;
namespace fs = std::filesystem;

namespace {


std::string records_text(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " record" : " records");
}

std::string tried_text(const std::vector<const df::Layout *> &tried) {
    std::string out;
    for (const df::Layout *layout : tried) {
        if (!out.empty()) out += ", ";
        out += layout->name + " (" + std::to_string(layout->record_size) +
               (layout->one_record ? " bytes)" : "-byte records)");
    }
    return out;
}

} // namespace

// The buffer is cleared even after a failed write, so it cannot grow without end; failed_ is not
// reset and carries the error to the caller. fwrite may succeed into the stdio buffer alone, and
// fflush is what shows a full disk.
bool Output::flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
        failed_ = true;
    buffer_.clear();
    if (std::fflush(file_) != 0 || std::ferror(file_)) failed_ = true;
    return !failed_;
}

void complain(const std::string &message) {
    std::fprintf(stderr, "tvdump: %s\n", message.c_str());
}

OpenFile open_for_reading(const std::string &shown, const fs::path &host, std::uint64_t &size) {
    platform::FileHandle handle;
    std::string kind;
    const int code = platform::open_host_file(host, handle, kind);
    if (!kind.empty()) {
        complain(shown + " is " + kind + ", not a file");
        return nullptr;
    }
    if (code == platform::dos_error::none && platform::file_size(handle, size) == 0)
        if (std::FILE *file = ::fdopen(handle.fd(), "rb")) {
            // From here the FILE owns the descriptor; without the release, handle would close it
            // too. Releasing before fdopen has succeeded would leave no owner to close it on
            // failure.
            handle.release();
            return OpenFile(file);
        }
    complain("cannot read " + shown + ": " +
             (code != 0 ? platform::describe_dos_error(code) : std::string(std::strerror(errno))));
    return nullptr;
}

// A host path that exists wins; resolve is asked when there is none, so a name that is valid both
// ways means the host file.
Located locate(std::string_view name) {
    Located out;
    std::error_code ec;
    const fs::path host(name);
    if (fs::exists(host, ec)) {
        out.host = host;
    } else {
        const platform::HostName resolved = platform::resolve(name);
        if (resolved.error != platform::dos_error::none || !resolved.exists) {
            out.error = platform::describe_dos_error(resolved.error != platform::dos_error::none
                                                         ? resolved.error
                                                         : platform::dos_error::file_not_found);
            return out;
        }
        out.host = resolved.host;
    }
    out.found = true;
    out.directory = fs::is_directory(out.host, ec);
    return out;
}

// The block is a whole number of records and at least one, however long the record: were
// block_bytes 1000, records of 300 would get a block of 900 and records of 4000 one of 4000.
// record_size must not be 0. The caller keeps ownership of the file, which must stay open while
// the reader is used.
RecordReader::RecordReader(std::FILE *file, std::size_t record_size)
    : file_(file), record_size_(record_size),
      block_(std::max<std::size_t>(1, torva::platform::block_bytes / record_size) * record_size) {}

// Serves records from the block and refills it when less than one is left. With 4-byte records, an
// 8-byte block and a 10-byte file, the first fill gives two records; the second gets 2 bytes and
// meets the end, and those 2 bytes become trailing().
const std::uint8_t *RecordReader::next() {
    if (filled_ - at_ < record_size_) {
        if (ended_) {
            if (trailing_.empty() && at_ < filled_)
                trailing_.assign(block_.begin() + static_cast<std::ptrdiff_t>(at_),
                                 block_.begin() + static_cast<std::ptrdiff_t>(filled_));
            // Marks the block as used up, so further calls return null and leave trailing_ as it
            // is; diff_files makes such calls when one file is shorter.
            at_ = filled_;
            return nullptr;
        }
        // Keep the start of a record cut by the block's end, then fill the block up.
        std::memmove(block_.data(), block_.data() + at_, filled_ - at_);
        filled_ -= at_;
        at_ = 0;
        while (filled_ < block_.size()) {
            const std::size_t got =
                std::fread(block_.data() + filled_, 1, block_.size() - filled_, file_);
            filled_ += got;
            if (got == 0) {
                if (std::ferror(file_)) failed_ = true;
                ended_ = true;
                break;
            }
        }
        // The block has room for a record, so too few bytes here mean that ended_ is set; the call
        // takes the branch above and recurses no further.
        if (filled_ - at_ < record_size_) return next();
    }
    // The pointer leads into block_ and holds until the next call, which may move or overwrite the
    // bytes.
    const std::uint8_t *record = block_.data() + at_;
    at_ += record_size_;
    return record;
}

const df::Layout *layout_for(std::string_view shown_name, std::uint64_t size,
                             const DumpOptions &options) {
    // --type sets aside both name and size, so a file of any length gets the layout; dump_file
    // then marks a wrong size if the layout is a one-record one.
    if (!options.type.empty()) return df::find_layout(options.type);
    const df::LayoutChoice choice = df::choose_layout(shown_name, size);
    if (choice.layout) return choice.layout;
    if (choice.tried.empty())
        complain(std::string(shown_name) +
                 ": no layout is kept in a file of this name (tvdump --layouts lists them; "
                 "--type NAME chooses one)");
    else
        complain(std::string(shown_name) + ": " + std::to_string(size) +
                 " bytes fit no layout of this name; tried " + tried_text(choice.tried));
    return nullptr;
}

bool select_fields(const df::Layout &layout, std::string_view shown_name,
                   const DumpOptions &options, FieldSelection &out) {
    out.clear();
    for (const std::string &name : options.fields)
        if (std::none_of(layout.fields.begin(), layout.fields.end(),
                         [&](const df::LayoutField &f) { return f.name == name; })) {
            complain(std::string(shown_name) + ": " + layout.name + " has no field '" + name + "'");
            return false;
        }
    // Walking the layout rather than the option list gives layout order and drops repeats: B, A, B
    // asked of a layout A, B, C selects A, B. out holds pointers into layout.fields, so the layout
    // must outlive it.
    for (const df::LayoutField &field : layout.fields)
        if (options.fields.empty() || std::find(options.fields.begin(), options.fields.end(),
                                                field.name) != options.fields.end())
            out.push_back(&field);
    return true;
}

int dump_file(std::string_view name, const DumpOptions &options, Output &out) {
    const Located located = locate(name);
    if (!located.found) {
        complain("cannot open " + std::string(name) + ": " + located.error);
        return tvdump_exit::trouble;
    }
    if (located.directory) {
        complain(std::string(name) + " is a directory (tvdump --diff compares two folders)");
        return tvdump_exit::trouble;
    }
    std::uint64_t size = 0;
    const OpenFile file = open_for_reading(std::string(name), located.host, size);
    if (!file) return tvdump_exit::trouble;
    const df::Layout *layout = layout_for(name, size, options);
    FieldSelection fields;
    if (!layout || !select_fields(*layout, name, options, fields)) return tvdump_exit::trouble;

    const std::size_t s = layout->record_size;
    const std::uint64_t count = size / s;
    const std::string file_json = json_string(name);
    std::string &o = out.buffer();
    // A wrong size is told but neither stops the dump nor changes the exit code.
    const std::string size_mark = layout->one_record && size != s
                                      ? std::to_string(size) + " bytes; a " + layout->name +
                                            " file is exactly " + std::to_string(s) + " bytes"
                                      : std::string();
    if (options.json) {
        if (!size_mark.empty())
            o += "{\"file\":" + file_json + ",\"layout\":\"" + layout->name +
                 "\",\"size\":" + std::to_string(size) + ",\"damage\":" + json_string(size_mark) +
                 "}\n";
    } else {
        o += std::string(name) + ": " + layout->name + ", " + std::to_string(s) +
             "-byte records, " + records_text(count) + "\n";
        if (!size_mark.empty()) o += "wrong size: " + size_mark + "\n";
    }

    // The cap at count keeps number * s within the file. A 1005-byte file of 100-byte records has
    // count 10; a start at 50 seeks to 1000, and the 5 bytes there are read but not shown, as
    // record 10 lies before 50.
    std::uint64_t number = std::min(options.first_record, count);
    if (number > 0 && fseeko(file.get(), static_cast<off_t>(number * s), SEEK_SET) != 0) {
        complain("cannot read " + std::string(name) + ": " + std::strerror(errno));
        return tvdump_exit::trouble;
    }
    RecordReader reader(file.get(), s);
    const std::uint8_t *record = nullptr;
    // The range is tested before next(), so no record past last_record is fetched; record then
    // stays non-null and the tail below is skipped.
    for (; number <= options.last_record && (record = reader.next()) != nullptr; ++number) {
        if (options.json) {
            append_json_record(o, file_json, *layout, fields, record, number, options.render);
        } else {
            o += '\n';
            append_text_record(o, fields, record, number, options.render);
        }
        out.maybe_flush();
    }
    if (record == nullptr) {
        if (reader.failed()) {
            complain("cannot read " + std::string(name) + ": " + std::strerror(errno));
            return tvdump_exit::trouble;
        }
        const std::vector<std::uint8_t> &rest = reader.trailing();
        // The partial record is shown where its number lies in the records asked for.
        if (!rest.empty() && count >= options.first_record && count <= options.last_record) {
            if (options.json) {
                o += "{\"file\":" + file_json + ",\"layout\":\"" + layout->name +
                     "\",\"record\":" + std::to_string(count) +
                     ",\"trailing_bytes\":" + std::to_string(rest.size()) + ",\"bytes\":\"";
                append_hex(o, rest.data(), rest.size());
                o += "\"}\n";
            } else {
                o += "\ntrailing " + std::to_string(rest.size()) + " bytes at offset " +
                     std::to_string(count * s) + ", not a whole " + std::to_string(s) +
                     "-byte record: ";
                append_hex(o, rest.data(), rest.size(), " ");
                o += '\n';
            }
        }
    }
    return tvdump_exit::ok;
}

// Fills the buffer without flushing on the way; the text goes out with the next flush of out, at
// the latest in its destructor.
void list_layouts(Output &out) {
    std::string &o = out.buffer();
    const auto list = [&](const df::Layout &layout) {
        o += layout.name + "  " + std::to_string(layout.record_size) + " bytes";
        if (!layout.file_masks.empty()) {
            o += layout.one_record ? ", one record in " : " per record in ";
            for (std::size_t i = 0; i < layout.file_masks.size(); ++i)
                o += (i == 0 ? "" : ", ") + layout.file_masks[i];
        }
        o += ": " + layout.about + "\n";
        o += "  offset  width  encoding                      name\n";
        for (const df::LayoutField &field : layout.fields) {
            char line[160];
            std::snprintf(line, sizeof line, "  %6zu  %5zu  %-28s  %s%s\n", field.offset,
                          field.width, field.encoding.c_str(), field.name.c_str(),
                          field.secret ? "  (secret)" : "");
            o += line;
        }
        o += '\n';
    };
    for (const df::Layout &layout : df::file_layouts())
        list(layout);
    // A record kept both in a file of its own and inside others is listed once.
    for (const df::Layout *layout : df::nested_layouts())
        if (df::find_layout(layout->name) == layout) list(*layout);
}

} // namespace torva::tools
