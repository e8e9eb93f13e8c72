/*
 * Runs one undo or redo entry on a background job and prepares the texts shown for it. Starting a
 * job takes the label, hands the entry to the worker and returns the receiving end of a channel.
 * The worker replays the entry, sends the resulting run and asks for a repaint, after which the
 * window can pick the run up.
 */
#include "native/file_operations/undo_job.h"

#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "shell/window_shell.h"
#include "text/utf8.h"

namespace quillmere::native {

NativeUndoReplayer native_engine_undo_replayer() {
  return [](UndoEntry entry, bool redo, const std::filesystem::path& trash_folder) {
    // Undo and redo cannot be cancelled: the flag stays clear.
    const CancelFlag never_cancelled{false};
    return redo ? redo_entry(std::move(entry), never_cancelled)
                : undo_entry(std::move(entry), trash_folder, never_cancelled);
  };
}

std::string native_undo_action_label(const UndoEntry& entry) {
  const std::string kind = native_text(undo_kind_text_key(entry.kind));
  if (std::optional<std::string> name = entry.single_item_name()) {
    return native_format_text("undo.action_single", {{"kind", kind}, {"name", native_item_display_name(*name)}});
  }
  return native_format_text("undo.action_many", {{"kind", kind}, {"count", std::to_string(entry.item_count)}});
}

NativeUndoButtonState native_undo_button_state(const UndoHistory& history, bool redo, bool possible) {
  const std::vector<UndoEntry>& list = redo ? history.redo_stack : history.undo_stack;
  // Checked first because the newest entry is read with back(), which needs a non-empty list; an
  // empty one disables the button whatever `possible` says.
  if (list.empty()) return {false, native_text(redo ? "undo.tooltip.redo_none" : "undo.tooltip.undo_none")};
  return {possible, native_format_text(redo ? "undo.tooltip.redo" : "undo.tooltip.undo",
                                       {{"action", native_undo_action_label(list.back())}})};
}

NativeUndoJob native_start_undo_job(UndoEntry entry, bool redo, std::filesystem::path trash_folder,
                                    const NativeUndoReplayer& replayer) {
  // Has to precede the move of the entry into the worker.
  std::string label = native_undo_action_label(entry);
  auto [sender, receiver] = platform::make_channel<UndoRun>();
  // The replayer is captured by copy, since the caller's reference may be gone before the worker
  // runs; mutable lets the closure move the entry out.
  platform::spawn_background_job([sender = std::move(sender), entry = std::move(entry), redo,
                                  trash_folder = std::move(trash_folder), replayer]() mutable {
    // Sent before the repaint is requested, so that the frame it causes finds the run waiting.
    sender.send(replayer(std::move(entry), redo, trash_folder));
    // Taken at once rather than at the next timed repaint.
    shell::request_window_repaint_from_any_thread();
  });
  return NativeUndoJob{.label = std::move(label), .receiver = std::move(receiver), .redo = redo};
}

std::string native_undo_failure_reason(const UndoRun& run) {
  if (run.failures.empty()) return {};
  const auto& [path, error] = run.failures.front();
  std::optional<std::string_view> name = path_file_name_view(path);
  std::string shown = name ? native_item_display_name(*name) : native_visible_name_text(native_path_display_text(path));
  return shown + ": " + error.message();
}

}  // namespace quillmere::native
