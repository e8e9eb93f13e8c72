#include "native/file_operations/inline_rename.h"

#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "operations/execution/execute_operation.h"
#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {

std::string native_rename_current_name(const std::filesystem::path& path) {
  // The text to edit, not to draw: a name that is not UTF-8 shows its odd
  // bytes replaced; control characters stay as they are.
  const std::optional<std::string_view> name = path_file_name_view(path);
  if (!name || name->empty()) return native_path_title(path);
  return native_precompose_hangul_syllables_for_display(lossy_utf8(*name));
}

Result<std::optional<std::filesystem::path>> native_rename_move_in_place(const std::filesystem::path& source,
                                                                         const std::filesystem::path& destination) {
  CancelFlag stop{false};
  bool copying = false;
  // A one-step rename reports once, with 1 of 1 items; a copy's first
  // report has no items yet.
  auto progress = [&](FileOperationProgress report) {
    if (!copying && report.total_items == 0 && report.completed_items == 0) {
      copying = true;
      stop.store(true);
    }
  };
  auto moved =
      execute_operation_with_progress({source, destination, FileOperationKind::Move}, std::nullopt, stop, progress);
  if (moved) return std::optional<std::filesystem::path>(moved->destination);
  if (copying && moved.error().kind() == ErrorKind::Interrupted) return std::optional<std::filesystem::path>();
  return std::unexpected(moved.error());
}

}  // namespace quillmere::native
