// A FIFO, a device, a socket or a directory where a program reads a file: every program refuses
// it at once with its code and a line saying what it is, and changes nothing. Before, a FIFO
// made each of them wait for ever and /dev/zero gave bytes until the memory ran out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "installation/fault_walk.h"
#include "installation/release_installations.h"
#include "support/non_files.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;


const std::vector<NonFile> kinds = non_files();

// Where the name stands, the program that reads it, and how it ends.
struct Place {
    const char *what;
    Release release;
    const char *file; // below the home
    const char *program;
    std::vector<std::string> arguments;
    std::string keys;
    int code;
    std::string line; // on standard error; {} stands for the file's full DOS name
};

const std::vector<Place> places{
    {"conv12to13's user file",
     Release::release_12,
     "GFILES/USER.LST",
     TORVA_CONV12TO13,
     {},
     "Y",
     5,
     "cannot open C:\\BBS\\GFILES\\USER.LST: access denied ("},
    {"conv12to13's node list",
     Release::release_12,
     "GFILES/NODES.DAT",
     TORVA_CONV12TO13,
     {},
     "Y",
     5,
     "cannot open C:\\BBS\\GFILES\\NODES.DAT: access denied ("},
    {"tvcheck's system file",
     Release::release_12,
     "STUFF.DAT",
     TORVA_TVCHECK,
     {},
     "",
     2,
     "tvcheck: C:\\BBS\\STUFF.DAT is "},
    {"tvcheck's string table",
     Release::release_13,
     "GFILES/STRING.DAT",
     TORVA_TVCHECK,
     {},
     "",
     2,
     "tvcheck: C:\\BBS\\GFILES\\STRING.DAT is "},
    {"tvdump's argument",
     Release::release_12,
     "GFILES/USER.LST",
     TORVA_TVDUMP,
     {"GFILES\\USER.LST"},
     "",
     2,
     "tvdump: GFILES\\USER.LST is "},
};

TEST(NotAFile, EveryProgramRefusesItAtOnceAndChangesNothing) {
    double slowest = 0;
    for (const Place &place : places)
        for (const NonFile &kind : kinds) {
            SCOPED_TRACE(std::string(place.what) + ", " + kind.kind);
            ReleaseHome home;
            home.build(place.release);
            const fs::path at = home.home() / place.file;
            fs::remove(at);
            ASSERT_TRUE(kind.make(at));
            const Tree before = tree_of(home.drive.root());
            const auto started = Clock::now();
            const ProgramResult result =
                run_program(place.program, place.arguments, place.keys,
                            {"TORVA_DRIVE_C=" + home.drive.root().string()},
                            [&] { return Clock::now() - started > deadline; });
            const auto took = Clock::now() - started;
            const double took_seconds = std::chrono::duration<double>(took).count();
            EXPECT_LT(took, prompt) << took_seconds << " s";
            slowest = std::max(slowest, took_seconds);
            EXPECT_EQ(result.exit_code, place.code) << result.out << result.err;
            const std::string said = std::string(kind.kind) + ", not a file";
            EXPECT_EQ(result.err.rfind(place.line, 0), 0u) << result.err;
            EXPECT_NE(result.err.find(said), std::string::npos) << result.err;
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
            EXPECT_EQ(differences(tree_of(home.drive.root()), before), "");
        }
    ::testing::Test::RecordProperty("slowest_seconds", std::to_string(slowest));
}

} // namespace
} // namespace torva::testing
