// The field editor: a text edited in place on the screen, in a coloured field of fixed width,
// with the cursor keys, overwrite or insert, Enter to accept and Escape to undo; and its
// program-wide settings.
#pragma once

#include <cstdint>
#include <string>

namespace torva::console {

using EditHook = void (*)(std::uint8_t key);

// Settings shared by every edit. The three marked "one edit" are cleared when an edit ends;
// the two results are set by the edit that ends.
struct EditOptions {
    int edit_normal_fg = 0; // colours of the field before and after editing
    int edit_normal_bg = 0;
    int edit_active_fg = 0; // colours while editing
    int edit_active_bg = 0;
    bool edit_restrict_keys = false; // one edit: ordinary keys outside the three lists are ignored
    bool edit_exit_vertical = false; // Up and Down end the edit
    bool edit_exit_ext_list = false; // with edit_exit_vertical: edit_ext_exit_keys end it
    bool edit_keep_on_exit_key = false; // an exit key keeps the edited text instead of undoing
    bool edit_hook_enabled = false;     // one edit: edit_hook_keys go to edit_hook
    bool edit_exit_key_list = false;    // one edit: edit_exit_keys end the edit
    bool edit_ended_vertical = false;   // result: an extended key ended the edit
    bool edit_ended_by_key = false;     // result: an ordinary exit key ended it (never cleared)
    std::string edit_accept_keys;       // ordinary keys taken under edit_restrict_keys
    std::string edit_hook_keys;
    std::string edit_ext_exit_keys; // scan codes, as characters
    std::string edit_exit_keys;
    EditHook edit_hook = nullptr;
    std::uint8_t edit_last_ext_key = 0;  // result: scan code of the extended key that ended it
    std::uint8_t edit_last_exit_key = 0; // result: the ordinary key that ended it
};

extern EditOptions edit_options;

// Edits `text` in a field of `width` cells (1-255) that starts at the cursor. Cursor and
// colour are back as they were when it returns. A width outside 1-255 is refused: it returns
// at once and changes nothing, reads no key.
void edit_field(std::string &text, int width);
// The same with the field at the given window column and row.
void edit_field_at(int column, int row, std::string &text, int width);

} // namespace torva::console
