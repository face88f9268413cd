#include "console/field_editor.h"

#include <gtest/gtest.h>
#include <vector>

#include "console/console.h"
#include "console_helpers.h"
#include "support/test_console.h"

namespace torva::console {
namespace {

using namespace torva::console::testing;

constexpr std::uint8_t normal = 0x0B; // light cyan on black
constexpr std::uint8_t active = 0x1F; // white on blue

class FieldEditor : public ::testing::Test {
protected:
    void SetUp() override {
        edit_options = EditOptions{};
        edit_options.edit_normal_fg = 11;
        edit_options.edit_normal_bg = 0;
        edit_options.edit_active_fg = 15;
        edit_options.edit_active_bg = 1;
    }
    void TearDown() override { edit_options = EditOptions{}; }

    // Edits `text` in a field at column 7 of row 1 with the keys; returns the result.
    static std::string edit(const std::string &keys, std::string text, int width) {
        start_test_console(keys);
        write("Path: ");
        edit_field(text, width);
        EXPECT_EQ(test_keys_left(), 0u) << keys;
        return text;
    }
};

struct EditCase {
    const char *name;
    std::string keys;
    std::string text;
    int width;
    std::string result;
};

const std::string gfiles = "C:\\BBS\\GFILES\\";
const std::string seventy = std::string(57, 'a') + "   " + std::string(10, 'b');

const EditCase edit_cases[] = {
    {"FirstTypedKeyReplacesTheDefault", "D\r", gfiles, 60, "D"},
    {"CursorKeyFirstKeepsTheDefault", end + "X\r", gfiles, 60, gfiles + "X"},
    {"EscapeRestoresAfterEditing", "X" + left + del + "\x1b", gfiles, 60, gfiles},
    {"EscapeRestoresALongText", end + "Q" + home + ctrl_end + "\x1b", seventy, 60, seventy},
    {"EnterCutsALongTextToTheField", "\r", seventy, 60, std::string(57, 'a')},
    {"BackspaceAtCellOneDoesNothing", "\b\r", "ABC", 10, "ABC"},
    {"BackspaceAtTheEnd", end + "\b\r", "ABC", 10, "AB"},
    {"BackspaceLeavesTheRightPartInPlace", right + "\b\r", "ABC", 10, " BC"},
    {"TypingPastTheFieldDoesNothing", right + right + right + "X\r", "ABC", 3, "ABC"},
    {"TypingAfterCtrlRightPastTheLastWord", ctrl_right + ctrl_right + "X\r", "AB CD", 5, "AB CD"},
    {"InsertAtTheLastCellOverwrites", right + right + ins + "X\r", "ABC", 3, "ABX"},
    {"InsertShiftsRight", right + ins + "X\r", "ABC", 4, "AXBC"},
    {"InsertLosesTheLastCell", right + ins + "XY\r", "ABC", 3, "AXY"},
    {"InsertTogglesBack", right + ins + ins + "X\r", "ABC", 4, "AXC"},
    {"CtrlLeftToTheWordStart", end + ctrl_left + "#\r", "C:\\BBS\\GFILES", 60, "C:\\BBS\\#FILES"},
    {"CtrlLeftTwice", end + ctrl_left + ctrl_left + "#\r", "C:\\BBS\\GFILES", 60,
     "C:\\#BS\\GFILES"},
    {"CtrlLeftThriceTheColonIsNoDelimiter", end + ctrl_left + ctrl_left + ctrl_left + "#\r",
     "C:\\BBS\\GFILES", 60, "#:\\BBS\\GFILES"},
    {"CtrlRight", ctrl_right + "#\r", "C:\\BBS\\GFILES", 60, "C:\\#BS\\GFILES"},
    {"CtrlRightTwice", ctrl_right + ctrl_right + "#\r", "C:\\BBS\\GFILES", 60, "C:\\BBS\\#FILES"},
    {"CtrlRightThriceLeavesTheField", ctrl_right + ctrl_right + ctrl_right + "#\r",
     "C:\\BBS\\GFILES", 60, "C:\\BBS\\GFILES"},
    {"EndAfterTheText", end + "#\r", "C:\\BBS", 60, "C:\\BBS#"},
    {"EndOnABlankField", end + "#\r", "", 60, "#"},
    {"EndOnAFullField", end + "#\r", "ABC", 3, "ABC"},
    {"EndInAGap", end + "#\r", "A  B ", 6, "A  B#"},
    {"BlankFieldGivesTheEmptyText", "\r", "   ", 10, ""},
    {"LeadingBlanksStay", "\r", "  A  ", 10, "  A"},
    {"HomeAndLeftStopAtCellOne", end + home + left + "X\r", "ABC", 10, "XBC"},
    {"RightStopsJustPastTheField", right + right + right + right + left + "X\r", "ABC", 3, "ABX"},
    {"DeleteShiftsLeft", right + del + "\r", "ABCD", 10, "ACD"},
    {"DeleteAtTheLastCell", end + left + del + "\r", "ABCD", 4, "ABC"},
    {"CtrlEndBlanksToTheEnd", right + right + ctrl_end + "\r", "ABCD", 10, "AB"},
    {"UpDownAndOtherKeysDoNothing",
     up + down + f1 +
         "\x01"
         "\r",
     "ABC", 10, "ABC"},
    // Backspace is no typed key: the default stays, and a key typed after it overwrites.
    {"BackspaceAsFirstKeyKeepsTheDefault", "\bX\r", "ABC", 10, "XBC"},
    {"TwoBackspacesAfterEndBlankTwoCells", end + "\b\bX\r", "ABC", 10, "AX"},
};

class edit_field_keys : public FieldEditor, public ::testing::WithParamInterface<EditCase> {};

TEST_P(edit_field_keys, Result) {
    const EditCase &c = GetParam();
    EXPECT_EQ(edit(c.keys, c.text, c.width), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, edit_field_keys, ::testing::ValuesIn(edit_cases),
                         [](const auto &test_info) { return std::string(test_info.param.name); });

std::vector<Cell> snapshot;
void take_snapshot(std::uint8_t) {
    snapshot.clear();
    for (int column = 1; column <= 20; ++column)
        snapshot.push_back(screen_cell(column, 1));
    snapshot.push_back(Cell{static_cast<std::uint8_t>(where_x()), {0}});
}

TEST_F(FieldEditor, ScreenWhileAndAfterEditing) {
    start_test_console(end + "~X~\r");
    edit_options.edit_hook_enabled = true;
    edit_options.edit_hook_keys = "~";
    edit_options.edit_hook = take_snapshot;
    text_colour(14);
    write("Path: ");
    std::string text = "C:\\BBS";
    edit_field(text, 10);
    // At the second "~": the bar in the active colours with the typed X, cursor behind it.
    ASSERT_EQ(snapshot.size(), 21u);
    for (int column = 7; column <= 16; ++column)
        EXPECT_EQ(snapshot[column - 1].attr.byte, active) << column;
    EXPECT_EQ(snapshot[16].attr.byte, 0x07);
    EXPECT_EQ(snapshot[12].character, 'X');
    EXPECT_EQ(snapshot[20].character, 14); // where_x
    // Afterwards: the field in the normal colours, cursor and colour as at the call.
    EXPECT_EQ(text, "C:\\BBSX");
    EXPECT_TRUE(cells_are(1, 1, "Path: ", 0x0E));
    EXPECT_TRUE(cells_are(7, 1, "C:\\BBSX   ", normal));
    EXPECT_TRUE(cells_are(17, 1, " ", 0x07));
    EXPECT_EQ(where_x(), 7);
    EXPECT_EQ(where_y(), 1);
    EXPECT_EQ(text_attr().byte, 0x0E);
    EXPECT_FALSE(edit_options.edit_hook_enabled);
}

TEST_F(FieldEditor, ALongTextRunsPastTheFieldOnTheScreen) {
    start_test_console("\x1b");
    std::string text(30, 'L');
    edit_field(text, 20);
    EXPECT_TRUE(cells_are(1, 1, std::string(30, 'L'), normal));
    EXPECT_EQ(text, std::string(30, 'L'));
}

// A default longer than the field: the screen afterwards shows exactly the text kept. The row
// is cyan beyond the prompt, the prompt yellow on black.
TEST_F(FieldEditor, TheTailOfALongDefaultIsBlankedWhenLessIsKept) {
    constexpr std::uint8_t caller = 0x0E, rest = 0x30;
    const std::string seventy_x(70, 'x'), seventy_four(74, 'y');
    struct Case {
        const char *name;
        std::string keys;
        std::string text;
        std::string shown;  // from column 7, in the normal colours
        std::uint8_t blank; // the colour of the blanked tail, up to column 80
    } cases[] = {
        {"EnterCutsToTheField", "\r", seventy_x, std::string(60, 'x'), rest},
        {"TypedKeyReplaces", "D\r", seventy_x, "D" + std::string(59, ' '), rest},
        {"EscapeKeepsItWhole", "\x1b", seventy_x, seventy_x, rest},
        {"TailToTheWindowEdge", end + "\r", seventy_four, std::string(60, 'y'), caller},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start_test_console(c.keys);
        set_text_attr(Attr{rest});
        clear_to_end_of_line();
        set_text_attr(Attr{caller});
        write("Path: ");
        std::string text = c.text;
        edit_field(text, 60);
        EXPECT_EQ(text.size(), c.shown.find_last_not_of(' ') + 1);
        EXPECT_TRUE(cells_are(7, 1, c.shown, normal));
        const int tail_from = 7 + static_cast<int>(c.shown.size());
        const int rest_from = 7 + static_cast<int>(c.text.size());
        EXPECT_TRUE(cells_are(tail_from, 1, std::string(rest_from - tail_from, ' '), c.blank));
        EXPECT_TRUE(cells_are(rest_from, 1, std::string(81 - rest_from, ' '), rest));
        EXPECT_EQ(trimmed_row(2), "");
    }
}

TEST_F(FieldEditor, ALongTextOnTheLastRowScrollsTheFieldUpWithIt) {
    // The default runs past the window's last column and scrolls the window: the typed key
    // must land in the field on the prompt's row, not on the row below it.
    start_test_console(end + "XY\r");
    set_window(1, 3, 80, 25);
    go_to_xy(1, 23);
    write("MENUS pathname: ");
    std::string text = std::string(66, 'D') + "\\";
    edit_field(text, 60);
    EXPECT_EQ(text, std::string(60, 'D'));
    // Screen row 24 is the prompt's row after the scroll: the field is there, in the normal
    // colours once the edit is done; the tail of the long default below it is blanked in the
    // colour of the rest of that row, the colour the scroll brought in.
    EXPECT_TRUE(cells_are(17, 24, std::string(60, 'D'), normal));
    EXPECT_TRUE(cells_are(1, 25, std::string(8, ' '), screen_cell(8, 25).attr.byte));
    EXPECT_EQ(where_y(), 22); // the cursor back at the prompt's row, which moved up by one
}

TEST_F(FieldEditor, FieldAtAPlaceAndTheCursorBackWhereItWas) {
    start_test_console("Z\r");
    set_window(1, 3, 80, 25);
    go_to_xy(5, 2);
    std::string text = "old";
    edit_field_at(20, 10, text, 5);
    EXPECT_EQ(text, "Z");
    EXPECT_TRUE(cells_are(20, 12, "Z    ", normal));
    EXPECT_EQ(where_x(), 5);
    EXPECT_EQ(where_y(), 2);
}

TEST_F(FieldEditor, AWidthOutsideOneTo255IsRefused) {
    for (int width : {0, -1, 256, 100000}) {
        start_test_console("X\r");
        text_colour(14);
        write("Path: ");
        std::string text = "ABC";
        EXPECT_NO_THROW(edit_field(text, width)) << width;
        EXPECT_EQ(text, "ABC");
        EXPECT_EQ(test_keys_left(), 2u) << "no key read";
        EXPECT_EQ(trimmed_row(1), "Path:");
        EXPECT_EQ(where_x(), 7);
        EXPECT_EQ(text_attr().byte, 0x0E);
        EXPECT_NO_THROW(edit_field_at(1, 5, text, width));
        EXPECT_EQ(trimmed_row(5), "");
    }
}

// What the field shows while it is edited, cell by cell: the keys that blank cells must blank
// them on the screen too, not only in the text.
TEST_F(FieldEditor, TheFieldShowsWhatTheKeysDid) {
    struct Case {
        const char *name;
        std::string keys; // up to the "~" that takes the snapshot
        std::string shown;
    };
    const Case cases[] = {
        {"first typed key blanks the default", "X", "X         "},
        {"Backspace first keeps the default", "\b", "ABCDEF    "},
        {"Backspace blanks the cell before the cursor", end + "\b", "ABCDE     "},
        {"Backspace in the middle", right + right + right + "\b", "AB DEF    "},
        {"Ctrl+End blanks to the field's end", right + right + ctrl_end, "AB        "},
        {"Delete pulls the rest left", right + del, "ACDEF     "},
        {"insert pushes the rest right", right + ins + "X", "AXBCDEF   "},
    };
    for (const Case &c : cases) {
        edit_options.edit_hook_enabled = true;
        edit_options.edit_hook_keys = "~";
        edit_options.edit_hook = take_snapshot;
        snapshot.clear();
        start_test_console(c.keys + "~\x1b");
        write("Path: ");
        std::string text = "ABCDEF";
        edit_field(text, 10);
        ASSERT_EQ(snapshot.size(), 21u) << c.name;
        std::string shown;
        for (int column = 7; column <= 16; ++column) {
            shown += static_cast<char>(snapshot[static_cast<std::size_t>(column - 1)].character);
            EXPECT_EQ(snapshot[static_cast<std::size_t>(column - 1)].attr.byte, active)
                << c.name << " column " << column;
        }
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(text, "ABCDEF") << c.name; // Escape undid it
        EXPECT_TRUE(cells_are(7, 1, "ABCDEF    ", normal)) << c.name;
    }
}

TEST_F(FieldEditor, RestrictedKeysAreIgnoredAndTheSettingIsCleared) {
    edit_options.edit_restrict_keys = true;
    // Enter and Escape are ordinary keys too: only the lists let them through.
    edit_options.edit_accept_keys = "0123456789\r";
    EXPECT_EQ(edit("a5b\x1b" + end + "7\r", "12", 10), "57");
    EXPECT_FALSE(edit_options.edit_restrict_keys);
    EXPECT_EQ(edit("a\r", "12", 10), "a"); // the next edit takes every key
}

TEST_F(FieldEditor, OrdinaryExitKeys) {
    struct Case {
        bool keep;
        std::string keys;
        std::string result;
    };
    const Case cases[] = {
        {false, "xyQ", "ABC"},
        {true, "xyQ", "xy"},
        // The exit key still goes through the first-key rule and the edit, but the text the
        // edit ends with is the one it settled.
        {false, "Q", "ABC"},
        {true, end + "Q", "ABC"},
    };
    for (const Case &c : cases) {
        edit_options.edit_exit_key_list = true;
        edit_options.edit_exit_keys = "Q";
        edit_options.edit_keep_on_exit_key = c.keep;
        edit_options.edit_ended_by_key = false;
        EXPECT_EQ(edit(c.keys, "ABC", 10), c.result) << c.keys;
        EXPECT_TRUE(edit_options.edit_ended_by_key);
        EXPECT_EQ(edit_options.edit_last_exit_key, 'Q');
        EXPECT_FALSE(edit_options.edit_exit_key_list);
        EXPECT_TRUE(cells_are(7, 1, c.result, normal));
    }
    // Without the list Q is typed, and edit_ended_by_key stays as it was.
    EXPECT_EQ(edit("Q\r", "ABC", 10), "Q");
    EXPECT_TRUE(edit_options.edit_ended_by_key);
}

std::string hooked;
void record_key(std::uint8_t key) {
    hooked += static_cast<char>(key);
}

TEST_F(FieldEditor, HookKeysGoToTheHookInsteadOfTheField) {
    hooked.clear();
    edit_options.edit_hook_enabled = true;
    edit_options.edit_hook_keys = "?!";
    edit_options.edit_hook = record_key;
    // The hook keys do not count as the first key: "x" still replaces the default.
    EXPECT_EQ(edit("?x!y\r", "ABC", 10), "xy");
    EXPECT_EQ(hooked, "?!");
    EXPECT_FALSE(edit_options.edit_hook_enabled);
    EXPECT_EQ(edit("?\r", "ABC", 10), "?");
    EXPECT_EQ(hooked, "?!");
}

TEST_F(FieldEditor, ExtendedKeysThatEndTheEdit) {
    struct Case {
        bool vertical, ext_list, keep;
        std::string keys;
        std::string result;
        bool ended_vertical;
        std::uint8_t last_ext_key;
    };
    const Case cases[] = {
        {true, false, false, "x" + up, "ABC", true, platform::scan_up},
        {true, false, true, "x" + down, "x", true, platform::scan_down},
        {true, true, true, end + "x" + f1, "ABCx", true, platform::scan_f1},
        {false, true, false, f1 + "x\r", "xBC", false, 0},
        {false, false, false, "x" + up + "\r", "x", false, 0},
    };
    for (const Case &c : cases) {
        edit_options.edit_exit_vertical = c.vertical;
        edit_options.edit_exit_ext_list = c.ext_list;
        edit_options.edit_keep_on_exit_key = c.keep;
        edit_options.edit_ext_exit_keys = std::string(1, static_cast<char>(platform::scan_f1));
        edit_options.edit_ended_vertical = true; // cleared at the start of every edit
        edit_options.edit_last_ext_key = 0;
        EXPECT_EQ(edit(c.keys, "ABC", 10), c.result);
        EXPECT_EQ(edit_options.edit_ended_vertical, c.ended_vertical);
        EXPECT_EQ(edit_options.edit_last_ext_key, c.last_ext_key);
        // These settings stay for the next edit.
        EXPECT_EQ(edit_options.edit_exit_vertical, c.vertical);
    }
}

} // namespace
} // namespace torva::console
