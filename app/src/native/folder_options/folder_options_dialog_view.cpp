/*
 * Draws the body of the View Options dialog with Dear ImGui, all of it anew on each call. The tab
 * row comes first and may change the selected tab, then that tab's page fills a child area of
 * fixed size, and the button row closes the body. The pages write choices straight into the
 * caller's working copy, while button clicks go into an answer that starts all false. Nothing is
 * applied or cleared here, so the caller has to act on the answer of that same call.
 */
#include "native/folder_options/folder_options_dialog_view.h"

#include <imgui.h>

#include "native/dialogs/dialog_choice_widgets.h"
#include "native/dialogs/dialog_frame.h"
#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

constexpr float kItemSpacing = 4;
constexpr float kHeadingGap = 8;

// The gap is an empty item, so the item spacing is added to its 8 points.
void heading(const std::string& text) {
  native_dialog_strong_text(text);
  ImGui::Dummy(ImVec2(0, kHeadingGap));
}

// A radio button without text and its option text wrapped beside it; a
// click on either chooses the row.
bool wrapped_radio_value(const std::string& text, bool selected, const char* id) {
  // Both options use the same "##option" label, which ImGui hides and takes only as an id; the
  // pushed id keeps the two rows apart.
  ImGui::PushID(id);
  bool clicked = native_dialog_radio_button("##option", selected, true, text);
  ImGui::SameLine();
  ImGui::BeginGroup();
  // The wrap position is a window x, not a width. Adding the cursor's x lets the text run 456
  // points from where it starts beside the radio button.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + native_folder_options_wrap_width);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  // This asks about the last item, which is the group just closed, so it has to stay directly
  // after EndGroup. The radio button's own click is already in `clicked`.
  if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) clicked = true;
  ImGui::PopID();
  return clicked;
}

void general_page(NativeFolderOptionsDialog& dialog, bool search_history_empty,
                  NativeFolderOptionsDialogAnswer& answer) {
  // When BeginTable returns false, EndTable must not be called. Leaving before the style push
  // keeps the style stack balanced too.
  if (!ImGui::BeginTable("folder_options_general_grid", 2, ImGuiTableFlags_SizingFixedFit)) return;
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(7, 3));
  // 1. Where a new window opens: side by side.
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::TextUnformatted(native_text("dialog.folder_options.open_to").c_str());
  ImGui::TableSetColumnIndex(1);
  // The index doubles as the enum value, so the labels must stand in enum order: 0 is Home, 1
  // ThisPc, 2 LastFolder.
  for (std::size_t at = 0; at < dialog.start_location_labels.size(); ++at) {
    if (at > 0) ImGui::SameLine();
    const auto value = static_cast<NativeFolderOptionsStartLocation>(at);
    if (native_dialog_radio_button(dialog.start_location_labels[at], dialog.start_location == value)) {
      dialog.start_location = value;
    }
  }
  // 2. How folders open: one below the other.
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::TextUnformatted(native_text("dialog.folder_options.browse_folders").c_str());
  ImGui::TableSetColumnIndex(1);
  for (std::size_t at = 0; at < dialog.browse_labels.size(); ++at) {
    const auto value = static_cast<NativeFolderOptionsBrowseFoldersMode>(at);
    if (native_dialog_radio_button(dialog.browse_labels[at], dialog.browse_mode == value)) dialog.browse_mode = value;
  }
  // 3. Privacy.
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::TextUnformatted(native_text("dialog.folder_options.privacy").c_str());
  ImGui::TableSetColumnIndex(1);
  native_dialog_checkbox(native_text("dialog.folder_options.recent_files"), dialog.show_recent_files);
  native_dialog_checkbox(native_text("dialog.folder_options.frequent_folders"), dialog.show_frequent_folders);
  if (native_dialog_body_button(native_text("dialog.folder_options.clear_search_history"), !search_history_empty)) {
    // Only the wish is reported; the history itself is not touched here.
    answer.clear_search_history = true;
  }
  ImGui::PopStyleVar();
  ImGui::EndTable();
}

// Each row edits the slot of its kind, not of its position: the seventh row is ShowHoverBars with
// slot 7, because ShowLibraries with slot 6 is not on the page.
void view_page(NativeFolderOptionsDialog& dialog, NativeFolderOptionsDialogAnswer& answer) {
  heading(native_text("dialog.folder_options.advanced_settings"));
  for (const NativeFolderOptionsViewCheckboxKind kind : native_folder_options_view_page_checkboxes) {
    native_dialog_checkbox(native_folder_options_view_checkbox_label(kind), dialog.checkbox(kind));
  }
  ImGui::Dummy(ImVec2(0, kHeadingGap));
  if (native_dialog_body_button(native_text("dialog.folder_options.clear_icon_cache"), true)) {
    answer.clear_icon_cache = true;
  }
}

void search_page(NativeFolderOptionsDialog& dialog) {
  heading(native_text("dialog.folder_options.how_to_search"));
  // Both rows compare against the one mode field, so they exclude each other. Label 0 must be the
  // indexed mode and label 1 the other.
  if (wrapped_radio_value(dialog.search_mode_labels[0], dialog.search.mode == NativeFolderOptionsSearchMode::Indexed,
                          "search-indexed")) {
    dialog.search.mode = NativeFolderOptionsSearchMode::Indexed;
  }
  if (wrapped_radio_value(dialog.search_mode_labels[1],
                          dialog.search.mode == NativeFolderOptionsSearchMode::AlwaysContents, "search-always")) {
    dialog.search.mode = NativeFolderOptionsSearchMode::AlwaysContents;
  }
  ImGui::Separator();
  heading(native_text("dialog.folder_options.non_indexed_locations"));
  native_dialog_checkbox(native_text("dialog.folder_options.include_system"), dialog.search.system_directories);
  native_dialog_checkbox(native_text("dialog.folder_options.include_compressed"), dialog.search.compressed_files);
}

}  // namespace

// Call it once a frame inside an open ImGui window. There is no early return, so the style pushed
// at the top is popped on the way out.
NativeFolderOptionsDialogAnswer show_folder_options_dialog(NativeFolderOptionsDialog& dialog,
                                                           bool search_history_empty) {
  NativeFolderOptionsDialogAnswer answer;
  // Only the vertical spacing is replaced; the horizontal one stays as the style has it.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, kItemSpacing));
  ImGui::Dummy(ImVec2(native_folder_options_min_width, 0));

  // The tab row: a label that names no tab (the language changed) is text.
  for (std::size_t at = 0; at < dialog.tab_labels.size(); ++at) {
    if (at > 0) ImGui::SameLine();
    const std::string& label = dialog.tab_labels[at];
    if (const std::optional<NativeFolderOptionsTab> tab = native_folder_options_tab_from_label(label)) {
      // The page is drawn further down, so a click shows the new tab in the same frame.
      if (native_dialog_tab_button(label, dialog.selected_tab == *tab)) dialog.selected_tab = *tab;
    } else {
      ImGui::TextUnformatted(label.c_str());
    }
  }
  ImGui::Separator();

  // The fixed height keeps the button row in place when the tab changes. EndChild is due whatever
  // BeginChild returns, so its result is not tested.
  ImGui::BeginChild("folder_options_content", ImVec2(native_folder_options_min_width, native_folder_options_page_height),
                    false);
  switch (dialog.selected_tab) {
    case NativeFolderOptionsTab::General: general_page(dialog, search_history_empty, answer); break;
    case NativeFolderOptionsTab::View: view_page(dialog, answer); break;
    default: search_page(dialog); break;
  }
  ImGui::EndChild();
  ImGui::Separator();

  // OK, Cancel, Apply at the right edge; a click is told by its text.
  const std::array<std::string, 3> labels = native_folder_options_dialog_button_labels();
  NativeDialogLayout row;
  row.content_width = native_folder_options_min_width;
  const NativeDialogButton buttons[] = {{labels[0], true}, {labels[1], true}, {labels[2], true}};
  if (const std::optional<std::string> clicked = native_functional_dialog_button_row(row, buttons)) {
    // The labels were fetched in this same call, so they are in the language compared against
    // here. Without a click all three flags stay false.
    answer.ok = *clicked == native_text("common.ok");
    answer.cancel = *clicked == native_text("common.cancel");
    answer.apply = *clicked == native_text("common.apply");
  }
  ImGui::PopStyleVar();
  return answer;
}

}  // namespace quillmere::native
