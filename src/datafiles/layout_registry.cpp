/*
 * Describes the records of the data files at run time and finds the layout that suits a file's
 * name and size. layout_of joins a record's field table with the shape that ShapeOf derives from
 * each field's C++ type; a record inside another leads back to layout_of through nested_layout,
 * which also lists it. file_layouts() builds the whole set on first use and keeps it. The nested
 * list fills as a side effect of that, so nested_layouts() calls file_layouts() before it returns
 * the list.
 */
#include "datafiles/layout_registry.h"

#include <algorithm>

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

// Declared ahead because the calls form a circle: ShapeOf of a record calls nested_layout, which
// calls layout_of, which calls ShapeOf for each field.
template <typename Record> const Layout &nested_layout();

FieldShape simple(FieldKind kind, std::size_t width) {
    FieldShape shape;
    shape.kind = kind;
    shape.width = width;
    return shape;
}

// The structure of a field of type T, from the type itself.
template <typename T> struct ShapeOf;

template <typename T, FieldKind Kind> struct SimpleShape {
    static FieldShape get() { return simple(Kind, sizeof(T)); }
};
template <> struct ShapeOf<Byte> : SimpleShape<Byte, FieldKind::byte> {};
template <> struct ShapeOf<Char> : SimpleShape<Char, FieldKind::character> {};
template <> struct ShapeOf<Bool> : SimpleShape<Bool, FieldKind::boolean> {};
template <> struct ShapeOf<Attr> : SimpleShape<Attr, FieldKind::attribute> {};
template <> struct ShapeOf<Int16> : SimpleShape<Int16, FieldKind::int16> {};
template <> struct ShapeOf<Word16> : SimpleShape<Word16, FieldKind::word16> {};
template <> struct ShapeOf<Int32> : SimpleShape<Int32, FieldKind::int32> {};
// The width includes the length byte: Str<36> has width 37 and capacity 36.
template <std::size_t N> struct ShapeOf<Str<N>> {
    static FieldShape get() {
        FieldShape shape = simple(FieldKind::text, sizeof(Str<N>));
        shape.capacity = N;
        return shape;
    }
};
template <unsigned Lo, unsigned Hi> struct ShapeOf<Set<Lo, Hi>> {
    static FieldShape get() {
        FieldShape shape = simple(FieldKind::set, sizeof(Set<Lo, Hi>));
        shape.lo = Lo;
        shape.hi = Hi;
        return shape;
    }
};
// More specialised than the general array below, so a run of bytes becomes one byte_area without
// an element shape: Array<Byte, 5> gives width 5 and count 5.
template <std::size_t N> struct ShapeOf<Array<Byte, N>> {
    static FieldShape get() {
        FieldShape shape = simple(FieldKind::byte_area, N);
        shape.count = N;
        return shape;
    }
};
// Array<Int16, 4> gives width 8, count 4 and an int16 element of width 2. An element that is
// itself a text, a set or a record is described by the same recursion.
template <typename T, std::size_t N> struct ShapeOf<Array<T, N>> {
    static FieldShape get() {
        FieldShape shape = simple(FieldKind::array, sizeof(Array<T, N>));
        shape.count = N;
        shape.element = std::make_shared<const FieldShape>(ShapeOf<T>::get());
        return shape;
    }
};
// Chosen for a type that has a record_name member. The shape keeps a plain pointer to the nested
// layout, which stays valid because that layout is a function-local static.
template <typename Record>
requires requires {
    Record::record_name;
}
struct ShapeOf<Record> {
    static FieldShape get() {
        FieldShape shape = simple(FieldKind::record, sizeof(Record));
        shape.record = &nested_layout<Record>();
        return shape;
    }
};

// A layout from the record's declaration: each field's name, offset, width and encoding from
// its field list, its structure from its type.
template <typename Record>
Layout layout_of(std::vector<std::string> masks, bool one_record, std::string about) {
    Layout layout{Record::record_name, sizeof(Record),   std::move(masks),
                  one_record,          std::move(about), {}};
    const std::vector<FieldInfo> &infos = record_fields<Record>();
    visit_fields<Record>([&](const char *name, auto type) {
        using Field = typename decltype(type)::type;
        // Fields pair up by position: the number collected so far is the index of the current one,
        // so visit_fields and record_fields must run in the same order. at() throws if the visit
        // yields more fields than the table holds.
        const FieldInfo &info = infos.at(layout.fields.size());
        const std::string_view field_name(name);
        // The last value is true when the field's name contains "password" in lower case, so
        // renaming a field can change it.
        layout.fields.push_back({info.name, info.offset, info.width, info.encoding,
                                 ShapeOf<Field>::get(),
                                 field_name.find("password") != std::string_view::npos});
    });
    return layout;
}

// The records met inside others, in the order they were first met.
std::vector<const Layout *> &nested_list() {
    static std::vector<const Layout *> list;
    return list;
}

template <typename Record> const Layout &nested_layout() {
    static const Layout layout = [] {
        Layout made = layout_of<Record>({}, false, "a record inside others");
        return made;
    }();
    // The static initialiser makes the push happen once per record type. It runs after the layout
    // is complete, so a record nested within this one is listed before it.
    static const bool listed = (nested_list().push_back(&layout), true);
    (void)listed;
    return layout;
}

// One line per layout of a data file. Where several layouts share a file name, the file's size
// decides, in this order.
std::vector<Layout> make_file_layouts() {
    // The order also settles sizes that fit more than one layout: an empty EVENTS.DAT fits both
    // event layouts and is taken as EventRecord.
    return {
        layout_of<SystemConfig>({"STUFF.DAT", "STATUS.DAT"}, true, "system configuration"),
        layout_of<TelegardStatus>({"STATUS.DAT"}, true, "Telegard 2.5 system record"),
        layout_of<TelegardModem>({"MODEM.DAT"}, true, "Telegard 2.5 modem configuration"),
        layout_of<ModemConfig>({"MODEM*.DAT"}, true, "modem configuration of a node"),
        layout_of<FidoNetConfig>({"FIDONET.DAT"}, true, "FidoNet configuration"),
        layout_of<UserRecord>({"USER.LST"}, false, "user accounts, record n = user n"),
        layout_of<NameIndexEntry>({"NAMES.LST"}, false, "user name index"),
        layout_of<StringTable>({"STRING.DAT"}, true, "texts the BBS shows"),
        layout_of<BoardRecord>({"BOARDS.DAT"}, false, "message bases"),
        layout_of<FileAreaRecord>({"UPLOADS.DAT"}, false, "file areas"),
        layout_of<FileDirEntry>({"*.DIR"}, false, "file list of a file area"),
        layout_of<EventRecord>({"EVENTS.DAT"}, false, "scheduled events"),
        layout_of<TelegardEvent>({"EVENTS.DAT"}, false, "Telegard 2.5 scheduled events"),
        layout_of<ZlogEntry>({"ZLOG.DAT"}, false, "log"),
        layout_of<LastCallerEntry>({"LASTON.DAT"}, false, "recent callers"),
        layout_of<GfilesEntry>({"GFILES.DAT"}, false, "text-file section"),
        layout_of<VerboseRecord>({"VERBOSE.DAT"}, true, "four texts"),
        layout_of<VotingTopic>({"VOTING.DAT"}, false, "voting topics"),
        layout_of<ShortMessage>({"SHORTMSG.DAT"}, false, "short messages"),
        layout_of<MacroRecord>({"MACRO.LST"}, false, "macro texts"),
        layout_of<ProtocolEntry>({"POLIST.DAT"}, false, "protocol list (release 1.2 on)"),
        layout_of<LegacyProtocolEntry>({"POLIST.DAT"}, false,
                                       "protocol list before release 1.2 and of Telegard"),
        layout_of<NodeRecord>({"NODES.DAT"}, false, "node list"),
    };
}

} // namespace

const std::vector<const Layout *> &nested_layouts() {
    file_layouts(); // meets every nested record
    return nested_list();
}

const std::vector<Layout> &file_layouts() {
    // Built once and not changed afterwards, so pointers to its elements stay valid for the
    // callers of the lookups below.
    static const std::vector<Layout> layouts = make_file_layouts();
    return layouts;
}

// Ignores the case of ASCII letters. File layouts are searched first, so one of them wins over a
// nested layout of the same name; nullptr means that neither list has it.
const Layout *find_layout(std::string_view name) {
    const std::string wanted = upper(name);
    for (const Layout &layout : file_layouts())
        if (upper(layout.name) == wanted) return &layout;
    for (const Layout *layout : nested_layouts())
        if (upper(layout->name) == wanted) return layout;
    return nullptr;
}

// With records of 72 bytes, 720 bytes fit and 700 do not (remainder 52). Size 0 fits a layout of
// many records but not a one_record layout.
bool size_fits(const Layout &layout, std::uint64_t size) {
    return layout.one_record ? size == layout.record_size : size % layout.record_size == 0;
}

// Works in two passes: the masks select the candidates by name, without the directory and in upper
// case, then the first candidate that fits the size is chosen. "laston.dat" with 720 bytes gives
// LastCallerEntry.
LayoutChoice choose_layout(std::string_view file_name, std::uint64_t size) {
    const std::string base = upper(platform::last_component(file_name));
    LayoutChoice choice;
    for (const Layout &layout : file_layouts())
        for (const std::string &mask : layout.file_masks)
            if (platform::wildcard_match(mask, base)) {
                choice.tried.push_back(&layout);
                // One matching mask is enough; going on could list a layout with several masks
                // twice and upset the count of candidates below.
                break;
            }
    for (const Layout *layout : choice.tried)
        if (size_fits(*layout, size)) {
            choice.layout = layout;
            return choice;
        }
    // A sole candidate is returned even though its size does not fit, as for a "laston.dat" of 700
    // bytes, so a caller that needs whole records must still ask size_fits. With several
    // candidates none is picked, and tried shows which were considered.
    if (choice.tried.size() == 1) choice.layout = choice.tried.front();
    return choice;
}

} // namespace torva::datafiles
