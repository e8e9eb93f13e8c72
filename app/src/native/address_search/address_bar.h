#pragma once
// The address bar's state: the text it shows (the current folder's display
// text, or the name of a virtual page).

#include <filesystem>
#include <string>

#include "native/navigation/location_kind.h"

namespace quillmere::native {

struct NativeAddressBarState {
  std::string address_bar_text;

  // The folder's display text.
  void show_path(const std::filesystem::path& folder);
  // The page's name, or the folder's as its tab shows it.
  void show_location(NativeLocationKind kind, const std::filesystem::path& folder);
};

}  // namespace quillmere::native
