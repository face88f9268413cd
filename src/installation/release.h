// Which release an installation is, told from what lies on its disk: the system file and its
// size, the string table's slots, the protocol list's record size, the user records' stamp, the
// node list and the TEMP layout, work files left behind and backup folders. One detector serves
// every program that must know it; each finding is kept as evidence, and where the files cannot
// tell two releases apart the report says so instead of guessing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/system_config.h"
#include "installation/journal.h"

namespace torva::installation {

enum class Release : std::uint8_t {
    telegard_25,
    release_1,
    release_11,
    release_12,
    release_13,
    fresh_setup, // as TVSETUP left it, before the BBS ran
    cut_short,   // a run that stopped before it ended
    unknown,
};

// "Telegard 2.5", "release 1", "release 1.1", "release 1.2", "release 1.3", "a fresh TVSETUP
// installation", "a run cut short", "unknown".
std::string_view release_name(Release release);

// A set of the six releases files can show (telegard_25 to fresh_setup).
class ReleaseSet {
public:
    constexpr ReleaseSet() = default;
    constexpr ReleaseSet(std::initializer_list<Release> releases) {
        for (Release r : releases)
            bits_ = static_cast<std::uint8_t>(bits_ | bit(r));
    }
    static constexpr ReleaseSet all() {
        return {Release::telegard_25, Release::release_1,  Release::release_11,
                Release::release_12,  Release::release_13, Release::fresh_setup};
    }
    constexpr bool contains(Release r) const { return (bits_ & bit(r)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr bool operator==(const ReleaseSet &) const = default;
    constexpr ReleaseSet operator&(ReleaseSet other) const {
        ReleaseSet out;
        out.bits_ = static_cast<std::uint8_t>(bits_ & other.bits_);
        return out;
    }
    std::vector<Release> members() const;
    // "release 1 or release 1.1"
    std::string text() const;

private:
    static constexpr std::uint8_t bit(Release r) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(r));
    }
    std::uint8_t bits_ = 0;
};

// One finding: where it was made, what was found, and the releases it fits (all of them when
// it decides nothing).
struct Evidence {
    std::string where; // the DOS path looked at
    std::string found; // "6349 bytes: Torva's system record"
    std::string brief; // what names it in one breath: "STUFF.DAT", "166-byte protocol records"
    ReleaseSet fits = ReleaseSet::all();
};

// A backup folder a conversion made (BACKUP\CONV1012.001), with its run's journal when it has
// one (older folders have none).
struct BackupFolder {
    std::string folder;  // full DOS path
    std::string program; // "CONV1012"
    int number = 0;
    std::optional<Journal> journal; // when it has one the programs may act on
    std::string damage;             // why its journal may not be acted on, when it may not
    // The journal says the run began changing files and neither finished nor was put back.
    bool unfinished() const;
};

struct ReleaseReport {
    Release release = Release::unknown;
    ReleaseSet candidates; // the releases every finding fits
    std::vector<Evidence> evidence;
    std::vector<std::string> undecided; // what the files cannot tell, in plain words

    std::string system_file; // "STATUS.DAT" or "STUFF.DAT", empty when neither
    std::optional<datafiles::SystemConfig> system; // the Torva layout, when the file has it
    std::string gfiles_path, temp_path;            // as the system record names them
    std::vector<std::string> work_files;           // full DOS paths of leftover work files
    std::vector<BackupFolder> backups;             // oldest first, per program
    std::optional<BackupFolder> unfinished_run;    // one of `backups`, when a journal says so
    // "a run of conv12to13 (process 4711) is in progress" when a live program holds the
    // home's lock while a journal says its run is unfinished: not cut short, still going.
    std::string run_in_progress;

    // The one release the files show, cut_short and unknown included; for a report with more
    // than one candidate, none.
    bool decided() const { return release != Release::unknown; }
};

// Looks at the installation whose home is the current directory; changes nothing, and a file
// it cannot read is a finding, never the end of the program.
ReleaseReport detect_release();

// "release 1.2 (STUFF.DAT, 166-byte protocol records)", or "release 1 or release 1.1 (...)".
std::string describe(const ReleaseReport &report);

// What the SysOp does next: "run conv12to13 next", "nothing to do", ...
std::string next_step(const ReleaseReport &report);

} // namespace torva::installation
