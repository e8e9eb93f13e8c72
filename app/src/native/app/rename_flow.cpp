// The inline rename: the file view draws a field over the item's name; these
// open it, end it from Enter, focus loss, a click elsewhere or Escape, run
// the rename, record it for undo and report it. A failed commit never loses
// the user's text: the field stays open with it.
//
// The rename's move runs here when it is one rename. When the new name lies
// on another volume the engine would copy; that copy is stopped at its first
// report, before anything is made, and runs again on a worker.

#include <imgui.h>

#include <algorithm>
#include <chrono>

#include "native/accessibility/accessibility_actions.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/address_search/text_field_accessibility.h"
#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_error_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

Status NativeQuillmereApp::begin_rename_selected() {
  if (state.selected_paths.size() != 1)
    return fail(ErrorKind::InvalidInput, "rename requires exactly one selected file");
  if (!state.focus_path) return fail(ErrorKind::InvalidInput, "no selected file for rename command");
  const fs::path path = *state.focus_path;
  // A second click on a share's row no more renames it than F2 does.
  if (is_connection(path)) return refuse_connection(path);
  std::string name = native_rename_current_name(path);
  status.status_message = native_format_text("status.renaming", {{"name", native_path_title(path)}});
  inline_rename.rename = NativeRenameState{path, std::move(name)};
  items_view.file_list_scroll_target = path;
  return {};
}

Result<fs::path> NativeQuillmereApp::commit_active_rename(std::string text) {
  if (!inline_rename.rename) return fail(ErrorKind::InvalidInput, "no active rename to commit");
  NativeRenameState taken = std::move(*inline_rename.rename);
  inline_rename.rename.reset();
  const fs::path old_path = taken.path;
  state.select_path_with_mode(old_path, NativeSelectionMode::Replace);

  auto give_back = [&](IoError error) -> Result<fs::path> {
    inline_rename.rename = std::move(taken);
    return std::unexpected(std::move(error));
  };
  // The text the field started with renames nothing: a name that is not
  // UTF-8 starts as its replaced form, which must not become its new name.
  if (text == native_rename_current_name(old_path)) {
    complete_rename(old_path, old_path);
    return old_path;
  }
  // The bytes of such a name that the edit left alone stay its own.
  if (const std::optional<std::string_view> name = path_file_name_view(old_path); name && !is_valid_utf8(*name)) {
    text = restore_lossy_utf8_bytes(*name, text);
  }
  Result<NativeRenameRequest> request = state.plan_rename_selected_to(text);
  if (!request) return give_back(request.error());
  fs::path new_path = request->source;
  if (!request->unchanged) {
    Result<std::optional<fs::path>> moved = native_rename_move_in_place(request->source, request->destination);
    if (!moved) return give_back(native_item_error(NativeItemAction::Rename, request->source, moved.error()));
    if (!*moved) {
      if (Status started = start_rename_across_volumes(request->source, request->destination, std::move(text));
          !started) {
        return give_back(started.error());
      }
      // The status and the undo entry come when the worker is done.
      return request->destination;
    }
    new_path = **moved;
    if (Status listed = state.relist_and_select(new_path); !listed) {
      // The item has its new name: it can still be undone.
      complete_rename(old_path, new_path);
      return std::unexpected(listed.error());
    }
  }
  complete_rename(old_path, new_path);
  return new_path;
}

void NativeQuillmereApp::complete_rename(const fs::path& old_path, const fs::path& new_path) {
  const std::string old_name = native_path_title(old_path);
  if (!paths_equal(old_path, new_path)) {
    std::vector<UndoEntry>& stack = undo.undo_history.undo_stack;
    UndoCreatedStep* created = nullptr;
    if (!stack.empty() && (stack.back().kind == UndoKind::NewFolder || stack.back().kind == UndoKind::NewFile) &&
        stack.back().steps.size() == 1) {
      created = std::get_if<UndoCreatedStep>(&stack.back().steps.front());
      if (created && !paths_equal(created->path, old_path)) created = nullptr;
    }
    if (created) {
      // Creating and naming an item undo as one step.
      created->path = new_path;
    } else {
      undo.undo_history.record(UndoEntry{{UndoMoveStep{old_path, new_path}}, 1, UndoKind::Rename});
    }
  }
  drop_navigation_tree_rows();
  trash_view.trash_entries_snapshot.reset();
  trash_view.filtered.reset();
  invalidate_search_results();
  status.status_message =
      native_format_text("status.renamed", {{"old_name", old_name}, {"new_name", native_path_title(new_path)}});
  show_current_status_toast();
  status.error_message.reset();
}

Result<fs::path> NativeQuillmereApp::commit_active_rename_from_editor_enter() {
  if (!inline_rename.rename) return fail(ErrorKind::InvalidInput, "no active rename to commit");
  return commit_active_rename(inline_rename.rename->text);
}

void NativeQuillmereApp::cancel_active_rename() {
  inline_rename.rename.reset();
  status.status_message = native_text("status.rename_cancelled");
  status.error_message.reset();
}

Status NativeQuillmereApp::finish_active_rename_for_click_away() {
  if (!inline_rename.rename) return {};
  if (inline_rename.rename->text == native_rename_current_name(inline_rename.rename->path)) {
    cancel_active_rename();
    return {};
  }
  Result<fs::path> committed = commit_active_rename(inline_rename.rename->text);
  if (!committed) return std::unexpected(committed.error());
  return {};
}

void NativeQuillmereApp::handle_inline_rename_editor_response(shell::InputEventList& events, bool editor_lost_focus) {
  if (!inline_rename.rename) return;
  // Enter commits with Shift or Option held, not with Control or Super.
  bool enter = false;
  std::erase_if(events, [&](const shell::InputEvent& event) {
    if (event.kind != shell::InputEventKind::Key || !event.pressed || event.key != shell::Key::Enter) return false;
    if (event.modifiers.control || event.modifiers.super) return false;
    enter = true;
    return true;
  });
  if (!enter && !editor_lost_focus) return;
  if (Result<fs::path> committed = commit_active_rename_from_editor_enter(); !committed) {
    status.error_message = committed.error().display_text();
  }
}

void NativeQuillmereApp::take_pending_rename_click(shell::WindowFrame& frame, NativeInstant now) {
  if (!inline_rename.pending_rename_click) return;
  const auto [path, clicked] = *inline_rename.pending_rename_click;
  const bool still_selected =
      state.selected_paths.size() == 1 && state.focus_path && paths_equal(*state.focus_path, path);
  if (!still_selected) {
    inline_rename.pending_rename_click.reset();
    return;
  }
  const auto elapsed = now - clicked;
  if (elapsed < native_click_to_rename_delay) {
    frame.request_repaint_after(std::chrono::ceil<std::chrono::milliseconds>(native_click_to_rename_delay - elapsed));
    return;
  }
  inline_rename.pending_rename_click.reset();
  state.select_path_with_mode(path, NativeSelectionMode::Replace);
  if (Status begun = begin_rename_selected(); !begun) status.error_message = begun.error().display_text();
}

void NativeQuillmereApp::note_item_click_for_rename(const fs::path& path, bool was_only_selected, bool double_click,
                                                    NativeInstant now) {
  // Nothing in the Trash is renamed.
  if (double_click || !was_only_selected || inline_rename.rename || location_kind != NativeLocationKind::Folder) {
    inline_rename.pending_rename_click.reset();
    return;
  }
  inline_rename.pending_rename_click = std::pair(path, now);
}

namespace {

struct RenameFieldText {
  std::string* text;
  // The selection the field starts with: the name before its extension.
  std::optional<int>* select_to;
};

int rename_field_callback(ImGuiInputTextCallbackData* data) {
  auto* field = static_cast<RenameFieldText*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    field->text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = field->text->data();
  } else if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways && *field->select_to) {
    const int end = std::min(**field->select_to, data->BufTextLen);
    data->SelectionStart = 0;
    data->SelectionEnd = end;
    data->CursorPos = end;
    field->select_to->reset();
  }
  return 0;
}

// Where the name before the extension ends: all of a folder's name, of
// ".bashrc" and of a name without a dot; "notes" of "notes.txt", "foo" of "foo.".
int stem_length(const fs::path& item, const std::string& text) {
  auto status = platform::link_status(item);
  if (status && status->is_directory()) return static_cast<int>(text.size());
  std::optional<std::string> extension = path_extension(fs::path(text));
  if (!extension) return static_cast<int>(text.size());
  return static_cast<int>(text.size() - extension->size() - 1);
}

}  // namespace

bool NativeQuillmereApp::show_inline_rename_field(const fs::path& path, float width) {
  if (!inline_rename.rename || !paths_equal(inline_rename.rename->path, path)) return false;
  NativeRenameState& rename = *inline_rename.rename;
  const int frame = ImGui::GetFrameCount();
  const bool first_frame = inline_rename.field_drawn_frame != frame - 1;
  inline_rename.field_drawn_frame = frame;
  RenameFieldText field{&rename.text, &inline_rename.select_name_to};
  if (first_frame) {
    ImGui::SetKeyboardFocusHere();
    inline_rename.select_name_to = stem_length(rename.path, rename.text);
  }
  ImGui::SetNextItemWidth(width);
  // A text set by assistive technology goes into the field before it is drawn.
  NativeAccessibilityTree& tree = native_accessibility_tree();
  if (tree.active()) native_apply_accessibility_text_value(true, ImGui::GetID("##inline-rename"), rename.text);
  rename.text.reserve(rename.text.size() + 1);
  ImGui::InputText("##inline-rename", rename.text.data(), rename.text.capacity() + 1,
                   ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackAlways, rename_field_callback,
                   &field);
  // A screen reader hears a "File name" field holding the name being edited,
  // sets its text and confirms it ("activate", its Enter).
  const ImGuiID id = ImGui::GetItemID();
  if (tree.active()) {
    const std::string text = rename.text.c_str();
    native_text_edit_accessibility(tree, id, "rename-input", text, true, true);
    NativeAccessibilityNode& node = tree.node(id);
    const NativeWidgetInfo info = native_inline_rename_text_edit_widget_info(rename.text.c_str());
    node.label = info.label;
    node.hint = info.hint;
    node.focused = true;
    if (native_text_field_confirm_requested(tree, id)) {
      if (Result<fs::path> committed = commit_active_rename_from_editor_enter(); !committed) {
        status.error_message = committed.error().display_text();
      }
      return true;
    }
  }
  if (ImGui::IsItemDeactivated() && inline_rename.rename) {
    // The keyboard went elsewhere (a click away): commit, or cancel an
    // unchanged name. A failure keeps the field with its text, focused again.
    if (Status finished = finish_active_rename_for_click_away(); !finished) {
      status.error_message = finished.error().display_text();
      inline_rename.field_drawn_frame = -2;
    }
  }
  return true;
}

}  // namespace quillmere::native
