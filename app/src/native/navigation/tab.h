#pragma once
// The tabs of the window: each remembers a location (kind, folder, title);
// one is active. Ids grow for the window's lifetime and are never reused;
// closed tabs wait on a stack, newest last, to be reopened. The back and
// forward history belongs to the window and is shared by the tabs.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "native/navigation/location_kind.h"
#include "native/navigation/tab_contents_cache.h"

namespace quillmere::native {

struct NativeQuillmereTab {
  std::string title;
  // For a virtual location: the folder the window showed when the tab was
  // last brought up to date.
  std::filesystem::path path;
  std::uint64_t id = 0;
  NativeLocationKind location_kind = NativeLocationKind::Folder;
  bool operator==(const NativeQuillmereTab&) const = default;
};

struct NativeTabBarState {
  std::vector<NativeQuillmereTab> tabs;  // left to right; never empty once the window is built
  std::vector<NativeQuillmereTab> closed_tabs;
  std::uint64_t active_tab_id = 1;
  std::uint64_t next_tab_id = 2;
  std::optional<std::uint64_t> dragged_tab_id;
  NativeTabContentsCache left_tab_contents;  // for a quick way back

  std::optional<std::size_t> index_of(std::uint64_t id) const;
  const NativeQuillmereTab* find(std::uint64_t id) const;
  // The next id, and the counter past it.
  std::uint64_t take_next_tab_id() { return next_tab_id++; }
  // The active tab takes the location, the folder and the title they give.
  void sync_active_tab(NativeLocationKind kind, const std::filesystem::path& current_folder);
  // Moves the source tab to just before the target tab, in either direction;
  // false when either is missing or they are the same tab.
  bool move_tab_before(std::uint64_t source, std::uint64_t target);
};

// One tab of the tab bar, built every frame.
struct NativeTabBarItem {
  std::string title;
  std::uint64_t id = 0;
  bool active = false;
  bool closable = false;  // two or more tabs
  bool operator==(const NativeTabBarItem&) const = default;
};

std::vector<NativeTabBarItem> native_tab_bar_items(const NativeTabBarState& tab_bar);

// Folder paths only; newest last.
struct NativeNavigationHistory {
  std::vector<std::filesystem::path> back;
  std::vector<std::filesystem::path> forward;
};

// The localised page name for Home, Gallery, This PC, Network and Trash;
// for a folder its last component ("/" for the root or a non-UTF-8 name),
// Hangul syllables precomposed.
std::string native_tab_title(NativeLocationKind kind, const std::filesystem::path& current_folder);
// The window's title: the tab's title, or a folder's whole path (display
// text) while "Display the full path in the title bar" is on.
std::string native_window_title(NativeLocationKind kind, const std::filesystem::path& current_folder, bool full_path);
// A tab's hover text: its folder's whole path while that option is on, else
// what a tab does ("window.open_or_drag_tab").
std::string native_tab_hover_text(const NativeQuillmereTab& tab, bool full_path);

}  // namespace quillmere::native
