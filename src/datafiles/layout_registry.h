// The registry "file name + size -> layout": every record layout the BBS keeps in a data file,
// today's and the older releases' and Telegard's, with the files it is found in and its field
// list at run time, each field's structure built from its declared type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace torva::datafiles {

struct Layout;

enum class FieldKind {
    byte,      // Byte: a number 0-255
    character, // Char
    boolean,   // Bool
    attribute, // Attr: a colour attribute, shown as its number
    int16,
    word16,
    int32,
    text,      // Str[N]: `capacity` is N
    set,       // Set(lo..hi) and CharSet
    byte_area, // array of Byte: stored bytes whose meaning the BBS alone knows
    array,     // `count` elements of `element`
    record,    // a record nested in another, `record` its layout
};

struct FieldShape {
    FieldKind kind = FieldKind::byte;
    std::size_t width = 0;
    std::size_t capacity = 0;                  // text
    unsigned lo = 0, hi = 0;                   // set
    std::size_t count = 0;                     // array, byte_area
    std::shared_ptr<const FieldShape> element; // array
    const Layout *record = nullptr;            // record

    // A set of the flag letters: its members are shown as letters.
    bool letter_set() const { return kind == FieldKind::set && lo >= 'A' && hi <= 'Z'; }
};

struct LayoutField {
    std::string name;
    std::size_t offset = 0;
    std::size_t width = 0;
    std::string encoding; // as the record declares it: "Str[36]", "array [18] of Str[20]"
    FieldShape shape;
    bool secret = false; // a password: shown only when asked for
};

struct Layout {
    std::string name; // the record type's name: "UserRecord"
    std::size_t record_size = 0;
    // The DOS names (wildcards allowed) of the files that hold records of this layout; empty
    // for a record that only lives inside another one.
    std::vector<std::string> file_masks;
    bool one_record = false; // the file holds exactly one record
    std::string about;       // one line for the list of layouts
    std::vector<LayoutField> fields;
};

// Every layout of a data file, in the order in which a file name tries them.
const std::vector<Layout> &file_layouts();
// The records that live inside other records (archiver rows, voting choices and the like), as
// the layouts of data files hold them.
const std::vector<const Layout *> &nested_layouts();

// The layout of that name (either case), of a data file or nested; null when none has it.
const Layout *find_layout(std::string_view name);

// Whether a file of `size` bytes can hold records of the layout: exactly one record, or whole
// records.
bool size_fits(const Layout &layout, std::uint64_t size);

struct LayoutChoice {
    const Layout *layout = nullptr;    // null when no layout fits
    std::vector<const Layout *> tried; // the layouts the file's name allows, in order
};

// The layout of a data file from its name (the last component of a DOS or host name, any
// case) and its size. Of the layouts its name allows, the first whose size fits wins; when
// none fits and the name allows one layout only, that one is taken, so that a damaged file is
// still shown. No layout when the name is none the registry knows, or when several layouts
// share the name and none fits the size.
LayoutChoice choose_layout(std::string_view file_name, std::uint64_t size);

} // namespace torva::datafiles
