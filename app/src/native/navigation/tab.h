#pragma once
// The tabs of the window, the tab bar's state and the back and forward
// history the tabs share.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "native/navigation/location_kind.h"

namespace quillmere::native {

struct NativeQuillmereTab {
  std::string title;
  std::filesystem::path path;
  std::uint64_t id = 0;
  NativeLocationKind location_kind = NativeLocationKind::Folder;
  bool operator==(const NativeQuillmereTab&) const = default;
};

// The open tabs, left to right, and the closed ones that can be reopened.
struct NativeTabBarState {
  std::vector<NativeQuillmereTab> tabs;
  std::vector<NativeQuillmereTab> closed_tabs;
  std::uint64_t active_tab_id = 1;
  std::uint64_t next_tab_id = 2;

  // The active tab takes the location, the folder and the title they give.
  void sync_active_tab(NativeLocationKind kind, const std::filesystem::path& current_folder);
};

// Folder paths only; newest last.
struct NativeNavigationHistory {
  std::vector<std::filesystem::path> back;
  std::vector<std::filesystem::path> forward;
};

// The localised page name for Home, Gallery, This PC, Network and Trash;
// for a folder its last component ("/" for the root or a non-UTF-8 name),
// Hangul syllables precomposed.
std::string native_tab_title(NativeLocationKind kind, const std::filesystem::path& current_folder);

}  // namespace quillmere::native
