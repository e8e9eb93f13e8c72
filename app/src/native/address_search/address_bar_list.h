#pragma once
// The address bar's drop-down list: the current folder, the folders of the
// back and forward history, the standard favorites and the Quick access
// pins, each folder once and only while it is an existing folder. The list
// is built when it opens and on each key, never every frame: reading the
// metadata of a dead mount in the history must not hold up frames.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::native {

enum class NativeAddressBarListSection : std::uint8_t { Current = 0, History = 1, Favorites = 2, QuickAccess = 3 };

// "Current", "History", "Favorites", "Quick access" in the interface language.
std::string native_address_bar_list_section_label(NativeAddressBarListSection section);

struct NativeAddressBarListItem {
  std::string label;  // the folder's name ("/" for the root), Hangul syllables precomposed
  std::filesystem::path path;
  NativeAddressBarListSection section = NativeAddressBarListSection::Current;
  bool operator==(const NativeAddressBarListItem&) const = default;
};

// Appends the candidate unless an equal path (component by component) is
// listed already or it is not an existing folder (links followed).
void native_push_address_bar_list_item(std::vector<NativeAddressBarListItem>& items,
                                       NativeAddressBarListSection section, const std::filesystem::path& path);

// What the list is built from.
struct NativeAddressBarListSources {
  std::filesystem::path current_folder;
  std::vector<std::filesystem::path> back;     // oldest first, as the history keeps them
  std::vector<std::filesystem::path> forward;  // farthest first
  std::vector<std::filesystem::path> favorites;
  std::vector<std::filesystem::path> quick_access_pins;
};

// Current, then the back history newest first, the forward history nearest
// first, the favorites and the pins in their order.
std::vector<NativeAddressBarListItem> native_address_bar_list_items(const NativeAddressBarListSources& sources);

// The selection after an arrow key on a list of `count` rows, wrapping at
// both ends; a selection past the end counts as the last row. Nothing on an
// empty list.
std::optional<std::size_t> native_moved_address_bar_list_selection(std::size_t selection, std::size_t count, bool down);

// "Documents, Favorites".
std::string native_address_bar_list_row_accessibility_label(const NativeAddressBarListItem& item);

}  // namespace quillmere::native
