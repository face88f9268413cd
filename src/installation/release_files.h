// Reading an installation's files without changing them and without ending the program: what
// a file that is missing, short or unreadable shows is a finding of its own, for the release
// detector and for tvcheck.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "datafiles/field_types.h"

namespace torva::installation {

struct FileFacts {
    bool exists = false; // a file (not a directory) of that name
    int error = 0;       // the DOS code of a failed open, 0 when it opened
    std::uint64_t size = 0;
};
FileFacts file_facts(std::string_view dos_name);

// `count` bytes from `offset`; none when the file cannot be read or is shorter.
std::optional<std::vector<std::uint8_t>> read_bytes(std::string_view dos_name, std::uint64_t offset,
                                                    std::size_t count);

template <typename Record>
std::optional<Record> read_record(std::string_view dos_name, std::uint64_t index) {
    const auto bytes = read_bytes(dos_name, index * sizeof(Record), sizeof(Record));
    if (!bytes) return std::nullopt;
    return datafiles::from_bytes<Record>(bytes->data());
}

// Calls `visit` with every whole record of the file, first to last, reading in blocks; false
// when the file cannot be opened or read.
bool for_each_record(std::string_view dos_name, std::size_t record_size,
                     const std::function<void(const std::uint8_t *)> &visit);

// A directory of that name exists.
bool directory_exists(std::string_view dos_name);

} // namespace torva::installation
