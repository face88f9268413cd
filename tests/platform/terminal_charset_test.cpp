#include "platform/terminal_charset.h"

#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace torva::platform {
namespace {

struct GlyphCase {
    std::uint8_t code;
    const char *latin1;
    const char *koi8r;
    const char *ascii;
};

// The glyphs the programs draw (lines, bullets, arrows, blocks) and a few letters.
const GlyphCase glyph_cases[] = {
    {0xC4, "-", "\x80", "-"},    // horizontal line
    {0xB3, "|", "\x81", "|"},    // vertical line
    {0xDA, "+", "\x82", "+"},    // corner
    {0xCD, "=", "\xA0", "="},    // double horizontal line
    {0xBA, "|", "\xA1", "|"},    // double vertical line
    {0xFE, "#", "\x94", "#"},    // the bullet of TVSETUP's moves
    {0xDB, "#", "\x8D", "#"},    // full block
    {0xB0, "#", "\x90", "#"},    // light shade
    {0x10, ">", ">", ">"},       // right-pointing triangle
    {0x1A, ">", ">", ">"},       // right arrow
    {0x82, "\xE9", "e", "e"},    // e acute
    {0x81, "\xFC", "u", "u"},    // u diaeresis
    {0xF8, "\xB0", "\x9C", "o"}, // degree
    {0x14, "\xB6", "P", "P"},    // pilcrow, a control code's glyph
    {0xFF, "\xA0", "\x9A", " "}, // no-break space
    {0x00, " ", " ", " "},       // code 0 shows as a blank
    {'A', "A", "A", "A"},        // ASCII stays ASCII
    {'\\', "\\", "\\", "\\"},
};

TEST(charset_named, GlyphsInLatin1Koi8rAndAscii) {
    const auto latin1 = charset_named("ISO-8859-1");
    const auto koi8r = charset_named("KOI8-R");
    const auto ascii = charset_named("ANSI_X3.4-1968");
    ASSERT_TRUE(latin1 && koi8r && ascii) << "the C library lacks a conversion table";
    for (const GlyphCase &c : glyph_cases) {
        EXPECT_EQ(latin1->glyphs[c.code], c.latin1) << int(c.code);
        EXPECT_EQ(koi8r->glyphs[c.code], c.koi8r) << int(c.code);
        EXPECT_EQ(ascii->glyphs[c.code], c.ascii) << int(c.code);
    }
}

// Every cell stays one column wide: each code is one byte, in ASCII a printable one.
TEST(charset_named, EveryGlyphIsOneByte) {
    for (const char *name : {"ISO-8859-1", "ISO-8859-5", "KOI8-R", "ASCII", "EUC-JP"}) {
        const auto charset = charset_named(name);
        ASSERT_TRUE(charset) << name;
        for (unsigned code = 0; code < 256; ++code)
            EXPECT_EQ(charset->glyphs[code].size(), 1u) << name << " " << code;
    }
    const auto ascii = charset_named("ASCII");
    for (unsigned code = 0; code < 256; ++code) {
        const auto byte = static_cast<unsigned char>(ascii->glyphs[code][0]);
        EXPECT_TRUE(byte >= 32 && byte < 127) << code;
    }
}

TEST(charset_named, Utf8AsAlwaysUnknownAndNonAsciiCharsetsRefused) {
    for (const char *name : {"UTF-8", "utf8", "Utf_8"}) {
        const auto charset = charset_named(name);
        ASSERT_TRUE(charset) << name;
        EXPECT_EQ(charset->glyphs[0xC4], "─");
        EXPECT_EQ(charset->glyphs[0xFE], "■");
    }
    EXPECT_FALSE(charset_named("NO-SUCH-CHARSET"));
    EXPECT_FALSE(charset_named("UTF-16")); // ASCII would not stay ASCII
    EXPECT_FALSE(charset_named(""));
}

TEST(append_for_terminal, InTheChosenCharset) {
    EXPECT_EQ(for_terminal("\xFE Moved \x10 GFILES"), "■ Moved ► GFILES");
    use_terminal_charset(*charset_named("ISO-8859-1"));
    EXPECT_EQ(for_terminal("\xFE Caf\x82 \x10 \xC4\xC4"), "# Caf\xE9 > --");
    use_terminal_charset(utf8_charset());
    EXPECT_EQ(for_terminal("\xC4"), "─");
}

// Typed on a terminal of a one-byte charset, a character is the code whose glyph it is.
TEST(KeyDecoder, TypedInTheTerminalsCharset) {
    struct Case {
        const char *charset;
        std::string typed;
        std::string keys;
    };
    const Case cases[] = {
        {"ISO-8859-1", "Caf\xE9", "Caf\x82"},
        {"ISO-8859-1", "\xB6\xFC", "\x81"}, // the pilcrow is only a control code's glyph
        {"KOI8-R", "\x80\x94", "\xC4\xFE"},
        {"UTF-8", "Caf\xC3\xA9", "Caf\x82"},
    };
    for (const Case &c : cases) {
        use_terminal_charset(*charset_named(c.charset));
        KeyDecoder decoder;
        std::string keys;
        for (char byte : c.typed)
            decoder.feed(static_cast<std::uint8_t>(byte), keys);
        EXPECT_EQ(keys, c.keys) << c.charset << " " << c.typed;
    }
    use_terminal_charset(utf8_charset());
}

// The environment's variables for one case, put back afterwards.
class Environment {
public:
    explicit Environment(const std::map<std::string, const char *> &values) {
        for (const char *name : {"TORVA_CHARSET", "LC_ALL", "LC_CTYPE", "LANG"}) {
            const char *old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            const auto it = values.find(name);
            if (it != values.end() && it->second != nullptr)
                ::setenv(name, it->second, 1);
            else
                ::unsetenv(name);
        }
    }
    ~Environment() {
        for (const auto &[name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

struct NameCase {
    const char *torva_charset;
    const char *lc_all;
    const char *lc_ctype;
    const char *lang;
    const char *name;
};

TEST(requested_charset_name, VariableThenLocaleThenUtf8) {
    const NameCase cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "UTF-8"},      // nothing set: as always
        {"KOI8-R", nullptr, nullptr, "C.UTF-8", "KOI8-R"},  // the variable wins
        {"", nullptr, nullptr, "C", "ANSI_X3.4-1968"},      // an empty one does not
        {nullptr, nullptr, nullptr, "C", "ANSI_X3.4-1968"}, // the C locale is ASCII
        {nullptr, nullptr, nullptr, "C.UTF-8", "UTF-8"},    // installed everywhere
        {nullptr, nullptr, nullptr, "xx_YY.ISO-8859-15@euro", "ISO-8859-15"}, // not installed
        {nullptr, "xx_YY.KOI8-R", nullptr, "C.UTF-8", "KOI8-R"},              // LC_ALL first
        {nullptr, nullptr, "xx_YY.ISO-8859-2", "C.UTF-8", "ISO-8859-2"},      // then LC_CTYPE
        {nullptr, nullptr, nullptr, "xx_YY", "UTF-8"}, // a name without charset
    };
    for (const NameCase &c : cases) {
        const Environment environment({{"TORVA_CHARSET", c.torva_charset},
                                       {"LC_ALL", c.lc_all},
                                       {"LC_CTYPE", c.lc_ctype},
                                       {"LANG", c.lang}});
        EXPECT_EQ(requested_charset_name(), c.name)
            << (c.torva_charset ? c.torva_charset : "-") << " " << (c.lang ? c.lang : "-");
        EXPECT_EQ(charset_named_by_variable(), c.torva_charset && *c.torva_charset);
    }
}

} // namespace
} // namespace torva::platform
