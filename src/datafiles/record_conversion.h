// Changing the records of a data file, typed: every record of one layout into a record of
// another, or each record changed where it stands. The new version always goes through a
// FileReplacement, so the data file is either wholly old or wholly new.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/progress.h"
#include "datafiles/field_types.h"
#include "datafiles/file_replacement.h"
#include "datafiles/record_file.h"
#include "platform/dos_names.h"
#include "platform/exit_chain.h"
#include "platform/failure.h"

namespace torva::datafiles {

// Record 0 of a file; a file shorter than one record fails with code 100 at the read.
template <typename Record>
Record read_first_record(std::string_view name,
                         platform::OpenMode mode = platform::OpenMode::read_write) {
    auto file = RecordFile<Record>::open(name, mode);
    const Record record = file.read_next();
    file.close();
    return record;
}

// The progress of a pass over the records of a data file, under its DOS name.
inline console::Progress record_progress(std::string_view name, std::uint64_t records) {
    return console::start_progress(
        platform::escape_controls(platform::ascii_upper(platform::last_component(name))), "records",
        records);
}

// Every whole record of `source`, from where it stands, through `change` (In -> Out) into
// `work`, a block at a time, reported to `progress`. A trailing partial record is not read.
template <typename In, typename Out, typename Change>
void convert_records(RecordFile<In> &source, FileReplacement &work, Change change,
                     console::Progress &progress) {
    const std::uint64_t count = source.count() - source.position();
    // Blocks of about platform::block_bytes: few system calls, memory bounded whatever the size
    // of the file.
    const std::size_t per_block =
        std::max<std::size_t>(1, platform::block_bytes / std::max(sizeof(In), sizeof(Out)));
    std::vector<In> in(per_block);
    std::vector<Out> out(per_block);
    for (std::uint64_t done = 0; done < count;) {
        platform::end_if_signalled();
        const auto records =
            static_cast<std::size_t>(std::min<std::uint64_t>(per_block, count - done));
        if (source.stream().read_bytes(in.data(), records * sizeof(In)) != records * sizeof(In))
            platform::fail_file_operation("read", source.name(),
                                          platform::dos_error::read_past_end);
        for (std::size_t i = 0; i < records; ++i)
            out[i] = change(std::as_const(in[i]));
        work.write(out.data(), records * sizeof(Out));
        done += records;
        console::report_progress(progress, done);
    }
}

// convert_records with a progress of its own, which ends with the pass.
template <typename In, typename Out, typename Change>
void convert_records(RecordFile<In> &source, FileReplacement &work, Change change) {
    console::Progress progress = record_progress(source.name(), source.count() - source.position());
    convert_records<In, Out>(source, work, change, progress);
    console::end_progress(progress);
}

// Replaces the file `name` with its records converted from In to Out (see convert_records),
// written to `work_name` first; a trailing partial record is dropped.
template <typename In, typename Out, typename Change>
void convert_file(std::string_view name, std::string_view work_name, Change change) {
    auto source = RecordFile<In>::open(name, platform::OpenMode::read_only);
    FileReplacement work(std::string(name), std::string(work_name),
                         FileReplacement::Report::work_file);
    // The line stays while the new version is put on the disk, which is part of the step.
    console::Progress progress = record_progress(name, source.count());
    convert_records<In, Out>(source, work, change, progress);
    source.close();
    work.commit();
    console::end_progress(progress);
}

// Changes every whole record of the file `name` (at least one) with `change(Record &)`; a
// trailing partial record is no record and stays as it is.
template <typename Record, typename Change>
void update_in_place(std::string_view name, Change change) {
    auto source = RecordFile<Record>::open(name, platform::OpenMode::read_only);
    if (source.count() < 1)
        platform::fail_file_operation("read", name, platform::dos_error::read_past_end);
    FileReplacement work(std::string(name), platform::work_path(name),
                         FileReplacement::Report::work_file);
    console::Progress progress = record_progress(name, source.count());
    convert_records<Record, Record>(
        source, work,
        [&](Record record) {
            change(record);
            return record;
        },
        progress);
    work.copy_rest(source.stream());
    source.close();
    work.commit();
    console::end_progress(progress);
}

} // namespace torva::datafiles
