/*
 * Holds the program's one FidoNet record and creates it from the system record's name and phone
 * number. write_fidonet_dat fills the copy in memory before writing the file, so later callers of
 * fidonet_config see the same values.
 */
#include "datafiles/fidonet_config.h"

#include <cstring>

#include "datafiles/new_data_file.h"

namespace torva::datafiles {

namespace {
FidoNetConfig fidonet_in_memory = zeroed<FidoNetConfig>();
} // namespace

FidoNetConfig new_fidonet_config(const SystemConfig &system) {
    auto f = zeroed<FidoNetConfig>();
    f.net_id_text = system.bbs_name.str() + " (" + system.bbs_phone.str() + ")";
    constexpr Byte settings[11] = {1, 3, 9, 5, 1, 1, 0, 1, 1, 1, 1};
    // net_setting_1 to net_setting_11 lie one after another.
    std::memcpy(reinterpret_cast<Byte *>(&f) + offsetof(FidoNetConfig, net_setting_1), settings,
                sizeof settings);
    return f;
}

void write_fidonet_dat() {
    fidonet_in_memory = new_fidonet_config(system_config());
    NewDataFile<FidoNetConfig> file("fidonet.dat");
    file.write(fidonet_in_memory);
    file.commit();
}

FidoNetConfig &fidonet_config() {
    return fidonet_in_memory;
}

} // namespace torva::datafiles
