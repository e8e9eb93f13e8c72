/*
 * Converts the view flags to and from their stored text. One table ties each stored name to a
 * member of the options, and both directions walk it, so a flag added there is written and read
 * alike. Reading changes only the flags named in the text and leaves the others as they were.
 */
#include "native/navigation/view_options_storage.h"

#include <array>

#include "native/folder_options/folder_options_values.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

struct NamedFlag {
  std::string_view name;
  bool NativeViewOptions::*flag;
};

// The order here is the order of the stored text. The size must match the rows: a spare element
// would hold an empty name and a null member pointer, which the writer would then dereference.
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

// Pieces apply from left to right, so the last of several with the same name wins. The result
// records that some step altered a flag, not that the end state differs: with show_hidden false,
// "show-hidden=true;show-hidden=false" leaves it false yet returns true.
bool native_apply_folder_options_view_storage_value(NativeViewOptions& options, std::string_view text) {
  bool changed = false;
  while (true) {
    const std::size_t end = text.find(';');
    const std::string_view piece = text.substr(0, end);
    // The name must open the piece exactly: no blank before it, no other case.
    for (const NamedFlag& named : kFlags) {
      // The length test comes first so that the index of "=" stays inside the piece. Requiring "="
      // right after the name keeps a longer name from matching a shorter one.
      if (piece.size() <= named.name.size() || !piece.starts_with(named.name) || piece[named.name.size()] != '=') {
        continue;
      }
      // Blanks around the value are dropped, so "show-hidden= TRUE " sets the flag, while
      // "show-hidden=" clears it.
      const bool value = equals_ignoring_ascii_case(trim_unicode_whitespace(piece.substr(named.name.size() + 1)), "true");
      if (options.*named.flag != value) changed = true;
      options.*named.flag = value;
      break;
    }
    if (end == std::string_view::npos) break;
    // After a trailing ";" the text is empty; the next round finds no name in it and ends the
    // loop.
    text.remove_prefix(end + 1);
  }
  return changed;
}

bool NativeViewOptions::apply_folder_options_storage_value(std::string_view text) {
  if (trim_unicode_whitespace(text).empty()) return false;
  // The callee's answer is dropped on purpose of the contract: true here means the text was not
  // blank, even if no flag changed.
  native_apply_folder_options_view_storage_value(*this, text);
  return true;
}

}  // namespace quillmere::native
