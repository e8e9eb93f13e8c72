#include "native/formatting_files/item_error_text.h"

#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

struct ActionKeys {
  const char* denied;
  const char* failed;
};

ActionKeys keys_of(NativeItemAction action) {
  switch (action) {
    case NativeItemAction::Open: return {"error.item.open_denied", "error.item.open_failed"};
    case NativeItemAction::Copy: return {"error.item.copy_denied", "error.item.copy_failed"};
    case NativeItemAction::Move: return {"error.item.move_denied", "error.item.move_failed"};
    case NativeItemAction::Delete: return {"error.item.delete_denied", "error.item.delete_failed"};
    case NativeItemAction::Rename: return {"error.item.rename_denied", "error.item.rename_failed"};
    case NativeItemAction::Create: return {"error.item.create_denied", "error.item.create_failed"};
    case NativeItemAction::DropInto: break;
  }
  return {"error.item.drop_denied", "error.item.drop_failed"};
}

// The item's own name as the window shows it, whatever its bytes; "/" for the root.
std::string item_name(const std::filesystem::path& item) { return native_path_title(item); }

std::string with_name(const char* key, const std::filesystem::path& item) {
  return native_format_text(key, {{"name", item_name(item)}});
}

// A cause the system gave (an error number), or one that says the item is
// missing or closed to us: the program's other fixed messages keep their words.
bool is_worded_here(const IoError& cause) {
  return !cause.is_reworded() && (cause.is_os_error() || cause.kind() == ErrorKind::NotFound ||
                                  cause.kind() == ErrorKind::PermissionDenied);
}

}  // namespace

std::string native_sentence_with_details(const std::string& sentence, std::string_view details) {
  if (details.empty()) return sentence;
  return native_format_text("error.item.with_details", {{"sentence", sentence}, {"details", std::string(details)}});
}

std::string native_item_error_sentence(NativeItemAction action, const std::filesystem::path& item,
                                       const IoError& cause) {
  const ActionKeys keys = keys_of(action);
  if (cause.kind() == ErrorKind::PermissionDenied) return with_name(keys.denied, item);
  // A new item that cannot be made is not missing: its folder may be.
  if (cause.kind() == ErrorKind::NotFound && action != NativeItemAction::Create) {
    return with_name("error.item.missing", item);
  }
  return native_sentence_with_details(with_name(keys.failed, item), cause.message());
}

IoError native_item_error(NativeItemAction action, const std::filesystem::path& item, const IoError& cause) {
  if (!is_worded_here(cause)) return cause;
  return cause.reworded(native_item_error_sentence(action, item, cause));
}

IoError native_shortcut_error(const std::filesystem::path& shortcut, const std::string& target,
                              const IoError& cause) {
  if (cause.is_reworded()) return cause;
  if (cause.kind() == ErrorKind::PermissionDenied) {
    return cause.reworded(with_name("error.item.open_denied", shortcut));
  }
  const std::string name = item_name(shortcut);
  if (cause.kind() == ErrorKind::NotFound) {
    if (target.empty()) return cause.reworded(native_format_text("error.item.shortcut_target_gone", {{"name", name}}));
    return cause.reworded(native_format_text(
        "error.item.shortcut_target_missing",
        {{"name", name}, {"target", native_item_display_name(target)}}));
  }
  return cause.reworded(native_sentence_with_details(
      native_format_text("error.item.shortcut_unreadable", {{"name", name}}), cause.message()));
}

IoError native_no_application_error(const std::filesystem::path& item, const IoError& cause) {
  if (cause.is_reworded()) return cause;
  // The launcher's own words only name the item again; a start failure's
  // words say why ("No such file or directory": no launcher is installed).
  const std::string sentence = with_name("error.item.no_app", item);
  return cause.reworded(cause.is_os_error() ? native_sentence_with_details(sentence, cause.message()) : sentence);
}

IoError native_connection_error(const std::filesystem::path& connection) {
  const std::string sentence = with_name("error.item.connection", connection);
  return IoError::make(ErrorKind::InvalidInput, sentence).reworded(sentence);
}

}  // namespace quillmere::native
