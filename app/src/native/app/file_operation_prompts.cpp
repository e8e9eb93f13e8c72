// The file-operation states drawn as plain windows, so that a delete can be
// confirmed, a conflict answered, an error read and closed and a long copy
// followed and cancelled, until the dialog frame draws them in its own
// form: progress, delete confirmation, paste conflict, error, in that order.
// Each acts on its answer in the same frame.

#include <imgui.h>

#include <chrono>
#include <string>

#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

// The size follows the contents, and NoSavedSettings keeps the position out of the toolkit's
// settings file.
constexpr ImGuiWindowFlags kPromptFlags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                          ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                          ImGuiWindowFlags_AlwaysAutoResize;

// Centres the window in the main viewport, lifted by `raise`: in a viewport 800 high starting at
// 0, a raise of 120 puts its middle at 280. Callers must call ImGui::End whatever this returns.
// The window takes the focus in every frame it is drawn, so of several prompts the one drawn last
// ends in front.
bool begin_prompt(const std::string& title, const char* id, float raise) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(
      ImVec2(viewport->Pos.x + viewport->Size.x / 2, viewport->Pos.y + viewport->Size.y / 2 - raise), ImGuiCond_Always,
      ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(410, 0), ImVec2(520, 600));
  ImGui::SetNextWindowFocus();
  // Only the part from ### on makes the window's ID, so a title that changes with the language or
  // the operation still names the same window.
  return ImGui::Begin((title + "###" + id).c_str(), nullptr, kPromptFlags);
}

// Wraps at 404 pixels from the cursor. The text is drawn unformatted, so a percent sign in a file
// name is shown as it is.
void wrapped(const std::string& text) {
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 404);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopTextWrapPos();
}

}  // namespace

// Each part notes the pressed button in a local and acts only after ImGui::End, because an answer
// may reset the very state the window is being drawn from, and Begin and End must stay paired.
void NativeQuillmereApp::show_file_operation_prompts(shell::WindowFrame& frame) {
  NativeFileOperationDialogs& dialogs = file_operation_dialogs;

  if (std::optional<NativeOperationProgressSummary> summary = operation_progress_summary(now())) {
    // Asks for a new frame about 60 times a second while there is progress to show, so the bar
    // moves without any input.
    frame.request_repaint_after(std::chrono::milliseconds(16));
    bool cancel = false;
    if (begin_prompt(summary->title, "file-operation-progress", 120)) {
      wrapped(summary->headline);
      // The bar wants a fraction and the label a whole number: 45 gives 0.45 and "45%".
      ImGui::ProgressBar(summary->percent / 100.0f, ImVec2(404, 18), (std::to_string(summary->percent) + "%").c_str());
      wrapped(summary->detail);
      if (dialogs.operation_progress_details_visible && !summary->rows.empty()) {
        ImGui::Separator();
        for (const NativeOperationProgressDetailRow& row : summary->rows) {
          ImGui::TextUnformatted(row.label.c_str());
          ImGui::SameLine(120);
          ImGui::TextUnformatted(row.value.c_str());
        }
      }
      ImGui::Separator();
      const char* toggle = dialogs.operation_progress_details_visible ? "dialog.operation.fewer_details"
                                                                      : "dialog.operation.more_details";
      if (ImGui::Button(native_text(toggle).c_str())) {
        dialogs.operation_progress_details_visible = !dialogs.operation_progress_details_visible;
      }
      ImGui::SameLine(330);
      // The summary is a local copy, so both tests of cancellable agree and the disabled block is
      // closed exactly when it was opened. A disabled button never reports a press.
      if (!summary->cancellable) ImGui::BeginDisabled();
      cancel = ImGui::Button(native_text("common.cancel").c_str());
      if (!summary->cancellable) ImGui::EndDisabled();
    }
    ImGui::End();
    if (cancel) {
      if (Status cancelled = cancel_latest_pending_file_work(); !cancelled) {
        status.error_message = cancelled.error().display_text();
      }
    }
  }

  if (dialogs.delete_confirmation) {
    // This refers into the optional itself, so it must not be used once the delete has been
    // confirmed or cancelled below.
    const NativeDeleteConfirmationState& pending = *dialogs.delete_confirmation;
    const bool one = pending.paths.size() == 1;
    const char* title =
        one ? (pending.permanent ? "dialog.delete.file_permanent.title" : "dialog.delete.file.title")
            : (pending.permanent ? "dialog.delete.multiple_permanent.title" : "dialog.delete.multiple.title");
    const char* message =
        one ? (pending.permanent ? "dialog.delete.file_permanent.message" : "dialog.delete.file.message")
            : (pending.permanent ? "dialog.delete.multiple_permanent.message" : "dialog.delete.multiple.message");
    bool yes = false;
    bool no = false;
    if (begin_prompt(native_text(title), "delete-confirmation", 0)) {
      wrapped(native_format_text(message, {{"count", std::to_string(pending.paths.size())}}));
      // Only the first path is named, even for several items; the count in the message stands for
      // the rest.
      if (!pending.paths.empty()) wrapped(native_path_title(pending.paths.front()));
      ImGui::Separator();
      yes = ImGui::Button(native_text("common.yes").c_str());
      ImGui::SameLine();
      no = ImGui::Button(native_text("common.no").c_str());
    }
    ImGui::End();
    // With neither button pressed the confirmation stays pending and is drawn again in the next
    // frame.
    if (yes) {
      if (Status confirmed = confirm_pending_delete(); !confirmed) {
        status.error_message = confirmed.error().display_text();
      }
    } else if (no) {
      cancel_pending_delete();
    }
  }

  // An empty conflict list is passed over, since the window names the first conflict and front()
  // needs one.
  if (dialogs.paste_conflict && !dialogs.paste_conflict->conflicts.empty()) {
    const NativePasteConflictState& pending = *dialogs.paste_conflict;
    std::optional<PasteConflictChoice> choice;
    bool cancel = false;
    if (begin_prompt(native_text("dialog.paste_conflict.title"), "paste-conflict", 0)) {
      const std::size_t count = pending.conflicts.size();
      wrapped(count == 1 ? native_text("dialog.paste_conflict.one")
                         : native_format_text("dialog.paste_conflict.many", {{"count", std::to_string(count)}}));
      wrapped(native_path_title(pending.conflicts.front().destination));
      ImGui::Separator();
      const struct {
        PasteConflictChoice choice;
        const char* title;
        const char* description;
      } options[] = {
          {PasteConflictChoice::Replace, "dialog.paste_conflict.replace.title",
           "dialog.paste_conflict.replace.description"},
          {PasteConflictChoice::Skip, "dialog.paste_conflict.skip.title", "dialog.paste_conflict.skip.description"},
          {PasteConflictChoice::KeepBoth, "dialog.paste_conflict.keep_both.title",
           "dialog.paste_conflict.keep_both.description"},
      };
      for (const auto& option : options) {
        if (ImGui::Button(native_text(option.title).c_str(), ImVec2(410, 28))) choice = option.choice;
        // The translated text goes in as an argument, never as the format string, so a percent
        // sign in it does no harm.
        ImGui::TextDisabled("%s", native_text(option.description).c_str());
      }
      ImGui::Separator();
      // The box writes straight into the dialog state, so its tick lasts from frame to frame until
      // an answer reads it.
      ImGui::Checkbox(native_text("dialog.paste_conflict.apply_to_all").c_str(), &dialogs.paste_conflict_apply_to_all);
      cancel = ImGui::Button(native_text("common.cancel").c_str());
    }
    ImGui::End();
    if (choice) {
      // With the box ticked the choice goes to the call for the whole pending paste; otherwise to
      // the one for the current conflict.
      if (dialogs.paste_conflict_apply_to_all) {
        if (Status resolved = resolve_pending_paste_conflict(*choice); !resolved) {
          status.error_message = resolved.error().display_text();
        }
      } else if (auto resolved = resolve_current_paste_conflict(*choice); !resolved) {
        status.error_message = resolved.error().display_text();
      }
    } else if (cancel) {
      cancel_pending_paste_conflict();
    }
  }

  if (dialogs.file_operation_error_dialog) {
    const NativeFileOperationErrorDialog& error = *dialogs.file_operation_error_dialog;
    bool close = false;
    // Holds a copy of the command, which stays valid even if running it replaces or closes this
    // dialog.
    std::optional<NativeQuillmereCommand> extra;
    if (begin_prompt(error.title, "file-operation-error", 30)) {
      ImGui::TextUnformatted(error.heading.c_str());
      wrapped(error.message);
      ImGui::Separator();
      wrapped(error.target_label + ": " + error.target_text);
      wrapped(native_text("common.error") + ": " + error.error_text);
      ImGui::Separator();
      if (error.extra_command && error.extra_label && ImGui::Button(error.extra_label->c_str())) {
        extra = error.extra_command;
      }
      if (error.extra_command) ImGui::SameLine();
      close = ImGui::Button(error.close_label.c_str());
    }
    ImGui::End();
    if (extra) handle_ui_command(*extra);
    if (close) dialogs.file_operation_error_dialog.reset();
  }
}

namespace {

// Takes the presses of `key` without Control or Super; whether there was one.
bool take_plain_press(shell::InputEventList& events, shell::Key key) {
  // Every matching press leaves the list, repeats included, but the caller learns only that there
  // was at least one. Releases stay in the list, and modifiers other than Control and Super do not
  // matter.
  bool found = false;
  std::erase_if(events, [&](const shell::InputEvent& event) {
    if (event.kind != shell::InputEventKind::Key || !event.pressed || event.key != key) return false;
    if (event.modifiers.control || event.modifiers.super) return false;
    found = true;
    return true;
  });
  return found;
}

}  // namespace

// Returns true whenever a dialog or the rename editor is open, even if no press was taken; false
// means that none of them holds the keyboard. Only the frontmost one sees the keys, so a single
// Escape cannot close two of them.
bool NativeQuillmereApp::take_file_operation_dialog_keys(shell::InputEventList& events) {
  NativeFileOperationDialogs& dialogs = file_operation_dialogs;
  auto report = [&](const Status& done) {
    if (!done) status.error_message = done.error().display_text();
  };
  // The one in front first: the error dialog, then a conflict, then the
  // delete confirmation, then the rename editor.
  if (dialogs.file_operation_error_dialog) {
    if (take_plain_press(events, shell::Key::Escape) || take_plain_press(events, shell::Key::Enter)) {
      dialogs.file_operation_error_dialog.reset();
    }
    return true;
  }
  if (dialogs.paste_conflict) {
    // Enter is not taken here: no key picks one of the three choices, and the press stays in the
    // list.
    if (take_plain_press(events, shell::Key::Escape)) cancel_pending_paste_conflict();
    return true;
  }
  if (dialogs.delete_confirmation) {
    // Escape is looked for first, so if both keys arrive in the same list the delete is cancelled,
    // not confirmed.
    if (take_plain_press(events, shell::Key::Escape)) {
      cancel_pending_delete();
    } else if (take_plain_press(events, shell::Key::Enter)) {
      report(confirm_pending_delete());
    }
    return true;
  }
  if (inline_rename.rename) {
    // Escape is taken out before the editor sees the events; when it was there, the editor gets
    // none of the others from this call.
    if (take_plain_press(events, shell::Key::Escape)) {
      cancel_active_rename();
    } else {
      handle_inline_rename_editor_response(events, false);
    }
    return true;
  }
  return false;
}

}  // namespace quillmere::native
