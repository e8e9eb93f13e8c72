// Opening the selected folder elsewhere. The tabs themselves (a new tab,
// closing, reopening, moving between them) come with the tab bar.

#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "platform/directory_reader.h"

namespace quillmere::native {

namespace {

// Exactly one selected item, and a folder (links followed).
Result<std::filesystem::path> selected_folder_for_container_open(const std::vector<std::filesystem::path>& selected) {
  if (selected.size() != 1) {
    return fail(ErrorKind::InvalidInput, "select exactly one folder to open in a new tab or window");
  }
  std::expected<platform::EntryMetadata, int> metadata = platform::read_path_metadata(selected.front(), true);
  if (!metadata) return fail_errno(metadata.error());
  if (metadata->type != platform::DirectoryEntryType::Directory) {
    return fail(ErrorKind::InvalidInput, "selected item is not a folder");
  }
  return selected.front();
}

}  // namespace

Result<std::filesystem::path> NativeQuillmereApp::selected_folder_new_window_request() {
  Result<std::filesystem::path> folder = selected_folder_for_container_open(state.selected_paths);
  if (!folder) return folder;
  status.show_status(native_format_text("status.new_window_requested", {{"name", native_path_title(*folder)}}));
  return folder;
}

}  // namespace quillmere::native
