// What a folder holds, as a test compares it before and after a run: every entry below it,
// files by their bytes, directories as such and links as the link (not what it points to), so
// that a file written through a link or a changed link shows.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_drive.h"

namespace torva::testing {

inline std::map<std::string, std::string> tree_contents(const std::filesystem::path &root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string relative = fs::relative(it->path(), root).string();
        if (it->is_symlink())
            out[relative] = "-> " + fs::read_symlink(it->path()).string();
        else
            out[relative] = it->is_directory() ? "<dir>" : TempDrive::read(it->path());
    }
    return out;
}

} // namespace torva::testing
