// The sample installations: each README line, run as a SysOp would type it (with the copy made
// in the test's folder), converts its sample to the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

TEST(samples, EachConvertsToTheEndByItsReadmeLine) {
    TempDrive drive("");
    const fs::path samples = drive.root() / "samples";
    ASSERT_EQ(run_program(TORVA_MAKE_SAMPLES, {samples.string()}).exit_code, 0);
    // The programs as the README line names them, found through PATH.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    for (const char *program : {TORVA_TGCONV, TORVA_CONV10TO12, TORVA_CONV12TO13})
        path = fs::path(program).parent_path().string() + ":" + path;
    int samples_run = 0;
    for (const char *name : {"telegard-2.5", "release-1", "release-1.1", "release-1.2"}) {
        SCOPED_TRACE(name);
        const std::string readme = TempDrive::read(samples / name / "README");
        const std::size_t at = readme.find("cp -r ");
        ASSERT_NE(at, std::string::npos) << readme;
        std::string line = readme.substr(at, readme.find('\n', at) - at);
        const std::string copies = drive.root().string() + "/copies-";
        for (std::size_t tmp = 0; (tmp = line.find("/tmp/", tmp)) != std::string::npos;
             tmp += copies.size())
            line.replace(tmp, 5, copies);
        fs::current_path(samples);
        const ProgramResult run = run_program("/bin/sh", {"-c", line}, "", {"PATH=" + path});
        EXPECT_EQ(run.exit_code, 0) << line << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find("\nConversion complete.\n"), std::string::npos) << run.out;
        // The sample itself stays as it was made, for the next try.
        EXPECT_FALSE(fs::exists(samples / name / "BBS" / "BACKUP"));
        ++samples_run;
    }
    EXPECT_EQ(samples_run, 4);
}

} // namespace
} // namespace torva::testing
