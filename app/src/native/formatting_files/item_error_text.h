#pragma once
// Errors as the person who asked reads them: a sentence in the interface
// language that names the item and says what went wrong ("You don't have
// permission to open “Private”."), with the system's own words after it in
// parentheses where the sentence does not already say them ("“disk.img”
// couldn't be copied. (Input/output error)").
//
//   if (!listed) return std::unexpected(native_item_error(NativeItemAction::Open, folder, listed.error()));

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "io_error.h"

namespace quillmere::native {

// What was being done to the item.
enum class NativeItemAction : std::uint8_t {
  Open,
  Copy,
  Move,
  Delete,
  Rename,
  Create,    // the item is the new item
  DropInto,  // the item is the folder dropped onto
};

// The sentence for the action on the item and the cause.
std::string native_item_error_sentence(NativeItemAction action, const std::filesystem::path& item,
                                       const IoError& cause);

// The cause in those words, for a cause of the system (an error number, a
// missing item, a refused access); the kind and the error number stay. Any
// other cause (the program's own fixed messages) and a cause already worded
// are handed back as they are.
IoError native_item_error(NativeItemAction action, const std::filesystem::path& item, const IoError& cause);

// A sentence with the system's text after it: "{sentence} ({details})".
std::string native_sentence_with_details(const std::string& sentence, std::string_view details);

// A shortcut that cannot be followed: "“report.lnk” points to “D:\x”, which
// no longer exists." when its target is gone (`target` is the target as the
// shortcut writes it, empty when unknown), else that the shortcut cannot be
// read, with the reader's words.
IoError native_shortcut_error(const std::filesystem::path& shortcut, const std::string& target,
                              const IoError& cause);

// A volume's or a server's top folder asked to be cut, trashed, deleted or
// renamed: InvalidInput "“dav:host=nas” is a connected volume or server, not
// an item. Eject or disconnect it instead.".
IoError native_connection_error(const std::filesystem::path& connection);

// The default application failed on the item: "No app could open “x.pdf”.".
IoError native_no_application_error(const std::filesystem::path& item, const IoError& cause);

}  // namespace quillmere::native
