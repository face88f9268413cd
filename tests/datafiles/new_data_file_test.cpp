// The work file beside a data file of a new installation.
#include "datafiles/new_data_file.h"

#include <gtest/gtest.h>

using torva::datafiles::work_file_name;

TEST(work_file_name, TakesTheExtensionDollars) {
    struct Case {
        const char *name;
        const char *work;
    };
    // A dot counts only in the last path component: the one in BBS.OLD leaves NOEXT without an
    // extension, so .$$$ is appended there, while USER.LST has its .LST replaced.
    const Case cases[] = {
        {"stuff.dat", "stuff.$$$"},
        {"sysop.DIR", "sysop.$$$"},
        {"NOEXT", "NOEXT.$$$"},
        {"C:\\BBS.OLD\\USER.LST", "C:\\BBS.OLD\\USER.$$$"},
        {"C:\\BBS.OLD\\NOEXT", "C:\\BBS.OLD\\NOEXT.$$$"},
        {"A:NAMES.LST", "A:NAMES.$$$"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(work_file_name(c.name), c.work) << c.name;
}
