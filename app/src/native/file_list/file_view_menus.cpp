/*
 * Builds menu rows and accessibility labels as plain data, drawing nothing and keeping nothing
 * between calls. A layout row starts from a mode: the mode gives the label, its command gives the
 * shortcut text, and a comparison with the current mode gives the mark. The show rows copy their
 * check marks from the view options passed in, so a list is a snapshot that must be built again
 * after an option changes.
 */
#include "native/file_list/file_view_menus.h"

#include <array>

#include "native/formatting_files/display_names.h"
#include "native/formatting_files/file_type_labels.h"
#include "native/localization/localization.h"

namespace quillmere::native {

// Content leaves the switch by break and shares the final return, so a value outside the enum also
// ends up as SetContentView.
NativeQuillmereCommand native_file_view_mode_command(NativeFileViewMode mode) {
  switch (mode) {
    case NativeFileViewMode::Details: return NativeCommandKind::SetDetailsView;
    case NativeFileViewMode::List: return NativeCommandKind::SetListView;
    case NativeFileViewMode::SmallIcons: return NativeCommandKind::SetSmallIconsView;
    case NativeFileViewMode::MediumIcons: return NativeCommandKind::SetMediumIconsView;
    case NativeFileViewMode::LargeIcons: return NativeCommandKind::SetLargeIconsView;
    case NativeFileViewMode::ExtraLargeIcons: return NativeCommandKind::SetExtraLargeIconsView;
    case NativeFileViewMode::Tiles: return NativeCommandKind::SetTilesView;
    case NativeFileViewMode::Content: break;
  }
  return NativeCommandKind::SetContentView;
}

std::vector<NativeFileViewModeMenuItem> native_file_view_mode_menu_items(NativeFileViewMode current) {
  // The order on screen, which differs from the enum's value order: Details has value 0 but comes
  // sixth here. Each mode stands here once, so exactly one row is marked for a valid current mode.
  static constexpr std::array<NativeFileViewMode::Value, 8> menu_order{
      NativeFileViewMode::ExtraLargeIcons, NativeFileViewMode::LargeIcons, NativeFileViewMode::MediumIcons,
      NativeFileViewMode::SmallIcons,      NativeFileViewMode::List,       NativeFileViewMode::Details,
      NativeFileViewMode::Tiles,           NativeFileViewMode::Content,
  };
  std::vector<NativeFileViewModeMenuItem> items;
  items.reserve(menu_order.size());
  for (NativeFileViewMode mode : menu_order) {
    items.push_back({mode.menu_label(), native_menu_shortcut_label(native_file_view_mode_command(mode)), mode,
                     mode == current, true});
  }
  return items;
}

std::vector<NativeViewShowMenuItem> native_view_show_menu_items_for_git_context(const NativeViewOptions& options,
                                                                               bool in_git_context) {
  std::vector<NativeViewShowMenuItem> items{
      {native_text("view.file_name_extensions"), NativeViewShowOption::FileNameExtensions, options.show_extensions,
       true},
      {native_text("view.hidden_items"), NativeViewShowOption::HiddenItems, options.show_hidden, true},
  };
  // Appended last, so the first two rows keep their positions with or without a git context.
  if (in_git_context) {
    items.push_back({native_text("view.git_checkout_excluded_items"), NativeViewShowOption::GitCheckoutExcludedItems,
                     options.show_git_checkout_excluded, true});
  }
  return items;
}

std::string native_file_item_accessibility_label(const FileEntry& entry, const NativeViewOptions& options,
                                                 bool selected) {
  std::string label = native_display_name_for_entry(entry, options);
  // Added before the type label, so the state is read right after the name.
  if (selected) label += ", " + native_text("common.selected");
  label += ", " + native_file_type_label_for_entry(entry);
  return label;
}

std::string native_file_item_check_box_accessibility_label(const FileEntry& entry, const NativeViewOptions& options,
                                                           bool checked) {
  const std::string name = native_display_name_for_entry(entry, options);
  // The text names what a click will do, not the present state: a checked box offers to clear.
  return (checked ? "Clear selection for " : "Select ") + name;
}

}  // namespace quillmere::native
