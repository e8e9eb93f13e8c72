/*
 * Runs a keyboard command of the Items view by handing it to the matching move of
 * keyboard_selection. Three small lambdas bind the arguments the moves share, so a case states
 * only direction, selection mode and which cursor to start from. The move changes the selection
 * state passed in, and its landing path goes back to the caller.
 */
#include "native/file_list/keyboard_commands.h"

namespace quillmere::native {

// Relies on the order of the enumeration: a kind placed between these two counts as a keyboard
// command, yet the switch below returns none for it until it has a case.
bool native_is_items_view_keyboard_command(const NativeQuillmereCommand& command) {
  return command.kind >= NativeCommandKind::SelectNextItem && command.kind <= NativeCommandKind::MoveFileListFocusToEdge;
}

// The two levels of the result differ: an empty outer value means the command is not handled here,
// an empty inner one that the move ran on an empty list. A caller has to test both.
std::optional<std::optional<std::filesystem::path>> run_items_view_keyboard_command(
    const NativeQuillmereCommand& command, NativeEntryList entries, NativeItemsViewSelection& selection,
    const NativeItemsViewContext& context) {
  constexpr auto Replace = NativeSelectionMode::Replace;
  constexpr auto Range = NativeSelectionMode::Range;
  const auto offset = [&](bool forward, NativeSelectionMode mode, bool from_keyboard_focus) {
    return select_offset_displayed_entry_with_endpoint_mode(entries, selection, context, forward, mode,
                                                            from_keyboard_focus, 1);
  };
  const auto edge = [&](bool to_first, NativeSelectionMode mode, bool from_keyboard_focus) {
    return select_edge_displayed_entry_with_endpoint_mode(entries, selection, context, to_first, mode,
                                                          from_keyboard_focus);
  };
  // Pages take no cursor flag; they start from the folder focus when it is shown.
  const auto page = [&](bool forward, NativeSelectionMode mode) {
    return select_paged_displayed_entry_with_mode(entries, selection, context, forward, mode);
  };
  switch (command.kind) {
    case NativeCommandKind::SelectNextItem: return offset(true, Replace, false);
    case NativeCommandKind::SelectPreviousItem: return offset(false, Replace, false);
    case NativeCommandKind::SelectNextGridRowItem:
      // The move checks again whether rows form a grid and goes by one item if they do not.
      return select_grid_row_displayed_entry(entries, selection, context, true);
    case NativeCommandKind::SelectPreviousGridRowItem:
      return select_grid_row_displayed_entry(entries, selection, context, false);
    case NativeCommandKind::SelectNextPageItem: return page(true, Replace);
    case NativeCommandKind::SelectPreviousPageItem: return page(false, Replace);
    case NativeCommandKind::SelectNextPageRangeItem: return page(true, Range);
    case NativeCommandKind::SelectPreviousPageRangeItem: return page(false, Range);
    case NativeCommandKind::SelectNextRangeItem: return offset(true, Range, false);
    case NativeCommandKind::SelectPreviousRangeItem: return offset(false, Range, false);
    // The last flag starts the move from the keyboard focus. With anchor and folder focus at 2 and
    // the keyboard focus at 5, this selects 2 to 6, where SelectNextRangeItem selects 2 to 3.
    case NativeCommandKind::SelectNextFocusedRangeItem: return offset(true, Range, true);
    case NativeCommandKind::SelectPreviousFocusedRangeItem: return offset(false, Range, true);
    // The target is an end of the list either way, so the flag only decides where the range starts
    // when the anchor is not shown.
    case NativeCommandKind::SelectFirstFocusedRangeItem: return edge(true, Range, true);
    case NativeCommandKind::SelectLastFocusedRangeItem: return edge(false, Range, true);
    case NativeCommandKind::SelectFirstRangeItem: return edge(true, Range, false);
    case NativeCommandKind::SelectLastRangeItem: return edge(false, Range, false);
    case NativeCommandKind::ToggleFocusedItemSelection:
      return toggle_focused_displayed_entry_selection(entries, selection, context);
    case NativeCommandKind::SelectFirstItem: return edge(true, Replace, false);
    case NativeCommandKind::SelectLastItem: return edge(false, Replace, false);
    case NativeCommandKind::MoveFileListFocus: return move_file_list_focus(entries, selection, context, command.value != 0);
    case NativeCommandKind::MoveFileListFocusToEdge:
      return move_file_list_focus_to_edge(entries, selection, context, command.value != 0);
    default: break;
  }
  return std::nullopt;
}

}  // namespace quillmere::native
