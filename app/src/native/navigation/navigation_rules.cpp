/*
 * Decides where a window goes and how an item opens, mostly without keeping any state: callers
 * pass in the history stacks, paths and listings and act on the result. Only the volume candidate
 * filter asks the file system, and only the default application opener starts anything. Volume
 * roots run through a filter, then a sort, then removal of neighbouring repeats.
 */
#include "native/navigation/navigation_rules.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>

#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "paths/path_parts.h"
#include "paths/path_text.h"
#include "platform/default_application.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

Result<fs::path> native_take_history_step(std::vector<fs::path>& from, std::vector<fs::path>& to,
                                          const fs::path& current, std::string_view empty_message) {
  if (from.empty()) return fail(ErrorKind::InvalidInput, std::string(empty_message));
  // The path is moved out before pop_back destroys its element. With from [/a, /b] and current /c,
  // the result is /b, from becomes [/a] and /c ends up last in to.
  fs::path target = std::move(from.back());
  from.pop_back();
  to.push_back(current);
  return target;
}

Result<fs::path> native_up_target(const fs::path& current) {
  std::optional<fs::path> parent = path_parent(current);
  if (!parent || parent->empty()) return fail(ErrorKind::InvalidInput, std::string(native_no_parent_folder_message));
  return *parent;
}

bool native_is_application_bundle_path(const fs::path& path) {
  const std::optional<std::string> extension = path_extension(path);
  return extension && equals_ignoring_ascii_case(*extension, "app");
}

NativeOpenAction native_open_action(const fs::path& resolved, bool is_folder, bool folders_open_in_own_window) {
  // A bundle may itself be a folder, so its extension is tested before the folder setting;
  // otherwise Tools.app would be browsed instead of launched.
  if (!is_folder || native_is_application_bundle_path(resolved)) return NativeOpenAction::DefaultApplication;
  return folders_open_in_own_window ? NativeOpenAction::NewWindow : NativeOpenAction::InPlace;
}

std::vector<fs::path> native_volume_roots_from_candidates(std::vector<fs::path> candidates) {
  std::erase_if(candidates, [](const fs::path& candidate) {
    std::error_code error;
    // The error_code overload reports failure as false instead of throwing, so a candidate that
    // can't be examined is simply dropped.
    return !fs::is_directory(candidate, error);
  });
  return native_sorted_volume_roots(std::move(candidates));
}

std::vector<fs::path> native_sorted_volume_roots(std::vector<fs::path> candidates) {
  struct Keyed {
    std::string key;
    fs::path path;
  };
  std::vector<Keyed> roots;
  for (auto& candidate : candidates) {
    // The key is built once per candidate, before the path is moved into its record, so the sort
    // doesn't recompute it for each comparison.
    std::string key = unicode_lower(native_precompose_hangul_syllables_for_display(path_title(candidate)));
    roots.push_back({std::move(key), std::move(candidate)});
  }
  std::ranges::stable_sort(roots, [](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return native_paths_less_by_components(a.path, b.path);
  });
  std::vector<fs::path> result;
  for (auto& root : roots) {
    // Only the last kept root is compared. That is enough because the sort orders by key and then
    // by components, which brings equal paths together.
    if (!result.empty() && paths_equal(result.back(), root.path)) continue;
    result.push_back(std::move(root.path));
  }
  return result;
}

bool native_paths_less_by_components(const fs::path& a, const fs::path& b) {
  const std::vector<PathComponent> left = path_components(a);
  const std::vector<PathComponent> right = path_components(b);
  return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                      [](const PathComponent& x, const PathComponent& y) { return x.bytes < y.bytes; });
}

bool native_folder_change_affects_current_folder(const fs::path& changed, const fs::path& current) {
  if (paths_equal(changed, current)) return true;
  // For the current folder /a, a change of /a/b counts through its parent, while /a/b/c has the
  // parent /a/b and doesn't.
  const std::optional<fs::path> parent = path_parent(changed);
  return parent && paths_equal(*parent, current);
}

IoError native_notify_error_to_io(int watch_errno) {
  return IoError::make(ErrorKind::Other, std::error_code(watch_errno, std::generic_category()).message());
}

bool native_quick_listing_changed(const fs::path& folder, const fs::path& current_folder,
                                  std::span<const FileEntry> shown, std::span<const FileEntry> quick) {
  // The count test must come before the loop, which indexes quick with positions taken from shown.
  // The same entries in another order also count as a change.
  if (!paths_equal(folder, current_folder) || shown.size() != quick.size()) return true;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (!shown[i].same_path_as(quick[i])) return true;
  }
  return false;
}

Status native_open_with_default_application(const std::filesystem::path& path) {
  auto opened = platform::open_in_default_application(path);
  if (opened) return {};
  // A launcher that never started is reported by its errno; one that started and then failed gets
  // the message with the path.
  if (!opened.error().started()) return fail_errno(opened.error().start_errno);
  return fail(ErrorKind::Other, "failed to open " + native_path_display_text(path));
}

}  // namespace quillmere::native
