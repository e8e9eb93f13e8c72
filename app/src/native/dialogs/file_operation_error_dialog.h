#pragma once
// The error dialog of a failed copy, move, paste, drop or delete: its texts
// are resolved in the interface language when it is made.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "io_error.h"
#include "native/commands/command.h"

namespace quillmere::native {

enum class NativeFileOperationErrorAction : std::uint8_t {
  Copy = 0,
  Move = 1,
  Paste = 2,
  Drop = 3,
  Delete = 4,
  Restore = 5,  // items the Trash could not give back
};

struct NativeFileOperationErrorDialog {
  std::string target_text;  // display text of the failed path
  std::string error_text;   // display text of the error
  // A command the dialog offers beside Close; none on this desktop, which
  // has no settings page for a permission error.
  std::optional<NativeQuillmereCommand> extra_command;
  std::string title;
  std::string heading;
  std::string message;
  std::string target_label;
  std::string close_label;
  std::optional<std::string> extra_label;
  NativeFileOperationErrorAction action = NativeFileOperationErrorAction::Copy;
};

NativeFileOperationErrorDialog native_file_operation_error_dialog_for_io_error(NativeFileOperationErrorAction action,
                                                                               const std::filesystem::path& path,
                                                                               const IoError& error);

// The dialog of a restore that refused items before moving any: one item
// as any other failed item; several in one dialog, the item row naming the
// first "and N more" and the error row each refused item's path with why
// (the first five, then how many more).
NativeFileOperationErrorDialog native_trash_restore_error_dialog(
    std::span<const std::pair<std::filesystem::path, IoError>> refused);

// "Copy failed.", "Move failed.", "Paste failed.", "Drop failed.", "Delete failed.", "Restore failed."
std::string failed_status(NativeFileOperationErrorAction action);

// The error line of a failed operation: a sentence naming the item ("You
// don't have permission to copy “notes.txt”."); the program's own fixed
// messages as they stand.
std::string native_file_operation_error_sentence(NativeFileOperationErrorAction action,
                                                 const std::filesystem::path& path, const IoError& error);

// The local path of a "file:///..." or "file://localhost/..." text,
// percent-decoded byte by byte (a "%" without two hexadecimal digits, and
// "%00", stay as they are, so a path is never cut short), then read as UTF-8
// with invalid sequences replaced. None for any other text.
std::optional<std::string> native_file_url_path_for_dialog(std::string_view url);

}  // namespace quillmere::native
