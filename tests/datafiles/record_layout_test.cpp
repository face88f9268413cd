// The run-time field list of every record covers it exactly, so that a field left out of the
// list or a gap in a record cannot go unnoticed.
#include <gtest/gtest.h>

#include <set>
#include <string>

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
#include "datafiles/short_message.h"
#include "datafiles/string_table.h"
#include "datafiles/system_config.h"
#include "datafiles/user_record.h"
#include "datafiles/verbose_record.h"
#include "datafiles/voting_topic.h"
#include "datafiles/zlog_entry.h"

using namespace torva::datafiles;

namespace {

template <typename Record> class RecordLayout : public ::testing::Test {};

using Records =
    ::testing::Types<SystemConfig, ArchiverEntry, ZlogEntry, ModemConfig, FidoNetConfig, UserRecord,
                     NameIndexEntry, StringTable, BoardRecord, FileAreaRecord, FileDirEntry,
                     EventRecord, LastCallerEntry, GfilesEntry, VerboseRecord, VotingTopic,
                     VotingChoice, ShortMessage, MacroRecord, ProtocolEntry, LegacyProtocolEntry,
                     NodeRecord>;

class RecordNames {
public:
    template <typename T> static std::string GetName(int) { return T::record_name; }
};

TYPED_TEST_SUITE(RecordLayout, Records, RecordNames);

TYPED_TEST(RecordLayout, FieldListCoversTheRecordExactly) {
    const auto &fields = record_fields<TypeParam>();
    ASSERT_FALSE(fields.empty());
    std::size_t next = 0;
    std::set<std::string> names;
    for (const FieldInfo &field : fields) {
        EXPECT_EQ(field.offset, next) << field.name;
        EXPECT_GT(field.width, 0u) << field.name;
        EXPECT_TRUE(names.insert(field.name).second) << "two fields named " << field.name;
        next = field.offset + field.width;
    }
    EXPECT_EQ(next, sizeof(TypeParam));
}

// The offsets and encodings that other programs read, as the field list reports them.
TEST(RecordLayout, FieldListNamesTheSharedOffsets) {
    struct Shared {
        const std::vector<FieldInfo> &fields;
        const char *name;
        std::size_t offset;
        const char *encoding;
    };
    const Shared shared[] = {
        {record_fields<SystemConfig>(), "gfiles_path", 1000, "Str[79]"},
        {record_fields<SystemConfig>(), "temp_path", 1480, "Str[79]"},
        {record_fields<SystemConfig>(), "archivers", 2295, "array [8] of ArchiverEntry"},
        {record_fields<SystemConfig>(), "tail_block", 6299, "ZlogEntry"},
        {record_fields<SystemConfig>(), "option_set_1", 3664, "Set(0..23)"},
        {record_fields<UserRecord>(), "extra_flags", 839, "Set(0..15)"},
        {record_fields<UserRecord>(), "number_flags", 703, "Set(0..103)"},
        {record_fields<UserRecord>(), "long_value_3", 749, "Int32"},
        {record_fields<ModemConfig>(), "rate_options", 238, "array [5] of Int16"},
        {record_fields<EventRecord>(), "event_char", 63, "Char"},
    };
    for (const Shared &s : shared) {
        bool found = false;
        for (const FieldInfo &field : s.fields) {
            if (std::string(field.name) != s.name) continue;
            found = true;
            EXPECT_EQ(field.offset, s.offset) << s.name;
            EXPECT_EQ(field.encoding, s.encoding) << s.name;
        }
        EXPECT_TRUE(found) << s.name;
    }
}

} // namespace
