// The file commands of the window, as the command dispatch runs them: Copy
// and Cut into the window's clipboard.

#include <algorithm>

#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace fs = std::filesystem;

std::optional<std::string> NativeQuillmereApp::clipboard_copy_toast_message_for_paths(
    const std::vector<fs::path>& paths) const {
  if (paths.empty()) return std::nullopt;
  auto is_listed_folder = [&](const fs::path& path) {
    for (const FileEntry& entry : state.entries) {
      if (paths_equal(entry.path(), path)) return entry.is_dir;
    }
    return false;
  };
  if (paths.size() == 1) {
    const std::string name = path_file_name(paths.front()).value_or(paths.front().native());
    return native_format_text(
        is_listed_folder(paths.front()) ? "toast.clipboard.copied_folder" : "toast.clipboard.copied_file",
        {{"name", name}});
  }
  const auto folders = static_cast<std::size_t>(std::count_if(paths.begin(), paths.end(), is_listed_folder));
  const char* key = folders == paths.size() ? "toast.clipboard.copied_folders"
                    : folders == 0          ? "toast.clipboard.copied_files"
                                            : "toast.clipboard.copied_mixed";
  return native_format_text(key, {{"count", std::to_string(paths.size())}});
}

Result<FinderPasteboardPlan> NativeQuillmereApp::copy_selection_to_clipboard(DropEffect effect) {
  const bool cut = effect == DropEffect::Move;
  Result<std::vector<fs::path>> paths = selected_real_paths_for_file_payload(cut ? "cut" : "copy");
  if (!paths) return std::unexpected(paths.error());
  ClipboardPayload payload{.urls = ClipboardPayload::finder_paths(*paths), .effect = effect};
  Result<FinderPasteboardPlan> plan = FinderPasteboardPlan::from_payload(payload);
  if (!plan) return plan;
  state.clipboard = std::move(payload);
  status.status_message =
      format_item_count(paths->size(), cut ? "status.action.ready_to_move" : "status.action.ready_to_copy");
  if (!cut) {
    if (std::optional<std::string> toast = clipboard_copy_toast_message_for_paths(*paths)) {
      status.toast = std::pair(std::move(*toast), now());
    }
  }
  return plan;
}

}  // namespace quillmere::native
