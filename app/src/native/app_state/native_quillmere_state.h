#pragma once
// The folder state of one window: the shown folder and its entries, the
// ordered selection with its focus and anchor, the expanded folder-tree
// paths, the window's own clipboard (its URLs are the cut set when the effect
// is Move) and the file-operation queue. Main thread only.
//
// Paths are compared component by component; a folder lies inside itself.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "archives/archive_format.h"
#include "clipboard/payload.h"
#include "io_error.h"
#include "model/file_entry.h"
#include "native/app_state/selection_mode.h"
#include "native/file_list/listing/folder_entries.h"
#include "operations/execution/progress.h"
#include "operations/file_operation.h"
#include "operations/file_operation_queue.h"

namespace quillmere::native {

struct NativeFolderMergeDelta;

// What cancel_or_clear_interaction did.
struct NativeCancelInteractionOutcome {
  enum class Kind : std::uint8_t { PendingOperationCancelled = 0, CutCancelled = 1, SelectionCleared = 2 };
  Kind kind = Kind::SelectionCleared;
  std::size_t cancelled_count = 0;  // 1 for a cancelled operation
  bool operator==(const NativeCancelInteractionOutcome&) const = default;
};

// A rename checked against the folder: the item, its new path, and whether
// the name stays the same (then nothing is to be done).
struct NativeRenameRequest {
  std::filesystem::path source;
  std::filesystem::path destination;
  bool unchanged = false;
};

// A compress or an extract checked and named, ready to run on a worker:
// `destination` is the archive to write or the folder to extract into.
struct NativeArchiveJobPlan {
  std::filesystem::path source;  // the first selected item, or the archive
  std::filesystem::path destination;
  std::function<Result<std::uint64_t>(const CancelFlag&, const ProgressCallback&)> execute;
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
  // Edited in place by the selection operations below; any other writer
  // calls note_selection_changed, so that what is worked out from a large
  // selection is kept only while it stays as it is.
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
  // The same with a listing's entries, which keep their listing order.
  static NativeQuillmereState from_listing(const std::filesystem::path& path, NativeListedEntries listed);

  // -- Navigation
  // The *_entries forms take entries in no known order, the *_listing forms
  // a listing's, which keep their listing order (and view order).
  void replace_current_directory_entries(const std::filesystem::path& path, std::vector<FileEntry> entries);
  void replace_current_directory_listing(const std::filesystem::path& path, NativeListedEntries listed);
  Status navigate_to(const std::filesystem::path& path);
  // Quick listing, of a large folder only its first part
  // (native_quick_listing_first_part entries); the caller starts the full
  // listing in the background, after the rest of the quick one when only a
  // part is shown. True when the folder was read whole.
  Result<bool> navigate_to_fast(const std::filesystem::path& path);
  void navigate_to_entries(const std::filesystem::path& path, std::vector<FileEntry> entries);
  void replace_current_directory_entries_preserving_selection(const std::filesystem::path& path,
                                                              std::vector<FileEntry> entries);
  void replace_current_directory_listing_preserving_selection(const std::filesystem::path& path,
                                                              NativeListedEntries listed);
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
  // A number no earlier state of any selection had: taken after each change.
  std::uint64_t selection_revision() const { return selection_revision_; }
  void note_selection_changed();
  void retain_selection_to_current_entries();
  // Marks that every selected path is a listed entry's own (a Select all of
  // the folder's entries), so that a merge after it needs no walk.
  void note_selection_listed();
  // After a merge of the watch's changes (`delta`; the entries had
  // `generation_before`): where the whole selection was listed before it,
  // only the items it removed can leave the selection, so those alone are
  // taken out, and the selected paths they took are answered. Otherwise the
  // selection is kept as retain_selection_to_current_entries keeps it, and
  // nothing is answered.
  std::optional<std::vector<std::filesystem::path>> retain_selection_after_merge(const NativeFolderMergeDelta& delta,
                                                                                 std::uint64_t generation_before);

  // -- Folder-tree expansion
  void expand_tree_path(const std::filesystem::path& path);
  void toggle_tree_path(const std::filesystem::path& path);
  void collapse_tree_path(const std::filesystem::path& path);
  Status set_tree_root_path(const std::filesystem::path& path);
  // Expands the tree root and every folder between it and `path`, outermost
  // first; `path` itself only when `include_path` is set.
  void expand_tree_path_chain(const std::filesystem::path& path, bool include_path);

 private:
  // Makes `path` the current folder (its tree root and expanded chain).
  void enter_folder(const std::filesystem::path& path);

 public:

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

  // -- The operation queue (queued_file_operations.cpp). Each queueing call
  // checks and plans the whole batch first: a failure leaves the queue, the
  // selection and the clipboard as they were.
  // Appends the batch as Pending entries (dropping the finished history
  // when nothing is open); its length.
  std::size_t enqueue_file_operations(std::vector<FileOperation> operations);
  // The home trash `trash_folder` is created (mode 0700) where missing.
  Result<std::size_t> queue_paths_to_trash(const std::vector<std::filesystem::path>& paths,
                                           const std::filesystem::path& trash_folder);
  Result<std::size_t> queue_paths_for_permanent_delete(const std::vector<std::filesystem::path>& paths);
  // `action_word` is "paste" or "drop", for "{} destination is not a folder".
  // A name conflict is the planner's AlreadyExists "destination already exists".
  Result<std::size_t> queue_payload_into_folder(const ClipboardPayload& payload, const std::filesystem::path& folder,
                                                std::string_view action_word);
  Result<std::size_t> queue_drop_payload_into_folder(const DragDropPayload& payload,
                                                     const std::filesystem::path& folder);
  Result<std::size_t> queue_clipboard_paste_into_current_path();
  Result<std::size_t> queue_clipboard_paste_into_destination_dir(const std::filesystem::path& folder);
  // Destinations of the Pending and Running entries: the names new plans avoid.
  std::vector<std::filesystem::path> queued_operation_destinations() const;
  std::size_t open_operation_count() const;
  // The first Pending entry becomes Running.
  std::optional<std::pair<std::uint64_t, FileOperation>> start_next_pending_operation();
  Status complete_running_operation(std::uint64_t id);
  void retain_selection_after_queued_delete(const std::vector<std::filesystem::path>& paths);

  // -- New items and rename (new_items.cpp). Each changes the disk once,
  // lists the folder again and selects what it made; none ever replaces an
  // existing item.
  Result<std::filesystem::path> create_new_folder();
  Result<std::filesystem::path> create_new_text_document();
  // The checks of a rename of the one selected item, before anything moves.
  Result<NativeRenameRequest> plan_rename_selected_to(std::string_view text);
  // The whole rename at once (the move runs on this thread); the path the
  // item has afterwards.
  Result<std::filesystem::path> rename_selected_to(std::string_view text);
  // Lists the folder again and selects `path` alone.
  Status relist_and_select(const std::filesystem::path& path);
  // The number of shortcuts made; they become the selection.
  Result<std::size_t> create_shortcuts_for_selection();

  // -- Compress and extract (archive_jobs.cpp): checked and named here, run
  // by the caller on a worker, then finished with relist_and_select.
  Result<NativeArchiveJobPlan> plan_compress_selected(ArchiveFormat format) const;
  Result<NativeArchiveJobPlan> plan_extract_selected_archive() const;

 private:
  std::uint64_t selection_revision_ = 0;
  // The selection's revision and the entries' generation when every
  // selected path was last known to be listed.
  struct ListedSelection {
    std::uint64_t selection_revision = 0;
    std::uint64_t entries_generation = 0;
    bool operator==(const ListedSelection&) const = default;
  };
  std::optional<ListedSelection> listed_selection_;
};

// Whether the extract command has an extractor for the name (uu, 7z, rar,
// tar, xar, zip, cpio, nupkg in any ASCII case, or a gzip-compressed TAR);
// the file itself is not read.
bool native_is_extractable_archive_path(const std::filesystem::path& path);
// A ".tgz" extension, or a name ending in ".tar.gz", in any ASCII case.
bool native_is_targzip_archive_path(const std::filesystem::path& path);

}  // namespace quillmere::native
