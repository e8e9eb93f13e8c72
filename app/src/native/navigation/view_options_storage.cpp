#include "native/navigation/view_options_storage.h"

#include <array>

#include "native/folder_options/folder_options_values.h"
#include "text/unicode_text.h"

namespace quillmere::native {

namespace {

struct NamedFlag {
  std::string_view name;
  bool NativeViewOptions::*flag;
};

constexpr std::array<NamedFlag, 17> kFlags = {{
    {"show-hidden", &NativeViewOptions::show_hidden},
    {"show-extensions", &NativeViewOptions::show_extensions},
    {"show-git-checkout-excluded", &NativeViewOptions::show_git_checkout_excluded},
    {"full-path-title", &NativeViewOptions::full_path_title},
    {"show-status-bar", &NativeViewOptions::show_status_bar},
    {"item-check-boxes", &NativeViewOptions::item_check_boxes},
    {"always-icons", &NativeViewOptions::always_icons},
    {"thumbnail-icons", &NativeViewOptions::thumbnail_icons},
    {"compact-view", &NativeViewOptions::compact_view},
    {"show-hover-bars", &NativeViewOptions::show_hover_bars},
    {"show-drive-letters", &NativeViewOptions::show_drive_letters},
    {"hide-empty-drives", &NativeViewOptions::hide_empty_drives},
    {"hide-protected-os-files", &NativeViewOptions::hide_protected_os_files},
    {"preview-handlers", &NativeViewOptions::preview_handlers},
    {"show-libraries", &NativeViewOptions::show_libraries},
    {"pop-up-descriptions", &NativeViewOptions::pop_up_descriptions},
    {"folder-tip-size", &NativeViewOptions::folder_tip_size},
}};

}  // namespace

std::string native_folder_options_view_storage_value(const NativeViewOptions& options) {
  std::string text;
  for (const NamedFlag& named : kFlags) {
    if (!text.empty()) text.push_back(';');
    text += named.name;
    text += options.*named.flag ? "=true" : "=false";
  }
  return text;
}

bool native_apply_folder_options_view_storage_value(NativeViewOptions& options, std::string_view text) {
  bool changed = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    start = end + 1;
    std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view name = trim_unicode_whitespace(part.substr(0, equals));
    std::optional<bool> value = native_storage_flag(part.substr(equals + 1));
    if (!value) continue;
    for (const NamedFlag& named : kFlags) {
      if (named.name != name) continue;
      if (options.*named.flag != *value) changed = true;
      options.*named.flag = *value;
    }
  }
  return changed;
}

}  // namespace quillmere::native
