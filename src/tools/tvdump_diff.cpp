/*
 * Compares data files record by record and writes a line, plain text or a JSON object, for each
 * difference found. diff_paths finds both places on the host and, where a folder is involved,
 * pairs files by their upper-case names; diff_files opens a pair, picks a layout for either side
 * and walks both files in step. Differ turns each pair of records into lines in the shared Output
 * buffer and remembers whether it wrote one, which decides between the exit codes ok and differ.
 * Read errors are looked at after the last record and before the tails are compared.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "installation/journal.h"
#include "platform/dos_names.h"
#include "tools/tvdump.h"

namespace torva::tools {

namespace df = torva::datafiles;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view arrow = " \u2192 ";

// The keys of files_of and the name diff_paths looks up among them both pass through here; if one
// did not, files with lower-case letters in their host names would be missed.
std::string upper(std::string text) {
    return platform::ascii_upper(text);
}

// One side of a comparison: the file, its layout and the fields compared.
struct Side {
    std::string shown; // the name in messages
    OpenFile file;
    std::uint64_t size = 0;
    const df::Layout *layout = nullptr;
    FieldSelection fields;
};

// Fills a Side whose shown name is already set. The order matters: opening the file yields the
// size, the size helps to choose the layout, and the layout decides which fields exist. On false
// the side is left half filled and diff_files gives up.
bool open_side(Side &side, const fs::path &host, const DumpOptions &options) {
    side.file = open_for_reading(side.shown, host, side.size);
    if (!side.file) return false;
    side.layout = layout_for(side.shown, side.size, options);
    return side.layout && select_fields(*side.layout, side.shown, options, side.fields);
}

// Writes what differs between two files of records; `label` is the file's name in a folder
// comparison, empty for two files.
class Differ {
public:
    Differ(Output &out, const DumpOptions &options, std::string label, std::string_view file)
        : out_(out), options_(options), label_(std::move(label)), file_json_(json_string(file)) {}

    // True once a line has been written, as both line writers set the flag. A record whose bytes
    // differ in no selected field leaves it false, and diff_files can still return ok.
    bool changed() const { return changed_; }

    // A change of layout counts as a difference by itself, even when neither file holds a record.
    void layouts(const df::Layout &old_layout, const df::Layout &new_layout) {
        if (old_layout.name == new_layout.name) return;
        if (options_.json)
            line_json("\"layout\":{\"old\":\"" + old_layout.name + "\",\"new\":\"" +
                      new_layout.name + "\"}");
        else
            line_text("layout: " + old_layout.name + std::string(arrow) + new_layout.name);
    }

    void records(std::uint64_t number, const Side &old_side, const std::uint8_t *old_record,
                 const Side &new_side, const std::uint8_t *new_record) {
        // Equal bytes need no decoding, but only under one layout: the same bytes read through two
        // layouts can give different fields.
        if (old_side.layout == new_side.layout &&
            std::memcmp(old_record, new_record, old_side.layout->record_size) == 0)
            return;
        old_values_.clear();
        new_values_.clear();
        append_named_values(old_values_, old_side.fields, old_record, options_.render);
        append_named_values(new_values_, new_side.fields, new_record, options_.render);
        if (old_side.layout == new_side.layout) {
            // Both selections come from the same layout and the same options, so the values at
            // index i belong to the same field and no lookup by name is needed.
            for (std::size_t i = 0; i < old_values_.size(); ++i)
                if (old_values_[i].compare != new_values_[i].compare)
                    field(number, old_values_[i].name, &old_values_[i], &new_values_[i]);
            return;
        }
        // Two layouts: the values of the same name are compared, the others are gone or new.
        std::map<std::string_view, const NamedValue *> old_by_name;
        // The map's keys and pointers refer into old_values_, which must stay unchanged until this
        // method ends.
        for (const NamedValue &v : old_values_)
            old_by_name[v.name] = &v;
        for (const NamedValue &v : new_values_) {
            const auto it = old_by_name.find(v.name);
            const NamedValue *before = it == old_by_name.end() ? nullptr : it->second;
            if (!before || before->compare != v.compare) field(number, v.name, before, &v);
            // Erasing marks the old value as matched, changed or not; what is left in the map has
            // no counterpart in the new layout. With old fields A, B and new fields B, C, the
            // value B is erased, C is written without an old value, and the last loop writes A as
            // gone.
            if (before) old_by_name.erase(it);
        }
        for (const NamedValue &v : old_values_)
            if (old_by_name.count(v.name)) field(number, v.name, &v, nullptr);
    }

    void record_only(std::uint64_t number, bool added) {
        if (options_.json)
            line_json("\"record\":" + std::to_string(number) + ",\"change\":\"" +
                      (added ? "added" : "removed") + "\"");
        else
            line_text("record " + std::to_string(number) + "  " + (added ? "added" : "removed"));
    }

    void trailing(const std::vector<std::uint8_t> &old_bytes,
                  const std::vector<std::uint8_t> &new_bytes) {
        if (old_bytes == new_bytes) return;
        const auto hex = [](const std::vector<std::uint8_t> &bytes, std::string_view sep) {
            std::string s;
            append_hex(s, bytes.data(), bytes.size(), sep);
            return s;
        };
        if (options_.json)
            line_json("\"trailing\":{\"old\":\"" + hex(old_bytes, "") + "\",\"new\":\"" +
                      hex(new_bytes, "") + "\"}");
        else
            line_text("trailing bytes: " + (old_bytes.empty() ? "none" : hex(old_bytes, " ")) +
                      std::string(arrow) + (new_bytes.empty() ? "none" : hex(new_bytes, " ")));
    }

    void only_in_old(std::string_view new_folder) {
        if (options_.json)
            line_json("\"change\":\"removed\"");
        else
            line_text("not in " + std::string(new_folder));
    }

private:
    void field(std::uint64_t number, const std::string &name, const NamedValue *before,
               const NamedValue *after) {
        // Comparing byte by byte needs raw bytes of equal length on both sides, so that an index
        // means the same place in each. Otherwise the whole rendered values are written, and a
        // side without the field shows as (none) or null.
        if (before && after && !before->bytes.empty() &&
            before->bytes.size() == after->bytes.size()) {
            changed_bytes(number, name, before->bytes, after->bytes);
            return;
        }
        if (options_.json)
            line_json("\"record\":" + std::to_string(number) + ",\"field\":\"" + name +
                      "\",\"old\":" + (before ? before->json : "null") +
                      ",\"new\":" + (after ? after->json : "null"));
        else
            line_text("record " + std::to_string(number) + "  " + name + ": " +
                      (before ? before->text : "(none)") + std::string(arrow) +
                      (after ? after->text : "(none)"));
    }
    // A stretch of bytes that changed: each run of changed bytes, "reserved_383[161]..[162]".
    void changed_bytes(std::uint64_t number, const std::string &name, const std::string &old_bytes,
                       const std::string &new_bytes) {
        const auto hex = [](const std::string &bytes, std::size_t from, std::size_t to,
                            std::string_view separator) {
            std::string out;
            append_hex(out, reinterpret_cast<const std::uint8_t *>(bytes.data()) + from, to - from,
                       separator);
            return out;
        };
        // Each pass finds one run: i is its first changed byte, j the first equal byte after it or
        // the end. For 00 01 02 03 against 00 09 08 03, i is 1 and j is 3, so the run is
        // name[1]..[2]; a run of one byte gets no second index.
        for (std::size_t i = 0; i < old_bytes.size(); ++i) {
            if (old_bytes[i] == new_bytes[i]) continue;
            std::size_t j = i + 1;
            while (j < old_bytes.size() && old_bytes[j] != new_bytes[j])
                ++j;
            std::string run = name + "[" + std::to_string(i) + "]";
            if (j - 1 != i) run += "..[" + std::to_string(j - 1) + "]";
            if (options_.json)
                line_json("\"record\":" + std::to_string(number) + ",\"field\":\"" + run +
                          "\",\"old\":\"" + hex(old_bytes, i, j, "") + "\",\"new\":\"" +
                          hex(new_bytes, i, j, "") + "\"");
            else
                line_text("record " + std::to_string(number) + "  " + run + ": " +
                          hex(old_bytes, i, j, " ") + std::string(arrow) +
                          hex(new_bytes, i, j, " "));
            // Byte j is equal or past the end, so the loop's ++i may step over it.
            i = j;
        }
    }
    void line_text(const std::string &text) {
        changed_ = true;
        std::string &o = out_.buffer();
        if (!label_.empty()) o += label_ + " ";
        o += text + "\n";
        out_.maybe_flush();
    }
    void line_json(const std::string &members) {
        changed_ = true;
        out_.buffer() += "{\"file\":" + file_json_ + "," + members + "}\n";
        out_.maybe_flush();
    }

    Output &out_;
    const DumpOptions &options_;
    std::string label_;
    std::string file_json_;
    std::vector<NamedValue> old_values_, new_values_;
    bool changed_ = false;
};

int diff_files(const fs::path &old_host, const std::string &old_shown, const fs::path &new_host,
               const std::string &new_shown, const std::string &label, const DumpOptions &options,
               Output &out) {
    Side old_side{old_shown, nullptr, 0, nullptr, {}};
    Side new_side{new_shown, nullptr, 0, nullptr, {}};
    if (!open_side(old_side, old_host, options) || !open_side(new_side, new_host, options))
        return tvdump_exit::trouble;
    Differ differ(out, options, label, label.empty() ? new_shown : label);
    differ.layouts(*old_side.layout, *new_side.layout);
    RecordReader old_reader(old_side.file.get(), old_side.layout->record_size);
    RecordReader new_reader(new_side.file.get(), new_side.layout->record_size);
    // Both readers advance on every pass, also for records outside the range asked for, which
    // keeps the numbers in step. Reading runs on past last_record because trailing() is filled in
    // only when a reader reaches the end.
    for (std::uint64_t number = 0;; ++number) {
        const std::uint8_t *a = old_reader.next();
        const std::uint8_t *b = new_reader.next();
        if (!a && !b) break;
        if (number < options.first_record || number > options.last_record) continue;
        if (a && b)
            differ.records(number, old_side, a, new_side, b);
        else
            differ.record_only(number, b != nullptr);
    }
    // A failed read also makes next() return null, so it has to be told from a real end before the
    // tails are compared. Lines already written stay in the output.
    if (old_reader.failed() || new_reader.failed()) {
        complain("cannot read " + (old_reader.failed() ? old_shown : new_shown));
        return tvdump_exit::trouble;
    }
    differ.trailing(old_reader.trailing(), new_reader.trailing());
    return differ.changed() ? tvdump_exit::differ : tvdump_exit::ok;
}

// The files of a host folder by the name DOS lists them under (upper case). Where several
// differ only in case, the first byte-wise is the one a DOS name finds.
std::map<std::string, fs::path> files_of(const fs::path &folder) {
    // The sorted map puts a folder comparison in name order, whatever order the directory gives.
    std::map<std::string, fs::path> out;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        auto [it, inserted] = out.emplace(upper(name), entry.path());
        // User.lst and USER.LST share one key, and USER.LST is kept because 'S' sorts before 's'.
        if (!inserted && name < it->second.filename().string()) it->second = entry.path();
    }
    return out;
}

} // namespace

int diff_paths(std::string_view old_name, std::string_view new_name, const DumpOptions &options,
               Output &out) {
    const Located old_place = locate(old_name), new_place = locate(new_name);
    for (const auto &[place, name] : {std::pair{&old_place, old_name}, {&new_place, new_name}})
        if (!place->found) {
            complain("cannot open " + std::string(name) + ": " + place->error);
            return tvdump_exit::trouble;
        }
    const std::string old_shown(old_name), new_shown(new_name);
    if (!old_place.directory && !new_place.directory)
        return diff_files(old_place.host, old_shown, new_place.host, new_shown, {}, options, out);
    if (!old_place.directory || !new_place.directory) {
        // A file and a folder: the file and its namesake in the folder.
        const Located &file = old_place.directory ? new_place : old_place;
        const Located &folder = old_place.directory ? old_place : new_place;
        const std::string name = upper(file.host.filename().string());
        const auto files = files_of(folder.host);
        const auto it = files.find(name);
        if (it == files.end()) {
            complain("cannot open " + name + " in " +
                     std::string(old_place.directory ? old_name : new_name) + ": file not found");
            return tvdump_exit::trouble;
        }
        // The file found in the folder takes the side the folder had on the command line, so old
        // and new are not swapped.
        return old_place.directory
                   ? diff_files(it->second, name, new_place.host, new_shown, {}, options, out)
                   : diff_files(old_place.host, old_shown, it->second, name, {}, options, out);
    }
    int result = tvdump_exit::ok;
    // The loop walks the old folder: a file found only in the new one gives no line and does not
    // change the result.
    const auto new_files = files_of(new_place.host);
    for (const auto &[name, old_host] : files_of(old_place.host)) {
        // A backup folder's journal says what the run kept; it is no data file of the BBS.
        if (name == installation::journal_name) continue;
        const auto match = new_files.find(name);
        int code = tvdump_exit::differ;
        if (match == new_files.end())
            Differ(out, options, name, name).only_in_old(new_name);
        else
            code = diff_files(old_host, name, match->second, name, name, options, out);
        // Works because the codes rise with gravity: ok 0, differ 1, trouble 2. A file in trouble
        // does not stop the rest, and codes 0, 2, 1 give 2.
        result = std::max(result, code);
    }
    return result;
}

} // namespace torva::tools
