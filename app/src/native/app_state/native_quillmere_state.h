#pragma once
// The folder state of one window: the shown folder and its entries, the
// ordered selection with its focus and anchor, the expanded folder-tree
// paths, the window's own clipboard (its URLs are the cut set when the effect
// is Move) and the file-operation queue. Main thread only.
//
// Paths are compared component by component; a folder lies inside itself.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "clipboard/payload.h"
#include "io_error.h"
#include "model/file_entry.h"
#include "native/app_state/selection_mode.h"
#include "native/file_list/listing/folder_entries.h"
#include "operations/file_operation.h"
#include "operations/file_operation_queue.h"

namespace quillmere::native {

// What cancel_or_clear_interaction did.
struct NativeCancelInteractionOutcome {
  enum class Kind : std::uint8_t { PendingOperationCancelled = 0, CutCancelled = 1, SelectionCleared = 2 };
  Kind kind = Kind::SelectionCleared;
  std::size_t cancelled_count = 0;  // 1 for a cancelled operation
  bool operator==(const NativeCancelInteractionOutcome&) const = default;
};

class NativeQuillmereState {
 public:
  std::filesystem::path tree_root;
  std::filesystem::path gallery_root;
  std::filesystem::path home_path;
  std::filesystem::path current_path;
  // Changed only through its assign and change, which count the changes.
  NativeFolderEntries entries;
  std::optional<std::filesystem::path> focus_path;
  std::vector<std::filesystem::path> selected_paths;
  std::optional<std::filesystem::path> anchor_path;
  std::vector<std::filesystem::path> expanded_tree_paths;
  std::optional<ClipboardPayload> clipboard;
  FileOperationQueue operation_queue;

  // -- Construction
  // Full listing of `path`, then from_entries; the listing's error unchanged.
  static Result<NativeQuillmereState> load(const std::filesystem::path& path);
  // No file-system access. Gallery root and home are $HOME (set, not empty),
  // else `path`.
  static NativeQuillmereState from_entries(const std::filesystem::path& path, std::vector<FileEntry> entries);

  // -- Navigation
  void replace_current_directory_entries(const std::filesystem::path& path, std::vector<FileEntry> entries);
  Status navigate_to(const std::filesystem::path& path);
  // Quick listing; the caller starts the full listing in the background.
  Status navigate_to_fast(const std::filesystem::path& path);
  void navigate_to_entries(const std::filesystem::path& path, std::vector<FileEntry> entries);
  void replace_current_directory_entries_preserving_selection(const std::filesystem::path& path,
                                                              std::vector<FileEntry> entries);
  // Lists the current folder again; true when the entries changed.
  Result<bool> refresh_current_entries_preserving_selection();

  // -- Selection
  void select_path_with_mode(const std::filesystem::path& path, NativeSelectionMode mode);
  void select_paths(std::vector<std::filesystem::path> paths);
  // The entries' paths from the anchor to the target in listing order; none
  // when either is not listed.
  std::optional<std::vector<std::filesystem::path>> range_paths_between(const std::filesystem::path& anchor,
                                                                        const std::filesystem::path& target) const;
  void clear_selection();
  void retain_selection_to_current_entries();

  // -- Folder-tree expansion
  void expand_tree_path(const std::filesystem::path& path);
  void toggle_tree_path(const std::filesystem::path& path);
  void collapse_tree_path(const std::filesystem::path& path);
  Status set_tree_root_path(const std::filesystem::path& path);
  // Expands the tree root and every folder between it and `path`, outermost
  // first; `path` itself only when `include_path` is set.
  void expand_tree_path_chain(const std::filesystem::path& path, bool include_path);

  // -- Cancel
  // The newest pending operation, else the cut, else the selection: the
  // first there is. InvalidInput "no pending file operation to cancel" when
  // the open operations all run, "no pending file operation, cut state, or
  // selection to cancel" when there is nothing at all.
  Result<NativeCancelInteractionOutcome> cancel_or_clear_interaction();

  // -- Cut set
  bool is_cut_path(const std::filesystem::path& path) const;
  // A completed Move or MoveReplacing takes its source (and, for a folder,
  // everything inside it) out of the cut set.
  void consume_completed_cut_source(const FileOperation& operation);
};

}  // namespace quillmere::native
