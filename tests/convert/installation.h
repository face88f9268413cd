// Generated installations for the conversion tests: data files whose records carry random
// bytes, texts placed at given offsets, and a snapshot of every file and directory of a drive
// to tell what a run changed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_drive.h"

namespace torva::testing {

using Bytes = std::string;

class RandomBytes {
public:
    explicit RandomBytes(std::uint32_t seed) : engine_(seed) {}
    // Four bytes from each draw: the user files of the tests run to tens of megabytes.
    Bytes bytes(std::size_t count) {
        Bytes out(count, '\0');
        for (std::size_t i = 0; i < count; i += 4) {
            const std::uint32_t draw = static_cast<std::uint32_t>(engine_());
            std::memcpy(out.data() + i, &draw, std::min<std::size_t>(4, count - i));
        }
        return out;
    }
    std::size_t below(std::size_t limit) { return engine_() % limit; }

private:
    std::mt19937 engine_;
};

inline std::uint8_t byte_at(const Bytes &bytes, std::size_t offset) {
    return static_cast<std::uint8_t>(bytes.at(offset));
}

// A counted text at `offset`: the length byte and the characters; the bytes behind it stay.
inline void put_text(Bytes &record, std::size_t offset, const std::string &text) {
    record.at(offset) = static_cast<char>(text.size());
    record.replace(offset + 1, text.size(), text);
}

// The text of a Str[capacity] at `offset`, a length above the capacity read as the capacity.
inline std::string text_at(const Bytes &record, std::size_t offset, std::size_t capacity) {
    const std::size_t length = std::min<std::size_t>(byte_at(record, offset), capacity);
    return record.substr(offset + 1, length);
}

inline Bytes int16_bytes(int value) {
    const auto v = static_cast<std::uint16_t>(value);
    return Bytes{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

inline Bytes int32_bytes(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    Bytes out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// Every file (its bytes) and directory ("<dir>") under a folder, by relative path.
using Snapshot = std::map<std::string, Bytes>;
inline Snapshot snapshot(const std::filesystem::path &root) {
    Snapshot out;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        out[relative] = entry.is_directory() ? Bytes("<dir>") : TempDrive::read(entry.path());
    }
    return out;
}

// A snapshot without the backup folders, which a run adds.
inline Snapshot without_backups(Snapshot files) {
    for (auto it = files.begin(); it != files.end();)
        it = it->first.rfind("BACKUP", 0) == 0 ? files.erase(it) : std::next(it);
    return files;
}

// What the drive holds as the names a case-blind reader sees: user.lst and USER.LST are one.
inline Bytes file_bytes(const std::filesystem::path &directory, const std::string &name) {
    for (const auto &entry : std::filesystem::directory_iterator(directory)) {
        std::string a = entry.path().filename().string(), b = name;
        std::transform(a.begin(), a.end(), a.begin(), ::toupper);
        std::transform(b.begin(), b.end(), b.begin(), ::toupper);
        if (a == b) return TempDrive::read(entry.path());
    }
    return "<missing>";
}

inline bool has_entry(const std::filesystem::path &directory, const std::string &name) {
    return file_bytes(directory, name) != "<missing>";
}

// The files whose names end in "$$$" or ".TMP" anywhere under a folder: work files left behind.
inline std::vector<std::string> work_files(const std::filesystem::path &root) {
    std::vector<std::string> out;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with("$$$") || name.ends_with(".TMP") || name.ends_with(".tmp"))
            out.push_back(name);
    }
    return out;
}

// The last line of a program's standard output that starts with "Runtime error".
inline std::string runtime_error_of(const ProgramResult &result) {
    const auto at = result.out.rfind("Runtime error ");
    if (at == std::string::npos) return {};
    return result.out.substr(at, result.out.find('\n', at) - at);
}

// Whether a run got as far as its backup, its first change. A refusal by the checks stops before
// it; one met by a step later is rolled back to the same tree, so only this line tells them apart.
inline bool began_changing(const ProgramResult &result) {
    return result.out.find("Keeping the files this run changes") != std::string::npos;
}

// The system record of a release 1.2 installation: random bytes, the GFILES and TEMP paths set.
inline Bytes system_record(RandomBytes &random, const std::string &gfiles,
                           const std::string &temp) {
    Bytes record = random.bytes(6349);
    put_text(record, 1000, gfiles);
    put_text(record, 1480, temp);
    return record;
}

// A Telegard installation's data files: STATUS.DAT in the home directory, the others in its
// GFILES directory, C:\BBS\GFILES\.
struct TelegardFiles {
    Bytes status, modem, events, users, strings, protocols;

    // Random records: two events, `user_count` users, one string table, two protocols.
    void fill(RandomBytes &random, std::size_t user_count) {
        status = random.bytes(5666);
        put_text(status, 0, "C:\\BBS\\GFILES\\");
        modem = random.bytes(242);
        events = random.bytes(2 * 63);
        users = random.bytes(user_count * 893);
        strings = random.bytes(3647);
        protocols = random.bytes(2 * 768);
    }
    void write_installation(const std::filesystem::path &home) const {
        const std::filesystem::path gfiles = home / "GFILES";
        TempDrive::write(home / "STATUS.DAT", status);
        TempDrive::write(gfiles / "MODEM.DAT", modem);
        TempDrive::write(gfiles / "EVENTS.DAT", events);
        TempDrive::write(gfiles / "USER.LST", users);
        TempDrive::write(gfiles / "STRING.DAT", strings);
        TempDrive::write(gfiles / "POLIST.DAT", protocols);
    }
};

// POLIST.DAT as the conversion leaves it: each 768-byte entry's three texts cut to 80, 3, 80.
inline Bytes expected_protocols(const Bytes &legacy) {
    Bytes out;
    for (std::size_t k = 0; k + 768 <= legacy.size(); k += 768) {
        Bytes entry(166, '\0');
        put_text(entry, 0, text_at(legacy, k, 255).substr(0, 80));
        put_text(entry, 81, text_at(legacy, k + 256, 255).substr(0, 3));
        put_text(entry, 85, text_at(legacy, k + 512, 255).substr(0, 80));
        out += entry;
    }
    return out;
}

} // namespace torva::testing
