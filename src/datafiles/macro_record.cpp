/*
 * Builds one record of four empty texts and writes it as the whole of macro.lst, which appears
 * only at the commit.
 */
#include "datafiles/macro_record.h"

#include "datafiles/new_data_file.h"

namespace torva::datafiles {

MacroRecord new_macro_record() {
    auto m = zeroed<MacroRecord>();
    for (auto &text : m.macro_texts)
        text = "";
    return m;
}

void write_macro_list() {
    NewDataFile<MacroRecord> file("macro.lst");
    file.write(new_macro_record());
    file.commit();
}

} // namespace torva::datafiles
