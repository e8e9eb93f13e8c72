/*
 * Sorts a drop into discard, refusal or copy by tests in a fixed order, the first match deciding.
 * The empty list has to be handled first, since all_of would report it as already here.
 */
#include "native/layout/window_drop_rules.h"

#include <algorithm>

#include "paths/path_parts.h"

namespace quillmere::native {

NativeWindowDropDecision native_window_drop_decision(std::span<const std::filesystem::path> paths,
                                                     const std::filesystem::path& target,
                                                     const NativeWindowDropFacts& facts,
                                                     std::span<const std::filesystem::path> own_drag_out) {
  using D = NativeWindowDropDecision;
  if (paths.empty() || !facts.shows_folder || facts.dialog_open) return D::Discard;
  const bool all_here = std::all_of(paths.begin(), paths.end(), [&](const std::filesystem::path& path) {
    // A path without a parent, such as a root, never counts as already here.
    const std::optional<std::filesystem::path> parent = path_parent(path);
    return parent && paths_equal(*parent, target);
  });
  if (all_here) return D::Discard;
  // The four-iterator form also compares lengths, so a subset or a reordered list is not taken for
  // our own drag.
  if (std::equal(paths.begin(), paths.end(), own_drag_out.begin(), own_drag_out.end(),
                 [](const auto& a, const auto& b) { return paths_equal(a, b); })) {
    return D::Discard;
  }
  if (std::any_of(paths.begin(), paths.end(), [&](const auto& path) { return paths_equal(path, target); })) {
    return D::DropsTargetItself;
  }
  return D::Copy;
}

}  // namespace quillmere::native
