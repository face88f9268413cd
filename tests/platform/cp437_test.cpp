/*
 * Checks the CP437 tables in both directions: bytes to UTF-8 text, code points back to bytes, and
 * the UTF-8 writer on its own. Fixed samples come first, then the upper half is compared with
 * iconv, and a round trip over all 256 codes shows which glyphs lead back to a byte.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace torva::platform {
namespace {

TEST(cp437_glyph, TheGlyphsTheProgramsDraw) {
    EXPECT_EQ(cp437_to_utf8("\xC4"), "─");
    EXPECT_EQ(cp437_to_utf8("\xFE"), "■");
    EXPECT_EQ(cp437_to_utf8("\x10"), "►");
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(cp437_to_utf8(std::string_view("\0\x01\x7F\xFF", 4)), " ☺⌂\u00A0");
    EXPECT_EQ(cp437_to_utf8("C:\\BBS ~"), "C:\\BBS ~");
}

// The upper half against the host's own conversion table.
TEST(cp437_glyph, UpperHalfMatchesTheHostTable) {
    iconv_t cd = iconv_open("UTF-8", "CP437");
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 conversion on this host";
    for (unsigned code = 128; code < 256; ++code) {
        char in[1] = {static_cast<char>(code)};
        char out[8] = {};
        char *in_p = in, *out_p = out;
        std::size_t in_left = 1, out_left = sizeof out;
        ASSERT_NE(iconv(cd, &in_p, &in_left, &out_p, &out_left), static_cast<std::size_t>(-1));
        // iconv lowers out_left by what it wrote: for code 196 three bytes, leaving 5 of 8.
        EXPECT_EQ(cp437_to_utf8(std::string(1, static_cast<char>(code))),
                  std::string(out, sizeof out - out_left))
            << code;
    }
    iconv_close(cd);
}

TEST(cp437_from_unicode, PrintableCodesRoundTripControlGlyphsDoNot) {
    for (unsigned code = 0; code < 256; ++code) {
        const auto back = cp437_from_unicode(cp437_glyph(static_cast<std::uint8_t>(code)));
        if (code < 32 || code == 127) {
            // The blank of code 0 is the blank, 32; the others are no key at all.
            if (code == 0)
                EXPECT_EQ(back, std::optional<std::uint8_t>(32));
            else
                EXPECT_FALSE(back.has_value()) << code;
        } else {
            EXPECT_EQ(back, std::optional<std::uint8_t>(code)) << code;
        }
    }
    EXPECT_FALSE(cp437_from_unicode(U'€').has_value());
    EXPECT_FALSE(cp437_from_unicode(U'\n').has_value());
}

TEST(append_utf8, EveryLength) {
    std::string out;
    // One, two, three and four bytes of UTF-8 in turn.
    for (char32_t c : {U'A', U'é', U'─', U'😀'})
        append_utf8(out, c);
    EXPECT_EQ(out, "Aé─😀");
}

} // namespace
} // namespace torva::platform
