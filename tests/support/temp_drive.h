// A temporary folder mounted as drive C: (TORVA_DRIVE_C) with a BBS home directory in it that
// the test runs in; everything goes away afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace torva::testing {

// A whole file in one read (the user files of the tests run to tens of megabytes); empty when
// it cannot be read.
inline std::string read_file_bytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0) return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

class TempDrive {
public:
    explicit TempDrive(const std::string &home = "BBS") {
        std::string pattern = (std::filesystem::temp_directory_path() / "torva-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        previous_ = std::filesystem::current_path();
        if (const char *old = std::getenv("TORVA_DRIVE_C")) previous_mapping_ = old;
        ::setenv("TORVA_DRIVE_C", root_.c_str(), 1);
        home_ = home.empty() ? root_ : root_ / home;
        std::filesystem::create_directories(home_);
        std::filesystem::current_path(home_);
    }
    ~TempDrive() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        if (previous_mapping_)
            ::setenv("TORVA_DRIVE_C", previous_mapping_->c_str(), 1);
        else
            ::unsetenv("TORVA_DRIVE_C");
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root_, ec);
    }
    TempDrive(const TempDrive &) = delete;
    TempDrive &operator=(const TempDrive &) = delete;

    const std::filesystem::path &root() const { return root_; }
    const std::filesystem::path &home() const { return home_; }

    static void write(const std::filesystem::path &path, const std::string &bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string read(const std::filesystem::path &path) { return read_file_bytes(path); }

private:
    std::filesystem::path root_;
    std::filesystem::path home_;
    std::filesystem::path previous_;
    std::optional<std::string> previous_mapping_;
};

} // namespace torva::testing
