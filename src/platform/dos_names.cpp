/*
 * Works on the text of DOS names alone, without asking the host whether they exist. One search for
 * the last separator splits a path into folder part and last component, and the work names are
 * built from those two pieces. The character test behind new names also picks what goes into a
 * work name, which is stricter and takes ASCII only.
 */
#include "platform/dos_names.h"

namespace torva::platform {

char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        c = ascii_upper(c);
    return out;
}

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::size_t last_component_start(std::string_view dos_name) {
    // A name that ends in a separator gives its own length here, so its last component is empty
    // and its folder part is the whole name.
    const auto cut = dos_name.find_last_of("\\/:");
    return cut == std::string_view::npos ? 0 : cut + 1;
}

std::string_view last_component(std::string_view dos_name) {
    return dos_name.substr(last_component_start(dos_name));
}

std::string_view folder_part(std::string_view dos_name) {
    return dos_name.substr(0, last_component_start(dos_name));
}

bool is_dos_name_character(char c) {
    // Where char is signed, bytes above 127 are negative and would fail this comparison without
    // the cast.
    if (static_cast<unsigned char>(c) >= 128) return true;
    if (is_ascii_letter(c) || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool valid_new_name(std::string_view component) {
    if (component.empty()) return false;
    for (const char c : component)
        if (!is_dos_name_character(c) && c != '.' && c != ' ') return false;
    return true;
}

std::string work_name(std::string_view name) {
    constexpr std::size_t base_length = 8;
    std::string base;
    for (const char c : name.substr(0, name.find('.'))) {
        if (base.size() == base_length) break;
        if (static_cast<unsigned char>(c) < 128 && is_dos_name_character(c))
            base += ascii_upper(c);
    }
    if (base.empty()) base = work_extension;
    return base + "." + std::string(work_extension);
}

std::string work_path(std::string_view path) {
    return std::string(folder_part(path)) + work_name(last_component(path));
}

bool is_work_name(std::string_view name) {
    const std::string_view component = last_component(name);
    // The size test keeps the subtraction below from wrapping: "$$$" alone is no work name, ".$$$"
    // is.
    return component.size() > work_extension.size() &&
           component.substr(component.size() - work_extension.size() - 1) ==
               "." + std::string(work_extension);
}

std::string work_name_mask(std::string_view folder) {
    return std::string(folder) + "*." + std::string(work_extension);
}

} // namespace torva::platform
