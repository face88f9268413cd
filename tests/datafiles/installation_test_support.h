// Test support for the data files of a new installation: expected file contents built byte by
// byte from the field tables, and a BBS home directory in a temporary drive with the clock
// fixed at 06/15/91 12:34:56.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "support/temp_drive.h"

namespace torva::testing {

// A record's expected bytes, all zero but where a value is put at its offset.
class Expected {
public:
    explicit Expected(std::size_t size) : bytes_(size, '\0') {}

    Expected &bytes(std::size_t offset, std::initializer_list<int> values) {
        for (int v : values)
            put(offset++, v);
        return *this;
    }
    // A counted text: the length byte, then the characters.
    Expected &text(std::size_t offset, std::string_view t) {
        put(offset, static_cast<int>(t.size()));
        for (char c : t)
            put(++offset, static_cast<unsigned char>(c));
        return *this;
    }
    Expected &int16(std::size_t offset, int v) {
        return bytes(offset, {v & 0xFF, (v >> 8) & 0xFF});
    }
    Expected &int32(std::size_t offset, long v) {
        return bytes(offset,
                     {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                      static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 24) & 0xFF)});
    }
    const std::string &str() const { return bytes_; }

private:
    void put(std::size_t offset, int v) {
        if (offset >= bytes_.size())
            ADD_FAILURE() << "expected value past the end of the record at offset " << offset;
        else
            bytes_[offset] = static_cast<char>(v);
    }
    std::string bytes_;
};

// Compares two files' bytes and names the first offsets where they differ.
inline ::testing::AssertionResult same_bytes(const std::string &expected,
                                             const std::string &actual) {
    if (expected == actual) return ::testing::AssertionSuccess();
    auto result = ::testing::AssertionFailure();
    if (expected.size() != actual.size())
        result << "size " << actual.size() << ", expected " << expected.size() << "; ";
    int shown = 0;
    for (std::size_t i = 0; i < std::min(expected.size(), actual.size()) && shown < 8; ++i) {
        if (expected[i] != actual[i]) {
            result << "offset " << i << ": " << int(static_cast<unsigned char>(actual[i]))
                   << " expected " << int(static_cast<unsigned char>(expected[i])) << "; ";
            ++shown;
        }
    }
    return result;
}

// A fresh BBS home directory as the current directory, the clock at 06/15/91 12:34:56.
class HomeDirectory : public ::testing::Test {
protected:
    HomeDirectory() { platform::set_fixed_clock({1991, 6, 15, 12, 34, 56}); }
    ~HomeDirectory() override { platform::clear_fixed_clock(); }

    // The host files of the home directory whose names match `dos_name` without regard to case.
    std::vector<std::filesystem::path> matches(std::string_view dos_name) const {
        std::vector<std::filesystem::path> found;
        for (const auto &entry : std::filesystem::directory_iterator(drive_.home()))
            if (same_name(entry.path().filename().string(), dos_name))
                found.push_back(entry.path());
        return found;
    }
    // The bytes of the one file of that name; empty (and a failure) when there is none.
    std::string file(std::string_view dos_name) const {
        const auto found = matches(dos_name);
        if (found.size() != 1) {
            ADD_FAILURE() << found.size() << " files named " << dos_name;
            return {};
        }
        return TempDrive::read(found.front());
    }
    // An older file of that name, `size` bytes of FF, as a previous installation left it.
    void plant_old_file(const std::string &host_name, std::size_t size) const {
        TempDrive::write(drive_.home() / host_name, std::string(size, '\xFF'));
    }
    const std::filesystem::path &home() const { return drive_.home(); }

private:
    static bool same_name(std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::toupper(static_cast<unsigned char>(x)) ==
                          std::toupper(static_cast<unsigned char>(y));
               });
    }
    TempDrive drive_;
};

} // namespace torva::testing
