// How the conversions change data files without ever leaving one half-converted: the new
// version is written whole to a work file beside the old one, put on the disk, and then renamed
// over it; a run that fails removes its work files. And the backup folder of each run, which
// keeps the old version of every file the run changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/new_data_file.h"
#include "platform/dos_fs.h"

namespace torva::convert {

// The work file beside a data file: its name with the extension "$$$", as the writers of a new
// installation name theirs.
using datafiles::work_file_name;

// A data file being read for conversion, in blocks; every failure ends the program with the
// failure report.
class SourceFile {
public:
    explicit SourceFile(std::string dos_name);
    std::uint64_t size() const { return size_; }
    // Reads up to `count` bytes from the current position; fewer only at the end of the file.
    std::size_t read(void *buffer, std::size_t count);
    void seek(std::uint64_t byte_position);
    void close();
    const std::string &name() const { return name_; }

private:
    std::string name_;
    platform::FileHandle file_;
    std::uint64_t size_ = 0;
};

// The new version of a data file, written whole beside it and put in its place by commit().
// Until then the data file is untouched; a failure, here or anywhere later in the run before
// commit(), leaves it as it was and the work file is removed when the program ends.
class WorkFile {
public:
    WorkFile(std::string target, std::string work);
    WorkFile(const WorkFile &) = delete;
    WorkFile &operator=(const WorkFile &) = delete;
    ~WorkFile();

    void write(const void *bytes, std::size_t count);
    // Copies the rest of `source`, from where it stands, to the end.
    void copy_rest(SourceFile &source);
    // Writes what is pending, puts the file on the disk and renames it over the data file.
    void commit();

private:
    void flush();

    std::string target_;
    std::string work_;
    platform::FileHandle file_;
    std::vector<std::uint8_t> buffer_;
    bool committed_ = false;
};

// Converts every whole record of `source` (records of `in_size` bytes) into a record of
// `out_size` bytes of `work`, a block of records at a time. When the sizes agree the record is
// changed where it was read (`out` is `in`); otherwise `out` starts as zero bytes.
using RecordChange = std::function<void(const std::uint8_t *in, std::uint8_t *out)>;
void convert_records(SourceFile &source, WorkFile &work, std::size_t in_size, std::size_t out_size,
                     const RecordChange &change);

// The backup folder of this run: a new numbered folder under the home directory
// ("BACKUP\TGCONV.001", then .002 ...) holding the version before the run of every file the run
// changes, renames or replaces, under its own name.
class Backup {
public:
    // Makes the folder and names it on the console. `program` is a DOS base name ("TGCONV").
    explicit Backup(std::string_view program);

    // A file that the run replaces whole: a hard link keeps the old version at no cost (a copy
    // where the file system allows no link). A file kept already is not kept again.
    void keep_replaced(std::string_view dos_name);
    // A file that the run only renames: it goes on living under its new name, and the BBS
    // changes it in place later, so only a copy keeps the old version.
    void keep_renamed(std::string_view dos_name);

    const std::string &folder() const { return folder_; }

    // The last lines of a run that converted everything: done, and where the old files are.
    void report_success() const;

private:
    void keep(std::string_view dos_name, bool may_link);
    std::string folder_;
    std::vector<std::string> kept_;
};

// The program's backup folder of the highest number, as a full path, when a run made one.
std::optional<std::string> latest_backup(std::string_view program);

// The last component of a DOS name, in upper case.
std::string base_name(std::string_view dos_name);

} // namespace torva::convert
