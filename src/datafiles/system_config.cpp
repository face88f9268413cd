/*
 * Builds the system record of a new installation, keeps it in memory and writes it to disk. The
 * builder starts from zeros, stores paths, names and settings, and expands short step lists into
 * tables with one value for each level. The writer puts the result into a single shared record
 * before creating the file, and system_config() hands out that same record. The writers that take
 * names from it have to run after it has been filled.
 */
#include "datafiles/system_config.h"

#include <cstring>
#include <string>

#include "datafiles/initial_passwords.h"
#include "datafiles/new_data_file.h"
#include "platform/date_text.h"

namespace torva::datafiles {

namespace {

// Shared by the whole program but reachable from other files only through system_config().
SystemConfig config_in_memory = zeroed<SystemConfig>();

// A level table given as its steps: every level from `first` up to the next step's first level
// takes `value`.
struct LevelStep {
    // Steps must be listed by rising `first`, beginning at 0; levels below the first step would
    // keep the value 0.
    int first;
    std::int16_t value;
};

// Expands the steps into all 256 entries; N is taken from the array, so a list can grow without a
// separate count. For {0, 2}, {20, 3}, {60, 5} levels 0 to 19 get 2, 20 to 59 get 3, and 60 to 255
// get 5.
template <std::size_t N> LevelTable level_table(const LevelStep (&steps)[N]) {
    auto table = zeroed<LevelTable>();
    for (std::size_t s = 0; s < N; ++s) {
        // A step ends one level before the next begins, and the last one runs to 255, the highest
        // level in the table.
        const int last = s + 1 < N ? steps[s + 1].first - 1 : 255;
        // The level is an int because the loop ends by counting to 256, which a byte cannot hold.
        for (int level = steps[s].first; level <= last; ++level)
            table[static_cast<std::size_t>(level)] = steps[s].value;
    }
    return table;
}

// The last two steps split the top narrowly: level 250 alone gets 250, and 251 to 255 get 6000.
constexpr LevelStep level_steps_1[] = {{0, 1},     {10, 10},   {20, 20},   {30, 40},   {40, 50},
                                       {50, 80},   {60, 90},   {70, 100},  {80, 110},  {90, 120},
                                       {100, 130}, {200, 150}, {240, 200}, {250, 250}, {251, 6000}};
constexpr LevelStep level_steps_2[] = {{0, 1}, {20, 3}, {30, 5}, {50, 10}, {100, 15}, {200, 20}};
constexpr LevelStep level_steps_3[] = {{0, 2}, {20, 3}, {60, 5}};
constexpr LevelStep level_steps_4[] = {{0, 2}, {20, 5}, {60, 10}};
// A single step covers the table, so every level gets 100.
constexpr LevelStep level_steps_5[] = {{0, 100}};

// Entry i goes to access_conditions[i], so the order matters. The count 18 appears here, in the
// copying loop and in the record's field, and the three must agree.
constexpr const char *new_access_conditions[18] = {"s255", "s250", "s199", "s230", "s250", "s255",
                                                   "s11",  "s11",  "s100", "s100", "s100", "s100",
                                                   "s50",  "s230", "s255", "s200", "s255", "s21"};

// A run of Byte settings that lie one after another in the record, from the field at `offset`.
template <std::size_t N>
void store_bytes(SystemConfig &c, std::size_t offset, const Byte (&values)[N]) {
    static_assert(N > 0);
    // Copies the values over the fields by position, without regard to their names or types. The
    // list must be exactly as long as the run of Byte fields: one value too many would land in the
    // field behind it.
    std::memcpy(reinterpret_cast<Byte *>(&c) + offset, values, N);
}

} // namespace

// Only fields that differ from zero or empty need an assignment here; setting_2 to setting_7, for
// example, stay 0.
SystemConfig new_system_config(const InstallationPaths &paths, std::string_view today) {
    auto c = zeroed<SystemConfig>();
    c.stuff_path = paths.stuff;
    c.gfiles_path = paths.gfiles;
    c.afiles_path = paths.afiles;
    c.menus_path = paths.menus;
    c.trap_path = paths.trap;
    c.msgs_path = paths.msgs;
    c.tfiles_path = paths.tfiles;
    c.temp_path = paths.temp;
    c.swap_path = paths.swap;

    c.bbs_name = "Torva BBS";
    c.bbs_phone = "000-000-0000";
    c.sysop_name = "System Operator";
    c.setting_1 = 9999;
    c.sysop_password = initial_sysop_password();
    c.shuttle_password = initial_shuttle_password();
    c.setting_8 = 1;
    c.setting_11 = 60;
    c.date_stamp_1 = today;
    for (std::size_t i = 0; i < 18; ++i)
        c.access_conditions[i] = new_access_conditions[i];

    // Twelve values for setting_13 to setting_24, offsets 2243 to 2254. The run has to stop there
    // because setting_25 at 2255 is an Int16.
    store_bytes(c, offsetof(SystemConfig, setting_13),
                {20, 5, 20, 3, 15, 50, 180, 180, 4, 20, 4, 3});
    c.setting_25 = 10;
    c.setting_26 = 100;
    // Four values, setting_27 to setting_30, offsets 2259 to 2262.
    store_bytes(c, offsetof(SystemConfig, setting_27), {7, 0, 80, 25});
    // Nineteen values, setting_31 to setting_49. The last lies at 2263 + 18 = 2281, just before
    // the Int16 setting_50.
    store_bytes(c, offsetof(SystemConfig, setting_31),
                {1, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0});
    c.setting_50 = 1;
    c.setting_51 = -1;
    c.setting_52 = 2;
    c.setting_53 = 5;
    // Five values, setting_54 to setting_58, ending at 2294; the archiver rows begin at 2295.
    store_bytes(c, offsetof(SystemConfig, setting_54), {1, 0, 1, 0, 0});
    c.archivers = new_archiver_rows();
    // Seven values, setting_59 to setting_65, ending at 3640, directly before com_name.
    store_bytes(c, offsetof(SystemConfig, setting_59), {1, 0, 3, 10, 100, 0, 0});
    c.com_name = "COM";
    c.setting_66 = 500;
    c.setting_67 = 100;
    // Four values, setting_68 to setting_71, ending at 3659; flag_set_1 follows.
    store_bytes(c, offsetof(SystemConfig, setting_68), {20, 20, 20, 20});
    // Members of a Set<0, 23>. The other three sets in the record are left empty.
    c.option_set_1.insert(5);
    c.option_set_1.insert(8);
    c.setting_73 = 50;
    c.setting_74 = 50;
    c.main_menu = "MAIN";
    c.bulletin_name = "BULLET";
    c.date_stamp_2 = today;
    c.setting_75 = 1;
    c.setting_78 = 1;
    c.setting_82 = 1;

    // Must come after both names are set. It gives "Torva BBS  000-000-0000" and is a copy, so
    // changing bbs_name or bbs_phone later does not change this line. The other two lines stay
    // empty.
    c.board_id_lines[0] = c.bbs_name.str() + "  " + c.bbs_phone.str();

    c.level_table_1 = level_table(level_steps_1);
    c.level_table_2 = level_table(level_steps_2);
    c.level_table_3 = level_table(level_steps_3);
    c.level_table_4 = level_table(level_steps_4);
    c.level_table_5 = level_table(level_steps_5);
    return c;
}

void write_stuff_dat(const InstallationPaths &paths) {
    // Filled before the file is created and then written from memory, so the file and the later
    // writers start from the same record. Running this again replaces the whole record, along with
    // changes made through system_config().
    config_in_memory = new_system_config(paths, platform::date_text_now());
    // The record contains passwords; this file asks for owner_and_group access, where the string
    // table and short message writers leave the choice to the default.
    NewDataFile<SystemConfig> file("stuff.dat", platform::NewFileAccess::owner_and_group);
    file.write(config_in_memory);
    file.commit();
}

// Returns the record itself and not a copy. A change made through the reference is seen by later
// readers in memory, but stuff.dat keeps what was written before it.
SystemConfig &system_config() {
    return config_in_memory;
}

} // namespace torva::datafiles
