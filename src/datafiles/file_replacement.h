// How every program replaces a data file without ever leaving it half written: the new version
// goes whole into a work file beside the old one, is put on the disk, and is then renamed over
// it. A run that ends before that (a failure, an exit, a signal) removes its work files, so the
// data file is either wholly old or wholly new. This is the one place that replaces data files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/record_file.h"
#include "platform/dos_fs.h"

namespace torva::datafiles {

// Checked before a run changes its first file: the step that writes `work` and puts it in the
// place of `target` must be able to (no directory or read-only file of either name, a folder
// that takes them). Otherwise the program ends with the failure report and the code the step
// would end with (3, 5), and nothing has changed.
void check_replaceable(std::string_view target, std::string_view work);
void check_replaceable(std::string_view target); // through platform::work_path(target)

// The new version of one data file. Until commit() the data file is untouched; a replacement
// dropped or cut short by the end of the program leaves it as it was and removes the work file.
class FileReplacement {
public:
    // Which name a failure report gives: the data file, which is what the operator of a new
    // installation knows, or the work file, which the conversions name.
    enum class Report { data_file, work_file };

    // The work file takes the data file's mode, owner and group, or `access` when there is no
    // data file yet.
    FileReplacement(std::string target, std::string work, Report report,
                    platform::NewFileAccess access = platform::NewFileAccess::everyone);
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;
    ~FileReplacement();

    // Appends bytes to the work file, in blocks: a write of a whole block or more with nothing
    // pending goes out as it stands.
    void write(const void *bytes, std::size_t count);
    template <typename Record> void write_record(const Record &r) {
        static_assert(is_field_type_v<Record>);
        write(&r, sizeof r);
    }
    // Copies the rest of `source`, from where it stands, to the end.
    void copy_rest(RecordStream &source);
    // Writes what is pending, puts the work file on the disk and renames it over the data file.
    void commit();

    const std::string &target() const { return target_; }

private:
    [[noreturn]] void fail(std::string_view operation, int code) const;
    void flush();
    void written(std::size_t count);

    std::string target_;
    std::string work_;
    Report report_;
    platform::FileHandle file_;
    std::vector<std::uint8_t> buffer_;
    bool committed_ = false;
    std::uint64_t written_ = 0;     // bytes written to the work file
    std::uint64_t sent_ = 0;        // of them, those already on their way to the disk
    std::uint64_t sent_before_ = 0; // where the part sent last began
};

} // namespace torva::datafiles
