#pragma once
// The identifiers of the navigation pane's pictures; its texture caches are
// keyed by icon and tone.

#include <cstdint>
#include <string_view>

namespace quillmere::native {

enum class NativeNavigationIcon : std::uint8_t {
  Home,
  Gallery,
  ThisPc,
  FullRoot,
  Network,
  Trash,
  Applications,
  Desktop,
  Documents,
  Downloads,
  UserFolder,
  Music,
  Pictures,
  Videos,
};

enum class NativeNavigationIconTone : std::uint8_t { Original, LightForeground };

enum class NativeNavigationFolderIconAssetId : std::uint8_t { Folder, FolderOpen, Pin };

enum class NativeNavigationDisclosureIconAssetId : std::uint8_t { Collapsed, Expanded };

// The variant's name ("ThisPc", "LightForeground", "FolderOpen", ...).
std::string_view native_debug_text(NativeNavigationIcon icon);
std::string_view native_debug_text(NativeNavigationIconTone tone);
std::string_view native_debug_text(NativeNavigationFolderIconAssetId asset);
std::string_view native_debug_text(NativeNavigationDisclosureIconAssetId asset);

}  // namespace quillmere::native
