// The item information of the right-hand pane: the details pane below its
// header (one item's title, kind and seven properties; the counts of
// several; the message of none) and the information area under the preview,
// where a folder's sizes and contents grow while its loader counts them.

#include <imgui.h>

#include "native/app/native_quillmere_app.h"
#include "native/dialogs/dialog_frame.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/size_and_time_text.h"
#include "native/localization/localization.h"
#include "native/status_bar/status_bar_texts.h"
#include "native/theme/visuals.h"
#include "native/toolbar/file_kind_icons.h"
#include "shell/window_shell.h"
#include "text/unicode_text.h"

namespace quillmere::native {

std::optional<FileEntry> NativeQuillmereApp::selected_entry() {
  if (state.selected_paths.size() != 1) return std::nullopt;
  const std::filesystem::path& path = state.selected_paths.front();
  auto shown = displayed_entries_view();
  if (!shown) return std::nullopt;
  // A folder's listing is looked through again only when it changed.
  if (location_kind == NativeLocationKind::Folder && trim_unicode_whitespace(search_box.search_query).empty()) {
    return selected_entry_lookup.find(shown->entries, state.entries.generation(), path);
  }
  selected_entry_lookup.forget();
  return native_entry_at_path(shown->entries, path);
}

NativeDetailsPaneView NativeQuillmereApp::details_pane_view() {
  NativeDetailsPaneView view;
  view.view_options = folder_options.folder_options_view;
  view.bold_font = native_dialog_strong_font();
  view.loader = &folder_details;
  view.repaint = [] { shell::request_window_repaint_from_any_thread(); };
  return view;
}

void NativeQuillmereApp::show_details_pane_contents() {
  ImGui::BeginChild("native_details_pane_scroll", ImVec2(0, 0), false);
  const std::size_t selected = state.selected_paths.size();
  if (selected == 0) {
    Result<std::string> summary = empty_selection_summary();
    show_details_empty_selection_message(native_text("common.no_selected_item"),
                                         summary ? *summary : native_text("details.items_unavailable"));
  } else if (selected == 1) {
    const std::filesystem::path& path = state.selected_paths.front();
    ImGui::PushTextWrapPos(0);
    if (entry_is_git_checkout_excluded(path)) {
      native_dialog_strong_text(native_text("git.checkout_excluded.type"));
      native_dialog_text(native_text("preview.git_checkout_excluded_unavailable"));
    } else if (const std::optional<FileEntry> entry = selected_entry()) {
      ImGui::BeginGroup();
      show_details_pane(details_pane_view(), *entry, native_file_icon_for_kind(entry->kind).label);
      ImGui::EndGroup();
    } else {
      native_dialog_text(native_text("preview.selected_item_missing"));
    }
    ImGui::PopTextWrapPos();
  } else {
    show_details_selection_summary();
  }
  ImGui::EndChild();
}

void NativeQuillmereApp::show_details_selection_summary() {
  const NativeSelectionKinds& kinds =
      selection_kinds.kinds(state.selected_paths, state.selection_revision(), state.entries);
  ImGui::PushTextWrapPos(0);
  native_dialog_strong_text(native_selection_kinds_text(kinds, state.selected_paths.size()));
  if (kinds.size) {
    native_dialog_text(
        native_format_text("dialog.properties.total_size", {{"size", format_optional_size(*kinds.size)}}));
  }
  native_dialog_text(native_visible_name_text(native_location_text(state.current_path)));
  ImGui::PopTextWrapPos();
}

void NativeQuillmereApp::show_preview_file_information(const FileEntry& entry) {
  // The drawing of the same name, not this operation.
  native::show_preview_file_information(details_pane_view(), entry);
}

}  // namespace quillmere::native
