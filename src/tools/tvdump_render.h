// The values of a record's fields as tvdump shows them: lines of text for the operator, one
// JSON object per record for scripts, and a flat list of named values to compare two records.
// Everything is read from the record's layout in the registry; nothing here knows a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/layout_registry.h"

namespace torva::tools {

struct RenderOptions {
    bool show_secrets = false; // passwords as they are stored, not masked
    bool raw = false;          // each field's stored bytes in hex as well
};

// The fields to show: every field of the layout, or those the operator named.
using FieldSelection = std::vector<const datafiles::LayoutField *>;

// "record N" and one line per field: offset, name, value.
void append_text_record(std::string &out, const FieldSelection &fields, const std::uint8_t *record,
                        std::uint64_t number, const RenderOptions &options);

// {"file": …, "layout": …, "record": N, "fields": {…}} and a line end. `file_json` is the
// file's name as a JSON string, quotes included.
void append_json_record(std::string &out, std::string_view file_json,
                        const datafiles::Layout &layout, const FieldSelection &fields,
                        const std::uint8_t *record, std::uint64_t number,
                        const RenderOptions &options);

// `text` (bytes of the host, UTF-8) as a JSON string, quotes included.
std::string json_string(std::string_view text);

// Bytes as two hex digits each, `separator` between them.
void append_hex(std::string &out, const std::uint8_t *bytes, std::size_t count,
                std::string_view separator = "");

// One value of a record, down to a single element of an array or field of a nested record:
// "archivers[2].extension".
struct NamedValue {
    std::string name;
    std::string text;    // as shown to the operator (masked when it is a secret)
    std::string json;    // as a JSON value (masked when it is a secret)
    std::string compare; // what tells two values apart, never masked
    std::string bytes;   // a stretch of stored bytes: those bytes, so that a change can be
                         // shown byte by byte
};

void append_named_values(std::vector<NamedValue> &out, const FieldSelection &fields,
                         const std::uint8_t *record, const RenderOptions &options);

} // namespace torva::tools
