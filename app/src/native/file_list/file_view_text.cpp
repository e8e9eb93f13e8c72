/*
 * Looks up visible texts by key in a fixed English table and fills in their named placeholders.
 * Formatting fetches the text through the plain lookup first, then replaces one argument after
 * another in a private copy, so the table itself never changes. A key without an entry comes back
 * unchanged from both functions unless an argument's placeholder occurs in it.
 */
#include "native/file_list/file_view_text.h"

#include <array>

namespace quillmere::native {
namespace {

struct EnglishText {
  std::string_view key;
  std::string_view text;
};

// English texts of the keys these rules use, until the language tables serve them.
constexpr std::array<EnglishText, 40> english_texts{{
    {"view.details", "Details"},
    {"view.list", "List"},
    {"view.small_icons", "Small icons"},
    {"view.medium_icons", "Medium icons"},
    {"view.large_icons", "Large icons"},
    {"view.extra_large_icons", "Extra large icons"},
    {"view.tiles", "Tiles"},
    {"view.content", "Content"},
    {"view.status_details", "Details view"},
    {"view.status_large_icons", "Large icons view"},
    {"view.file_name_extensions", "File name extensions"},
    {"view.hidden_items", "Hidden items"},
    {"view.git_checkout_excluded_items", "Git checkout excluded items"},
    {"common.selected", "selected"},
    {"common.folder", "Folder"},
    {"common.file", "File"},
    {"common.package", "Package"},
    {"common.alias", "Alias"},
    {"common.shortcut", "Shortcut"},
    {"common.symbolic_link", "Symbolic Link"},
    {"file_type.image", "Image"},
    {"file_type.document", "Document"},
    {"file_type.source_code", "Source Code"},
    {"file_type.archive", "Archive"},
    {"group.size.folders", "Folders"},
    {"group.size.small", "Small"},
    {"group.size.medium", "Medium"},
    {"group.size.large", "Large"},
    {"group.size.huge", "Huge"},
    {"status.items_view_empty", "0 items in Items view."},
    {"status.focused", "{name} focused."},
    {"status.selected_name", "{name} selected."},
    {"status.action.selected", "selected"},
    {"status.item_action", "{count} {noun} {action}."},
    {"status.item_one", "item"},
    {"status.item_many", "items"},
    {"status.typeahead_selected", "{name} selected by typed text."},
    {"status.no_item_typeahead", "No item in Items view starts with \"{query}\"."},
    {"status.empty_folder", "This folder is empty."},
    {"status.no_search_results", "No items match your search."},
}};

}  // namespace

// Scans from the top, so the first entry wins if a key is listed twice. An unknown key is returned
// as the text, which leaves something to show instead of an empty string.
std::string file_view_text(std::string_view key) {
  for (const auto& entry : english_texts) {
    if (entry.key == key) return std::string(entry.text);
  }
  return std::string(key);
}

// With count "3", noun "items" and action "selected", "status.item_action" becomes "3 items
// selected." A placeholder without an argument stays in the text as written, and an argument
// without a placeholder has no effect.
std::string file_view_format_text(std::string_view key, std::initializer_list<FileViewTextArgument> arguments) {
  std::string text = file_view_text(key);
  for (const auto& [name, value] : arguments) {
    // Callers pass the bare name; the braces are added here.
    const std::string placeholder = "{" + std::string(name) + "}";
    std::string filled;
    std::size_t from = 0;
    // The search runs over the old text while the result grows in another string, so a value that
    // contains its own placeholder is not expanded again and cannot loop forever.
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
      filled.append(text, from, at - from).append(value);
      from = at + placeholder.size();
    }
    // Copies what follows the last match; without a match, from is still 0 and the whole text is
    // kept.
    filled.append(text, from);
    text = std::move(filled);
  }
  return text;
}

}  // namespace quillmere::native
