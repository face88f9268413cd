/*
 * Makes the first message base of a new installation and writes it as the only record of
 * boards.dat. The network fields are copied from the FidoNet record in memory, which has to be
 * filled beforehand; until then it is all zero.
 */
#include "datafiles/board_record.h"

#include "datafiles/new_data_file.h"

namespace torva::datafiles {

BoardRecord new_board_record(const FidoNetConfig &fidonet) {
    auto b = zeroed<BoardRecord>();
    b.board_name = "General Messages";
    b.board_file = "GENERAL";
    b.text_value_3 = "vv";
    b.text_value_4 = "%";
    b.word_value_1 = 50;
    // Listed singly because 7 is left out between 6 and 8.
    for (unsigned member : {5u, 6u, 8u, 9u, 10u, 11u})
        b.option_flags.insert(member);
    b.word_value_2 = 1;
    b.net_id_text = fidonet.net_id_text.view();
    b.net_setting_1 = fidonet.net_setting_1;
    b.net_setting_2 = fidonet.net_setting_2;
    b.net_setting_3 = fidonet.net_setting_3;
    b.net_setting_4 = fidonet.net_setting_4;
    return b;
}

void write_board_list() {
    NewDataFile<BoardRecord> file("boards.dat");
    file.write(new_board_record(fidonet_config()));
    file.commit();
}

} // namespace torva::datafiles
