/*
 * Builds the texts that tell the user why a file operation failed, and reads paths out of file
 * URLs. An action is first mapped to its text keys, then the error's kind picks between the
 * permission wording and the general one. The dialog for refused restores starts from the dialog
 * of its first error and rewrites the parts that differ when there are several. The short status
 * line uses the same key table, while the one-sentence form goes through the item error texts
 * instead. Everything is returned by value and no state is kept.
 */
#include "native/dialogs/file_operation_error_dialog.h"

#include <cerrno>

#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_error_text.h"
#include "native/localization/localization.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

// Keys for native_text, not texts to show. The views point at string literals and so stay valid
// for the whole run.
struct ActionTexts {
  std::string_view failed_heading;
  std::string_view permission_heading;
  std::string_view status;
};

// Paste and Drop share Copy's permission heading and Restore shares Move's. Delete leaves the
// switch and takes the return after it, which also answers for a value outside the enum.
ActionTexts texts_of(NativeFileOperationErrorAction action) {
  switch (action) {
    case NativeFileOperationErrorAction::Copy:
      return {"dialog.file_operation_error.copy_failed", "dialog.file_operation_error.copy_permission",
              "status.operation_copy_failed"};
    case NativeFileOperationErrorAction::Move:
      return {"dialog.file_operation_error.move_failed", "dialog.file_operation_error.move_permission",
              "status.operation_move_failed"};
    case NativeFileOperationErrorAction::Paste:
      return {"dialog.file_operation_error.paste_failed", "dialog.file_operation_error.copy_permission",
              "status.operation_paste_failed"};
    case NativeFileOperationErrorAction::Drop:
      return {"dialog.file_operation_error.drop_failed", "dialog.file_operation_error.copy_permission",
              "status.operation_drop_failed"};
    case NativeFileOperationErrorAction::Restore:
      return {"dialog.file_operation_error.restore_failed", "dialog.file_operation_error.move_permission",
              "status.operation_restore_failed"};
    case NativeFileOperationErrorAction::Delete: break;
  }
  return {"dialog.file_operation_error.delete_failed", "dialog.file_operation_error.delete_permission",
          "status.operation_delete_failed"};
}

// Gives 0 to 15, or -1 for a character that is no hex digit, which callers must check before using
// the result: 'b' gives 11.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

NativeFileOperationErrorDialog native_file_operation_error_dialog_for_io_error(NativeFileOperationErrorAction action,
                                                                               const std::filesystem::path& path,
                                                                               const IoError& error) {
  const ActionTexts texts = texts_of(action);
  // Only this kind changes the heading and the message; the error's own text is shown in either
  // case.
  const bool permission = error.kind() == ErrorKind::PermissionDenied;
  NativeFileOperationErrorDialog dialog;
  dialog.target_text = native_visible_name_text(native_location_text(path));
  dialog.error_text = error.display_text();
  dialog.title = native_text("dialog.file_operation_error.title");
  dialog.heading = native_text(permission ? texts.permission_heading : texts.failed_heading);
  dialog.message = native_text(permission ? "dialog.file_operation_error.permission_message"
                                          : "dialog.file_operation_error.generic_message");
  dialog.target_label = native_text("dialog.file_operation_error.target");
  dialog.close_label = native_text("common.close");
  // A permission error offers no extra button: the desktop has no setting
  // that opens every file to one program.
  dialog.action = action;
  return dialog;
}

// No refusals still give a usable dialog, with an empty path and the invalid-argument error, so
// front() below is never called on an empty span. One refusal gives the ordinary dialog,
// permission wording included. From two on, the heading and message are the general ones even if
// the first error was about permission, since the reasons may differ.
NativeFileOperationErrorDialog native_trash_restore_error_dialog(
    std::span<const std::pair<std::filesystem::path, IoError>> refused) {
  constexpr NativeFileOperationErrorAction restore = NativeFileOperationErrorAction::Restore;
  if (refused.empty()) return native_file_operation_error_dialog_for_io_error(restore, {}, IoError::from_errno(EINVAL));
  NativeFileOperationErrorDialog dialog =
      native_file_operation_error_dialog_for_io_error(restore, refused.front().first, refused.front().second);
  if (refused.size() == 1) return dialog;
  dialog.heading = native_text("dialog.file_operation_error.restore_failed_many");
  dialog.message = native_text("dialog.file_operation_error.generic_message");
  // Names the first item and counts the others: 7 refused items give a remaining_count of 6.
  dialog.target_text =
      native_format_text("dialog.summary.more_items", {{"first_name", native_path_display_text(refused.front().first)},
                                                       {"remaining_count", std::to_string(refused.size() - 1)}});
  // The first few, each with why; a dialog taller than the window helps
  // nobody, and the Trash still lists the rest.
  constexpr std::size_t listed = 5;
  // The base dialog put the first error's text here; it is cleared because the loop writes that
  // error again, this time with its path.
  dialog.error_text.clear();
  for (std::size_t k = 0; k < refused.size() && k < listed; ++k) {
    if (!dialog.error_text.empty()) dialog.error_text += '\n';
    dialog.error_text += native_path_display_text(refused[k].first);
    dialog.error_text += ": ";
    dialog.error_text += refused[k].second.display_text();
  }
  // Counts only what the list left out: with 7 refused, 5 are listed and this line says 2. Exactly
  // 5 add no such line.
  if (refused.size() > listed) {
    dialog.error_text += '\n';
    dialog.error_text += native_format_text("dialog.file_operation_error.more_refused",
                                            {{"count", std::to_string(refused.size() - listed)}});
  }
  return dialog;
}

std::string failed_status(NativeFileOperationErrorAction action) { return native_text(texts_of(action).status); }

std::string native_file_operation_error_sentence(NativeFileOperationErrorAction action,
                                                 const std::filesystem::path& path, const IoError& error) {
  // Delete is the starting value, so its case below has nothing to set.
  NativeItemAction item_action = NativeItemAction::Delete;
  switch (action) {
    case NativeFileOperationErrorAction::Copy:
    case NativeFileOperationErrorAction::Paste: item_action = NativeItemAction::Copy; break;
    case NativeFileOperationErrorAction::Move:
    case NativeFileOperationErrorAction::Restore: item_action = NativeItemAction::Move; break;
    case NativeFileOperationErrorAction::Drop: item_action = NativeItemAction::DropInto; break;
    case NativeFileOperationErrorAction::Delete: break;
  }
  return native_item_error(item_action, path, error).display_text();
}

std::optional<std::string> native_file_url_path_for_dialog(std::string_view url) {
  constexpr std::string_view scheme = "file://";
  // The size check makes sure something follows the scheme, which rest.front() below relies on.
  if (!url.starts_with(scheme) || url.size() <= scheme.size()) return std::nullopt;
  std::string_view rest = url.substr(scheme.size());
  std::string_view encoded;
  if (rest.front() == '/') {
    encoded = rest;
  } else if (rest.starts_with("localhost/")) {
    encoded = rest.substr(std::string_view("localhost").size());
  } else {
    return std::nullopt;
  }
  std::string decoded;
  decoded.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    // Both digits must lie inside the text: in "%41" at the very end i + 2 is still the last
    // index, while a cut-off "%4" is copied as it stands.
    if (encoded[i] == '%' && i + 2 < encoded.size()) {
      const int high = hex_digit(encoded[i + 1]);
      const int low = hex_digit(encoded[i + 2]);
      const int byte = high * 16 + low;
      // A bad digit makes the product meaningless, so both are checked before it is used. "%20"
      // becomes a space and skips its two digits; "%zz" and "%00" stay as text, so no zero byte
      // gets into the path.
      if (high >= 0 && low >= 0 && byte != 0) {
        decoded.push_back(static_cast<char>(byte));
        i += 2;
        continue;
      }
    }
    decoded.push_back(encoded[i]);
  }
  // Decoding works byte by byte, so a letter such as "%C3%A9" is whole only now; the conversion
  // has to wait for the complete string and also deals with bytes that form no valid UTF-8.
  return lossy_utf8(decoded);
}

}  // namespace quillmere::native
