#pragma once
// The rules behind moving a window between folders, as plain functions the
// application object calls: the back and forward steps, Up, what opening the
// focused item means, the lists of volume roots, and which folder changes
// concern the shown folder.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"

namespace quillmere::native {

inline constexpr std::string_view native_no_back_history_message = "no back navigation history";
inline constexpr std::string_view native_no_forward_history_message = "no forward navigation history";
inline constexpr std::string_view native_no_parent_folder_message = "no parent folder";
inline constexpr std::string_view native_no_selected_file_message = "no selected file for open command";
inline constexpr std::string_view native_not_a_folder_message = "navigation target is not a folder";

// One Back (or Forward) step: pops the newest path of `from` and pushes
// `current` on `to`, both before the caller reads the folder, so they stay
// moved when that read fails. An empty `from` fails with InvalidInput and
// `empty_message`, changing nothing.
Result<std::filesystem::path> native_take_history_step(std::vector<std::filesystem::path>& from,
                                                      std::vector<std::filesystem::path>& to,
                                                      const std::filesystem::path& current,
                                                      std::string_view empty_message);

// The folder Up goes to; "/" (or a path without parent) fails with
// InvalidInput "no parent folder".
Result<std::filesystem::path> native_up_target(const std::filesystem::path& current);

// An application bundle: the extension is "app" in any ASCII case.
bool native_is_application_bundle_path(const std::filesystem::path& path);

enum class NativeOpenAction : std::uint8_t {
  DefaultApplication,  // a file, an archive or an application bundle
  NewWindow,           // a folder, with folders opening in their own window
  InPlace,             // a folder, opened in this window
};

// What opening the resolved item means.
NativeOpenAction native_open_action(const std::filesystem::path& resolved, bool is_folder,
                                    bool folders_open_in_own_window);

// What the Open command opened, and the folder to open in a new window when
// folders open in their own window.
struct NativeOpenedPath {
  std::filesystem::path path;
  std::optional<std::filesystem::path> new_window_folder;
};

// Opens the path in its default application ("failed to open PATH" when the
// launcher runs but fails).
Status native_open_with_default_application(const std::filesystem::path& path);

// The volume roots a page lists: the candidates that are folders (links
// followed), sorted by their lower-cased display name and then by path, with
// repeats removed.
std::vector<std::filesystem::path> native_volume_roots_from_candidates(std::vector<std::filesystem::path> candidates);
// The same order and the same repeats removed, with no look at the disk.
std::vector<std::filesystem::path> native_sorted_volume_roots(std::vector<std::filesystem::path> candidates);

// Paths in order component by component, each component's bytes compared as
// bytes: "/m/a/disk" comes before "/m/a-b/disk", which a comparison of the
// whole texts would turn round ("-" sorts before "/").
bool native_paths_less_by_components(const std::filesystem::path& a, const std::filesystem::path& b);

// A change of the folder itself or of an item directly inside it; a change
// deeper down does not count.
bool native_folder_change_affects_current_folder(const std::filesystem::path& changed,
                                                 const std::filesystem::path& current);

// The error of a watch that could not be started (kind Other).
IoError native_notify_error_to_io(int watch_errno);

// Whether a quick listing of `folder` differs from what is shown: another
// folder, another count, or another path at any position.
bool native_quick_listing_changed(const std::filesystem::path& folder, const std::filesystem::path& current_folder,
                                  std::span<const FileEntry> shown, std::span<const FileEntry> quick);

}  // namespace quillmere::native
