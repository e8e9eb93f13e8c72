#pragma once
// Make Alias: a shortcut is three items with one name in the item's own
// folder: a symbolic link to the item, a Windows shell link beside it
// ("<name>.lnk") and an alias companion ("<name>.alias"). They are written
// in that order after the link bytes are built, and a failure removes what
// this call made; nothing is ever overwritten.
//
//   auto shortcut = native_next_shortcut_path(item);            // "x.txt - Alias", "x.txt - Alias (2)", ...
//   if (shortcut) status = create_native_shortcut(item, *shortcut);
//   undo steps: native_shortcut_created_paths(*shortcut)

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "native/localization/language.h"

namespace quillmere::native {

// The first free name in the item's folder: the text of "shortcut.base_name"
// for the item's file name, then that name with " (2)" up to " (9999)".
Result<std::filesystem::path> native_next_shortcut_path(const std::filesystem::path& item);
Result<std::filesystem::path> native_next_shortcut_path_for_language(const std::filesystem::path& item,
                                                                     NativeLanguage language);

Status create_native_shortcut(const std::filesystem::path& item, const std::filesystem::path& shortcut);

// Of the shortcut path and its two companions, those that exist (a dangling
// link counts), in that order.
std::vector<std::filesystem::path> native_shortcut_created_paths(const std::filesystem::path& shortcut);

// None of the three names is taken.
bool native_shortcut_destination_available(const std::filesystem::path& shortcut);

Result<std::filesystem::path> native_windows_lnk_shortcut_companion_path(const std::filesystem::path& shortcut);
Result<std::filesystem::path> native_finder_alias_shortcut_companion_path(const std::filesystem::path& shortcut);

// Appends a StringData string: a u16 count and the UTF-16LE units of the
// UTF-8 text. 65536 units or more append nothing and fail.
Status native_push_lnk_utf16_string(std::string& buffer, std::string_view text);

// The shell link written for an item: LinkFlags 0x98, RELATIVE_PATH ".\<name>",
// WORKING_DIR the item's folder, FileAttributes and FileSize from the item's
// metadata, a TerminalBlock.
Result<std::string> native_shell_link_bytes_for_item(std::string_view file_name, std::string_view parent_folder,
                                                     bool is_folder, std::uint64_t size);

}  // namespace quillmere::native
