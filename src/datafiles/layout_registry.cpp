#include "datafiles/layout_registry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "datafiles/archiver_entry.h"
#include "datafiles/board_record.h"
#include "datafiles/event_record.h"
#include "datafiles/fidonet_config.h"
#include "datafiles/file_area_record.h"
#include "datafiles/file_dir_entry.h"
#include "datafiles/gfiles_entry.h"
#include "datafiles/last_caller_entry.h"
#include "datafiles/macro_record.h"
#include "datafiles/modem_config.h"
#include "datafiles/name_index_entry.h"
#include "datafiles/node_record.h"
#include "datafiles/protocol_entry.h"
#include "datafiles/record_fields.h"
#include "datafiles/short_message.h"
#include "datafiles/string_table.h"
#include "datafiles/system_config.h"
#include "datafiles/telegard_event.h"
#include "datafiles/telegard_modem.h"
#include "datafiles/telegard_status.h"
#include "datafiles/user_record.h"
#include "datafiles/verbose_record.h"
#include "datafiles/voting_topic.h"
#include "datafiles/zlog_entry.h"
#include "platform/dos_fs.h"
#include "platform/dos_names.h"

namespace torva::datafiles {
namespace {

std::string upper(std::string_view text) {
    return platform::ascii_upper(text);
}

std::size_t number_at(std::string_view text, std::size_t &at) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc()) throw std::logic_error("no number in encoding " + std::string(text));
    at = static_cast<std::size_t>(end - text.data());
    return value;
}

// The structure of a field from its encoding. The encoding is what Encoding<T> made of the
// field's declared type, so this reads the declaration back, one type at a time; a nested
// record is named by its type and must be one of nested_layouts().
FieldShape shape_of(std::string_view encoding, std::size_t width,
                    const std::vector<Layout> &nested) {
    FieldShape shape;
    shape.width = width;
    static constexpr std::pair<std::string_view, FieldKind> simple[] = {
        {"Byte", FieldKind::byte},       {"Char", FieldKind::character},
        {"Bool", FieldKind::boolean},    {"Attr", FieldKind::attribute},
        {"Int16", FieldKind::int16},     {"Word16", FieldKind::word16},
        {"Int32", FieldKind::int32},
    };
    for (const auto &[name, kind] : simple)
        if (encoding == name) {
            shape.kind = kind;
            return shape;
        }
    if (encoding == "CharSet") {
        shape.kind = FieldKind::set;
        shape.hi = 255;
        return shape;
    }
    if (encoding.starts_with("Str[")) {
        std::size_t at = 4;
        shape.kind = FieldKind::text;
        shape.capacity = number_at(encoding, at);
        return shape;
    }
    if (encoding.starts_with("Set(")) {
        std::size_t at = 4;
        shape.kind = FieldKind::set;
        shape.lo = static_cast<unsigned>(number_at(encoding, at));
        at += 2; // ".."
        shape.hi = static_cast<unsigned>(number_at(encoding, at));
        return shape;
    }
    if (encoding.starts_with("array [")) {
        std::size_t at = 7;
        shape.count = number_at(encoding, at);
        const std::string_view of = "] of ";
        if (encoding.substr(at, of.size()) != of)
            throw std::logic_error("unknown encoding " + std::string(encoding));
        const std::string_view element = encoding.substr(at + of.size());
        if (element == "Byte") {
            shape.kind = FieldKind::byte_area;
            return shape;
        }
        shape.kind = FieldKind::array;
        shape.element = std::make_shared<const FieldShape>(
            shape_of(element, shape.count == 0 ? 0 : width / shape.count, nested));
        return shape;
    }
    for (const Layout &layout : nested)
        if (layout.name == encoding) {
            shape.kind = FieldKind::record;
            shape.record = &layout;
            return shape;
        }
    throw std::logic_error("no layout for the nested record " + std::string(encoding));
}

template <typename Record>
Layout layout_of(std::vector<std::string> masks, bool one_record, std::string about,
                 const std::vector<Layout> &nested) {
    Layout layout{Record::record_name, sizeof(Record), std::move(masks), one_record,
                  std::move(about), {}};
    for (const FieldInfo &info : record_fields<Record>()) {
        LayoutField field{info.name, info.offset, info.width, info.encoding,
                          shape_of(info.encoding, info.width, nested),
                          std::string_view(info.name).find("password") != std::string_view::npos};
        layout.fields.push_back(std::move(field));
    }
    return layout;
}

// One line per record that lives inside others; a record nested in a nested one comes after
// it.
std::vector<Layout> make_nested_layouts() {
    std::vector<Layout> out;
    out.reserve(8); // the layouts point at each other: no reallocation
    out.push_back(layout_of<ArchiverEntry>({}, false, "an archiver row of the system record", out));
    out.push_back(layout_of<ZlogEntry>({}, false, "a log entry (ZLOG.DAT, system record)", out));
    out.push_back(layout_of<VotingChoice>({}, false, "a choice of a voting topic", out));
    return out;
}

// One line per layout of a data file. Where several layouts share a file name, the file's size
// decides, in this order.
std::vector<Layout> make_file_layouts() {
    const std::vector<Layout> &n = nested_layouts();
    return {
        layout_of<SystemConfig>({"STUFF.DAT", "STATUS.DAT"}, true, "system configuration", n),
        layout_of<TelegardStatus>({"STATUS.DAT"}, true, "Telegard 2.5 system record", n),
        layout_of<TelegardModem>({"MODEM.DAT"}, true, "Telegard 2.5 modem configuration", n),
        layout_of<ModemConfig>({"MODEM*.DAT"}, true, "modem configuration of a node", n),
        layout_of<FidoNetConfig>({"FIDONET.DAT"}, true, "FidoNet configuration", n),
        layout_of<UserRecord>({"USER.LST"}, false, "user accounts, record n = user n", n),
        layout_of<NameIndexEntry>({"NAMES.LST"}, false, "user name index", n),
        layout_of<StringTable>({"STRING.DAT"}, true, "texts the BBS shows", n),
        layout_of<BoardRecord>({"BOARDS.DAT"}, false, "message bases", n),
        layout_of<FileAreaRecord>({"UPLOADS.DAT"}, false, "file areas", n),
        layout_of<FileDirEntry>({"*.DIR"}, false, "file list of a file area", n),
        layout_of<EventRecord>({"EVENTS.DAT"}, false, "scheduled events", n),
        layout_of<TelegardEvent>({"EVENTS.DAT"}, false, "Telegard 2.5 scheduled events", n),
        layout_of<ZlogEntry>({"ZLOG.DAT"}, false, "log", n),
        layout_of<LastCallerEntry>({"LASTON.DAT"}, false, "recent callers", n),
        layout_of<GfilesEntry>({"GFILES.DAT"}, false, "text-file section", n),
        layout_of<VerboseRecord>({"VERBOSE.DAT"}, true, "four texts", n),
        layout_of<VotingTopic>({"VOTING.DAT"}, false, "voting topics", n),
        layout_of<ShortMessage>({"SHORTMSG.DAT"}, false, "short messages", n),
        layout_of<MacroRecord>({"MACRO.LST"}, false, "macro texts", n),
        layout_of<ProtocolEntry>({"POLIST.DAT"}, false, "protocol list (release 1.2 on)", n),
        layout_of<LegacyProtocolEntry>({"POLIST.DAT"}, false,
                                       "protocol list before release 1.2 and of Telegard", n),
        layout_of<NodeRecord>({"NODES.DAT"}, false, "node list", n),
    };
}

} // namespace

const std::vector<Layout> &nested_layouts() {
    static const std::vector<Layout> layouts = make_nested_layouts();
    return layouts;
}

const std::vector<Layout> &file_layouts() {
    static const std::vector<Layout> layouts = make_file_layouts();
    return layouts;
}

const Layout *find_layout(std::string_view name) {
    const std::string wanted = upper(name);
    for (const auto *list : {&file_layouts(), &nested_layouts()})
        for (const Layout &layout : *list)
            if (upper(layout.name) == wanted) return &layout;
    return nullptr;
}

bool size_fits(const Layout &layout, std::uint64_t size) {
    return layout.one_record ? size == layout.record_size : size % layout.record_size == 0;
}

LayoutChoice choose_layout(std::string_view file_name, std::uint64_t size) {
    const std::string base = upper(platform::last_component(file_name));
    LayoutChoice choice;
    for (const Layout &layout : file_layouts())
        for (const std::string &mask : layout.file_masks)
            if (platform::wildcard_match(mask, base)) {
                choice.tried.push_back(&layout);
                break;
            }
    for (const Layout *layout : choice.tried)
        if (size_fits(*layout, size)) {
            choice.layout = layout;
            return choice;
        }
    if (choice.tried.size() == 1) choice.layout = choice.tried.front();
    return choice;
}

} // namespace torva::datafiles
