#pragma once
// The bodies of the file-operation dialogs, drawn inside the dialog frame's
// window: the delete confirmation, the paste conflict, the operation
// progress and the two error dialogs. A body only reports what was clicked
// (and edits the one flag it is given); the window acts on it after the
// window, in the same frame.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "native/dialogs/dialog_frame.h"
#include "native/dialogs/file_operation_summaries.h"

namespace quillmere::native {

// The amber "!" beside the delete question.
inline constexpr ImU32 native_delete_warning_glyph_colour = IM_COL32(170, 96, 0, 255);
inline constexpr float native_delete_warning_glyph_size = 24;

struct NativeDeleteConfirmationAnswer {
  bool confirmed = false;
  bool cancelled = false;
};

NativeDeleteConfirmationAnswer show_delete_confirmation_dialog(const NativeDialogLayout& layout,
                                                               const NativeDeleteConfirmationSummary& summary);

struct NativePasteConflictAnswer {
  std::optional<PasteConflictChoice> choice;
  bool cancelled = false;
};

// `apply_to_all` is the check box's value, edited in place.
NativePasteConflictAnswer show_paste_conflict_dialog(const NativeDialogLayout& layout,
                                                     const NativePasteConflictSummary& summary, bool& apply_to_all);

// One label and value row of a dialog's grid.
struct NativeDialogGridRow {
  std::string_view label;
  std::string_view value;
};

struct NativeOperationProgressView {
  std::string_view headline;
  std::uint8_t percent = 0;  // 0 to 100
  std::string_view detail;
  std::span<const NativeDialogGridRow> rows;
  bool cancellable = true;
};

struct NativeOperationProgressAnswer {
  bool toggle_details = false;
  bool cancel = false;
};

NativeOperationProgressAnswer show_operation_progress_dialog(const NativeDialogLayout& layout,
                                                             const NativeOperationProgressView& view,
                                                             bool details_shown);

// The two error dialogs (and any other of the same shape): a heading, a
// message, the grid of the target and the error, and the buttons.
struct NativeErrorDialogView {
  std::string_view heading;
  std::string_view message;
  const char* grid_id = "error_dialog_grid";
  std::string_view target_label;
  std::string_view target_text;
  std::string_view error_text;
};

// The clicked button's label, or none.
std::optional<std::string> show_error_dialog(const NativeDialogLayout& layout, const NativeErrorDialogView& view,
                                             std::span<const NativeDialogButton> buttons);

// The grid of label and value rows, each cell a plain label; values wrap
// inside the content width.
void native_dialog_label_value_grid(const char* id, std::span<const NativeDialogGridRow> rows, float column_spacing,
                                    float row_spacing, float width);

}  // namespace quillmere::native
