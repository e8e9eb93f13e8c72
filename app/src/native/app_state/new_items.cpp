// New folders, new text documents, renames and shortcuts: made at once on
// this thread, never over an existing item (mkdir, O_CREAT|O_EXCL, an
// exclusive rename), then the folder is listed again and what was made is
// selected.

#include "native/app_state/native_quillmere_state.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_error_text.h"
#include "native/formatting_files/new_item_names.h"
#include "native/localization/localization.h"
#include "native/shortcuts_drag/shortcut_creation.h"
#include "operations/execution/execute_operation.h"
#include "operations/mount_roots.h"
#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "platform/file_system.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// The entries are swapped only once the listing has succeeded, so a failed one leaves the old
// entries in place. The selection is not touched: callers set it afterwards, against the new
// entries.
Status relist(NativeQuillmereState& state) {
  Result<std::vector<FileEntry>> listed = native_list_directory_entries(state.current_path);
  if (!listed) return std::unexpected(listed.error());
  state.entries.assign_listing(NativeListedEntries{std::move(*listed), nullptr});
  return {};
}

// A new item that could not be made, by its name.
std::unexpected<IoError> creation_error(const fs::path& item, int error_number) {
  return std::unexpected(native_item_error(NativeItemAction::Create, item, IoError::from_errno(error_number)));
}

}  // namespace

// Lists before it selects, so a listing error returns with both the entries and the selection as
// they were.
Status NativeQuillmereState::relist_and_select(const fs::path& path) {
  if (Status listed = relist(*this); !listed) return listed;
  select_path_with_mode(path, NativeSelectionMode::Replace);
  return {};
}

// The name is picked first and the folder made second. Should something else take the name in
// between, mkdir fails and the error names the item; nothing is replaced.
Result<fs::path> NativeQuillmereState::create_new_folder() {
  Result<fs::path> path = native_next_new_folder_path(current_path);
  if (!path) return path;
  if (auto made = platform::make_directory(*path, 0777); !made) return creation_error(*path, made.error());
  // From here on the folder exists: a listing error is returned although the item was made, and
  // the item stays on disk.
  if (Status listed = relist_and_select(*path); !listed) return std::unexpected(listed.error());
  return path;
}

Result<fs::path> NativeQuillmereState::create_new_text_document() {
  Result<fs::path> path = native_next_new_text_document_path(current_path);
  if (!path) return path;
  // Exclusive creation fails on a name that is already taken instead of opening or truncating that
  // file. The process umask narrows the 0666.
  auto made = platform::create_exclusive(*path, 0666);
  if (!made) return creation_error(*path, made.error());
  // Closed explicitly, before the listing, so that an error from the close reaches the caller.
  if (auto closed = made->close(); !closed) return creation_error(*path, closed.error());
  if (Status listed = relist_and_select(*path); !listed) return std::unexpected(listed.error());
  return path;
}

Result<NativeRenameRequest> NativeQuillmereState::plan_rename_selected_to(std::string_view text) {
  if (selected_paths.size() != 1) return fail(ErrorKind::InvalidInput, "rename requires exactly one selected file");
  const fs::path source = selected_paths.front();
  if (Status refused = refuse_mount_root(source); !refused) return std::unexpected(refused.error());
  Result<fs::path> destination = native_rename_destination_path(source, text);
  if (!destination) return std::unexpected(destination.error());
  // Must come before the test for a taken name: an unchanged name would find the item itself on
  // disk and be refused as a conflict.
  if (native_rename_targets_same_name(source, *destination)) return NativeRenameRequest{source, source, true};
  if (platform::SysResult<platform::FileStatus> taken = platform::link_status(*destination)) {
    // Named for the person who typed the name; the fixed message stays the error's own.
    const char* key = taken->is_directory() ? "error.item.name_taken_folder" : "error.item.name_taken_file";
    return std::unexpected(IoError::make(ErrorKind::AlreadyExists, "rename destination already exists")
                               .reworded(native_format_text(key, {{"name", native_path_title(*destination)}})));
  }
  return NativeRenameRequest{source, std::move(*destination), false};
}

Result<fs::path> NativeQuillmereState::rename_selected_to(std::string_view text) {
  Result<NativeRenameRequest> request = plan_rename_selected_to(text);
  if (!request) return std::unexpected(request.error());
  // Nothing moves and nothing is listed again, so the entries and the selection stay as they are.
  if (request->unchanged) return request->source;
  // The move runs to its end on this thread: the flag is constant and false, and progress reports
  // are dropped.
  const CancelFlag never_cancelled{false};
  auto moved = execute_operation_with_progress({request->source, request->destination, FileOperationKind::Move},
                                               std::nullopt, never_cancelled, [](FileOperationProgress) {});
  if (!moved) return std::unexpected(moved.error());
  // Selects the path the finished move reports, not the one that was asked for.
  if (Status listed = relist_and_select(moved->destination); !listed) return std::unexpected(listed.error());
  return moved->destination;
}

Result<std::size_t> NativeQuillmereState::create_shortcuts_for_selection() {
  if (selected_paths.empty()) return fail(ErrorKind::InvalidInput, "no selected file for create shortcut command");
  std::vector<fs::path> created;
  // Each name is picked after the shortcut before it was made. An error ends the loop at once: if
  // the second of three fails, the first shortcut stays on disk, and neither the entries nor the
  // selection change.
  for (const fs::path& source : selected_paths) {
    Result<fs::path> shortcut = native_next_shortcut_path(source);
    if (!shortcut) return std::unexpected(shortcut.error());
    if (Status made = create_native_shortcut(source, *shortcut); !made) return std::unexpected(made.error());
    created.push_back(std::move(*shortcut));
  }
  if (Status listed = relist(*this); !listed) return std::unexpected(listed.error());
  // Counted before the move into select_paths, which may leave the vector empty.
  const std::size_t count = created.size();
  select_paths(std::move(created));
  return count;
}

}  // namespace quillmere::native
