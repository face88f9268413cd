/*
 * Builds the archiver table of a new installation by copying constant rows into zeroed records of
 * the system record's layout. The table has five rows and the result eight, so the last three
 * entries stay zero.
 */
#include "datafiles/archiver_entry.h"

namespace torva::datafiles {

namespace {

// One row as plain C strings. The texts end up in Str<3> and Str<25> fields, so an extension may
// have at most 3 characters and a command 25.
struct ArchiverRow {
    Byte enabled;
    const char *extension;
    const char *list_command;
    const char *add_command;
    const char *extract_command;
    const char *test_command;
    const char *comment_command;
    std::int16_t error_level;
};

// ARC and PAK share the lister "/2"; PAK and LZH archives take no comment.
constexpr ArchiverRow new_installation_rows[] = {
    {1, "ZIP", "/1", "PKZIP -aex @F @I", "PKUNZIP @F @I", "PKUNZIP -t @F", "PKZIP -z @F", 0},
    {0, "ARC", "/2", "PKPAK a @F @I", "PKUNPAK @F @I", "PKUNPAK -t @F", "PKPAK x @F", 0},
    {0, "PAK", "/2", "PAK a @F @I", "PAK e @F @I", "PAK t @F", "", -1},
    {0, "LZH", "/4", "LHARC a @F @I", "LHARC e @F @I", "LHARC t @F", "", 0},
    {0, "ZOO", "/3", "ZOO aP: @F @I", "ZOO x @F @I", "ZOO xNd @F", "ZOO cA @F", 0},
};

} // namespace

ArchiverRows new_archiver_rows() {
    auto rows = zeroed<ArchiverRows>();
    std::size_t i = 0;
    for (const ArchiverRow &row : new_installation_rows) {
        // The index is not checked against the array, so the table must not grow beyond eight
        // rows.
        ArchiverEntry &entry = rows[i++];
        entry.enabled = row.enabled;
        entry.extension = row.extension;
        entry.list_command = row.list_command;
        entry.add_command = row.add_command;
        entry.extract_command = row.extract_command;
        entry.test_command = row.test_command;
        entry.comment_command = row.comment_command;
        entry.error_level = row.error_level;
    }
    return rows;
}

} // namespace torva::datafiles
