/*
 * Opens files read-only and hands failures back as values, so that a caller can go on after one.
 * Each function takes a name afresh and keeps nothing open between calls. file_facts passes on the
 * DOS error code, while the readers reduce a failure to an empty result or false.
 */
#include "installation/release_files.h"

#include <algorithm>

#include "platform/dos_fs.h"

namespace torva::installation {
namespace pf = torva::platform;

FileFacts file_facts(std::string_view dos_name) {
    FileFacts facts;
    // A missing file leaves error at 0, just as a good open does, so callers must look at exists
    // first.
    if (!pf::file_exists(dos_name)) return facts;
    facts.exists = true;
    pf::FileHandle file;
    facts.error = pf::open_file(dos_name, pf::OpenMode::read_only, file);
    if (facts.error == 0) facts.error = pf::file_size(file, facts.size);
    return facts;
}

std::optional<std::vector<std::uint8_t>> read_bytes(std::string_view dos_name, std::uint64_t offset,
                                                    std::size_t count) {
    pf::FileHandle file;
    if (pf::open_file(dos_name, pf::OpenMode::read_only, file) != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(count);
    std::size_t got = 0;
    if (pf::seek_file(file, offset) != 0 || pf::read_file(file, bytes.data(), count, got) != 0 ||
        got != count)
        return std::nullopt;
    return bytes;
}

bool for_each_record(std::string_view dos_name, std::size_t record_size,
                     const std::function<void(const std::uint8_t *)> &visit) {
    pf::FileHandle file;
    if (pf::open_file(dos_name, pf::OpenMode::read_only, file) != 0) return false;
    constexpr std::size_t block = pf::block_bytes;
    // A whole number of records fits the buffer, so none straddles two reads; a record larger than
    // a block gets a buffer of its own size. record_size must not be 0.
    const std::size_t per_block = std::max<std::size_t>(1, block / record_size);
    std::vector<std::uint8_t> buffer(per_block * record_size);
    for (;;) {
        std::size_t got = 0;
        if (pf::read_file(file, buffer.data(), buffer.size(), got) != 0) return false;
        for (std::size_t at = 0; at + record_size <= got; at += record_size)
            visit(buffer.data() + at);
        // A short read counts as the end of the file; a tail smaller than one record is not
        // visited.
        if (got < buffer.size()) return true;
    }
}

bool directory_exists(std::string_view dos_name) {
    const std::string name = pf::strip_trailing_backslashes(dos_name);
    for (const pf::DirEntry &entry : pf::find_entries(name))
        if (entry.is_directory) return true;
    return false;
}

} // namespace torva::installation
