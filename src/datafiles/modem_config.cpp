/*
 * Fills a zeroed record with starting values and writes it as the single record of modem1.dat.
 * Fields not assigned here, rate_options among them, stay zero.
 */
#include "datafiles/modem_config.h"

#include "datafiles/new_data_file.h"

namespace torva::datafiles {

ModemConfig new_modem_config() {
    auto m = zeroed<ModemConfig>();
    m.rate_setting_1 = 1200;
    m.modem_setting_1 = 1;
    // "V0" asks for the numeric result codes below.
    m.init_command = "ATH0Q0V0E0M0X1S0=0S2=43S10=40&C1";
    m.answer_command = "ATA";
    // The +++ brings the modem back to command mode; without it ATH0 would be sent as data.
    m.hangup_command = "~~~+++~~~ATH0";
    m.offhook_command = "ATH1M0";
    m.modem_setting_2 = 30;
    m.rate_setting_2 = 9600;
    m.no_carrier_code = 3;
    m.no_dialtone_code = 6;
    m.busy_code = 7;
    // Indexes start at 0 here, but the field table numbers rows from 1: codes[1][2], 16, is its
    // element [2, 2].
    constexpr std::int16_t codes[2][5] = {{1, 5, 10, 0, 13}, {0, 15, 16, 0, 17}};
    for (std::size_t row = 0; row < 2; ++row)
        for (std::size_t column = 0; column < 5; ++column)
            m.connect_codes[row][column] = codes[row][column];
    m.modem_setting_4 = 1;
    m.modem_setting_5 = 1;
    return m;
}

void write_modem_dat() {
    NewDataFile<ModemConfig> file("modem1.dat");
    file.write(new_modem_config());
    file.commit();
}

} // namespace torva::datafiles
