#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include "platform/keys.h"

namespace torva::platform {
namespace {

std::string ext(std::uint8_t scan) {
    return std::string{'\0', static_cast<char>(scan)};
}

std::string decode(std::string_view bytes, bool time_out_at_end = true) {
    KeyDecoder decoder;
    std::string keys;
    for (char b : bytes)
        decoder.feed(static_cast<std::uint8_t>(b), keys);
    if (time_out_at_end) decoder.time_out(keys);
    return keys;
}

struct KeyCase {
    const char *bytes;
    std::string keys;
};

class KeyDecoderTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTable, Decodes) {
    EXPECT_EQ(decode(GetParam().bytes), GetParam().keys) << GetParam().bytes;
}

INSTANTIATE_TEST_SUITE_P(
    XtermAndLinuxConsole, KeyDecoderTable,
    ::testing::Values(
        // Cursor keys, normal and application mode.
        KeyCase{"\x1b[A", ext(scan_up)}, KeyCase{"\x1b[B", ext(scan_down)},
        KeyCase{"\x1b[C", ext(scan_right)}, KeyCase{"\x1b[D", ext(scan_left)},
        KeyCase{"\x1bOA", ext(scan_up)}, KeyCase{"\x1bOD", ext(scan_left)},
        // Home and End in all their forms.
        KeyCase{"\x1b[H", ext(scan_home)}, KeyCase{"\x1b[F", ext(scan_end)},
        KeyCase{"\x1bOH", ext(scan_home)}, KeyCase{"\x1bOF", ext(scan_end)},
        KeyCase{"\x1b[1~", ext(scan_home)}, KeyCase{"\x1b[4~", ext(scan_end)},
        KeyCase{"\x1b[7~", ext(scan_home)}, KeyCase{"\x1b[8~", ext(scan_end)},
        KeyCase{"\x1b[2~", ext(scan_insert)}, KeyCase{"\x1b[3~", ext(scan_delete)},
        KeyCase{"\x1b[5~", ext(scan_page_up)}, KeyCase{"\x1b[6~", ext(scan_page_down)},
        // Ctrl forms; Shift and Alt read as the plain key.
        KeyCase{"\x1b[1;5D", ext(scan_ctrl_left)}, KeyCase{"\x1b[1;5C", ext(scan_ctrl_right)},
        KeyCase{"\x1b[1;5F", ext(scan_ctrl_end)}, KeyCase{"\x1b[4;5~", ext(scan_ctrl_end)},
        KeyCase{"\x1b[1;5H", ext(scan_ctrl_home)}, KeyCase{"\x1bO5D", ext(scan_ctrl_left)},
        KeyCase{"\x1b[1;6D", ext(scan_ctrl_left)}, KeyCase{"\x1b[1;2D", ext(scan_left)},
        KeyCase{"\x1b[1;3C", ext(scan_right)}, KeyCase{"\x1b[3;5~", ext(scan_delete)},
        // Function keys: xterm, rxvt and the Linux console.
        KeyCase{"\x1bOP", ext(scan_f1)}, KeyCase{"\x1bOS", ext(scan_f4)},
        KeyCase{"\x1b[11~", ext(scan_f1)}, KeyCase{"\x1b[15~", ext(scan_f5)},
        KeyCase{"\x1b[17~", ext(scan_f6)}, KeyCase{"\x1b[21~", ext(scan_f10)},
        KeyCase{"\x1b[[A", ext(scan_f1)}, KeyCase{"\x1b[[E", ext(scan_f5)},
        KeyCase{"\x1b[1;2P", ext(scan_f1)},
        // Ordinary keys.
        KeyCase{"\x7f", "\b"}, KeyCase{"\b", "\b"}, KeyCase{"\r", "\r"}, KeyCase{"aZ9", "aZ9"},
        KeyCase{"\x1b", "\x1b"}, KeyCase{"\x1b\x1b", "\x1b\x1b"}, KeyCase{"\x1bOM", "\r"},
        KeyCase{"\x1bOq", "1"},
        // Typed characters: as their code where code page 437 has one.
        KeyCase{"\xc3\xa9", "\x82"}, KeyCase{"\xc3\x87", "\x80"}, KeyCase{"\xe2\x94\x80", "\xC4"},
        KeyCase{"\xe2\x82\xac", ""}, KeyCase{"\xe2\x86\x90", ""}, KeyCase{"\xf0\x9f\x98\x80", ""},
        // Broken UTF-8 gives nothing but does not swallow the next key.
        KeyCase{"\303a", "a"}, KeyCase{"\200\277b", "b"}, KeyCase{"\xc0\xaf", ""},
        KeyCase{"\xe0\x80\xaf", ""},
        // Unknown sequences are dropped whole.
        KeyCase{"\x1b[99~x", "x"}, KeyCase{"\033[?1;2cy", "y"}, KeyCase{"\x1b[<0;3;4M", ""},
        KeyCase{"\x1b[1;5X", ""}, KeyCase{"\x1bOz", ""}, KeyCase{"\x1b[[Z", ""},
        KeyCase{"\x1b[11111111111111111111111111111111111~k", "k"},
        // A control byte breaks a sequence off and counts itself.
        KeyCase{"\x1b[1\r", "\r"}));

// Alt+key from terminals that send Escape in front of the key: the PC's extended Alt key,
// whatever the case, never Escape and then the letter.
INSTANTIATE_TEST_SUITE_P(
    AltAsEscapePrefix, KeyDecoderTable,
    ::testing::Values(
        KeyCase{"\033q", ext(16)}, KeyCase{"\033P", ext(25)}, KeyCase{"\033Y", ext(21)},
        KeyCase{"\033y", ext(21)}, KeyCase{"\033a", ext(30)}, KeyCase{"\033L", ext(38)},
        KeyCase{"\033z", ext(44)}, KeyCase{"\033x", ext(45)}, KeyCase{"\033M", ext(50)},
        KeyCase{"\0331", ext(120)}, KeyCase{"\0339", ext(128)}, KeyCase{"\0330", ext(129)},
        KeyCase{"\033-", ext(130)}, KeyCase{"\033=", ext(131)},
        // Alt with a key that has no Alt form on the PC: no key at all.
        KeyCase{"\033!", ""}, KeyCase{"\033 ", ""}, KeyCase{"\033/", ""}, KeyCase{"\033~", ""},
        // Alt+key and the keys after it; a doubled Escape is still the Escape key.
        KeyCase{"\033yn", ext(21) + "n"}, KeyCase{"\033\033y", std::string("\033").append(ext(21))},
        // Alt with Enter, Backspace and Tab are extended keys as well.
        KeyCase{"\033\r", ext(28)}, KeyCase{"\033\x7f", ext(14)}, KeyCase{"\033\b", ext(14)},
        KeyCase{"\033\t", ext(165)},
        // Escape before another control key stays both keys.
        KeyCase{"\033\x01", "\033\x01"}, KeyCase{"\033\n", "\033\n"}));

TEST(KeyDecoder, ALoneEscapeWaitsForTheTimeOut) {
    KeyDecoder decoder;
    std::string keys;
    decoder.feed(27, keys);
    EXPECT_TRUE(decoder.pending());
    EXPECT_EQ(keys, "");
    decoder.time_out(keys);
    EXPECT_EQ(keys, "\x1b");
    EXPECT_FALSE(decoder.pending());
    // A sequence cut off by the time-out is no key; what comes after is read afresh.
    decoder.feed(27, keys);
    decoder.feed('[', keys);
    decoder.feed('1', keys);
    decoder.time_out(keys);
    decoder.feed('D', keys);
    EXPECT_EQ(keys, "\033D");
}

TEST(KeyDecoder, KeysFollowingEachOtherInOneRead) {
    EXPECT_EQ(decode("\x1b[D\x1b[1;5Dab\x1b[3~\r", false),
              ext(scan_left) + ext(scan_ctrl_left) + "ab" + ext(scan_delete) + "\r");
}

TEST(KeyDecoder, CtrlSpaceIsNoExtendedKey) {
    EXPECT_EQ(decode(std::string("\0a", 2)), "a");
}

} // namespace
} // namespace torva::platform
