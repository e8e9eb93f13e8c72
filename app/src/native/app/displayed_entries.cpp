// The displayed entries of the window: the source of the current location
// (the folder's entries, the Trash's, or a page's list), passed through the
// location's rule and kept in the `displayed` cache; and the view option
// that shows or hides hidden items.

#include <algorithm>
#include <string>
#include <unordered_set>

#include "native/app/native_quillmere_app.h"
#include "native/app_state/selection_pruning.h"
#include "native/localization/localization.h"
#include "text/unicode_text.h"

namespace quillmere::native {

Result<NativeDisplayedEntriesSource> NativeQuillmereApp::displayed_entries_source() {
  NativeDisplayedEntriesSource source;
  source.location_kind = location_kind;
  source.query = search_box.search_query;
  switch (location_kind) {
    case NativeLocationKind::Folder: {
      // While a folder is searched, its results (or the walk's error).
      Result<const NativeFolderEntries*> searched = search_displayed_folder_entries();
      if (!searched) return std::unexpected(searched.error());
      source.entries = *searched != nullptr ? *searched : &state.entries;
      // The placeholders of the folder join its own entries, never a
      // search's and never those of a virtual folder (they are its entries).
      if (folder_options.folder_options_view.show_git_checkout_excluded &&
          trim_unicode_whitespace(search_box.search_query).empty() &&
          !current_folder_is_git_checkout_excluded_virtual()) {
        Result<const NativeGitCheckoutExcludedEntriesSnapshot*> snapshot =
            current_git_checkout_excluded_entries_snapshot();
        if (!snapshot) return std::unexpected(snapshot.error());
        if (*snapshot != nullptr) source.placeholders = &git_checkout_excluded.placeholders;
      }
      break;
    }
    case NativeLocationKind::Trash: {
      // The Trash shows its snapshot, once it has been built.
      Result<const NativeFolderEntries*> entries = trash_displayed_folder_entries();
      if (!entries) return std::unexpected(entries.error());
      source.entries = *entries;
      break;
    }
    case NativeLocationKind::Home:
    case NativeLocationKind::Gallery:
    case NativeLocationKind::ThisPc:
    case NativeLocationKind::Network: {
      Result<const NativeFolderEntries*> entries = location_page_entries();
      if (!entries) return std::unexpected(entries.error());
      source.entries = *entries;
      break;
    }
  }
  return source;
}

Result<std::vector<FileEntry>> NativeQuillmereApp::displayed_entries() {
  auto shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  return std::vector<FileEntry>(shown->entries.begin(), shown->entries.end());
}

Result<NativeDisplayedEntries::View> NativeQuillmereApp::displayed_entries_view() {
  Result<NativeDisplayedEntriesSource> source = displayed_entries_source();
  if (!source) return std::unexpected(source.error());
  return displayed.view(*source, file_view, folder_options.folder_options_view);
}

void NativeQuillmereApp::clear_hidden_selection_if_needed() {
  const NativeViewOptions& options = folder_options.folder_options_view;
  if (options.show_hidden && !options.hide_protected_os_files) return;
  // The current folder's entries, all of them: what the view options hide
  // is no longer selected, whatever else hides it.
  std::vector<std::filesystem::path> hidden;
  for (const FileEntry& entry : state.entries) {
    if (native_entry_hidden_by_view_options(entry, options)) hidden.push_back(entry.path());
  }
  if (hidden.empty()) return;
  native_retain_selection_where(state, [&hidden](const std::filesystem::path& path) {
    return std::find(hidden.begin(), hidden.end(), path) == hidden.end();
  });
}

Status NativeQuillmereApp::clear_content_filter_selection_if_needed() {
  Result<NativeDisplayedEntries::View> shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  // A set, so that pruning a large selection stays linear.
  std::unordered_set<std::string> shown_paths;
  shown_paths.reserve(shown->entries.size());
  for (const FileEntry& entry : shown->entries) shown_paths.insert(entry.path().native());
  const auto displayed = [&shown_paths](const std::filesystem::path& path) {
    return shown_paths.contains(path.native());
  };
  native_retain_selection_where(state, displayed);
  std::optional<std::filesystem::path>& focus = items_view.file_list_keyboard_focus;
  if (focus && !displayed(*focus)) focus = state.anchor_path;
  std::optional<std::filesystem::path>& target = items_view.file_list_scroll_target;
  if (target && !displayed(*target)) target = focus;
  return {};
}

Status NativeQuillmereApp::set_content_filter(NativeContentFilter filter) {
  file_view.content_filter = filter;
  if (Status pruned = clear_content_filter_selection_if_needed(); !pruned) return pruned;
  Result<NativeDisplayedEntries::View> shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  const std::string count = visible_item_count_label(shown->entries.size());
  status.show_status(filter == NativeContentFilter::All
                         ? native_format_text("status.filter_cleared", {{"count", count}})
                         : native_format_text("status.filtered_by", {{"filter", native_text(native_content_filter_label_key(filter))},
                                                                       {"count", count}}));
  show_current_status_toast();
  return {};
}

void NativeQuillmereApp::set_show_hidden_items(bool show) {
  folder_options.folder_options_view.show_hidden = show;
  clear_hidden_selection_if_needed();
  status.show_status(native_text(show ? "status.hidden_items_shown" : "status.hidden_items_hidden"));
  show_current_status_toast();
}

}  // namespace quillmere::native
