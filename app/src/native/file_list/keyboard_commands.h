#pragma once
// The twenty-one commands of the Items view's keys (SelectNextItem to
// MoveFileListFocusToEdge) and the move each runs.

#include <filesystem>
#include <optional>
#include <span>

#include "model/file_entry.h"
#include "native/commands/command.h"
#include "native/file_list/entry_list.h"
#include "native/file_list/keyboard_selection.h"

namespace quillmere::native {

// Whether the command is one of the Items view's keyboard moves.
bool native_is_items_view_keyboard_command(const NativeQuillmereCommand& command);

// Runs the move of the command; none (and nothing changes) for any other
// command, otherwise what the move landed on (none for an empty list).
std::optional<std::optional<std::filesystem::path>> run_items_view_keyboard_command(
    const NativeQuillmereCommand& command, NativeEntryList entries, NativeItemsViewSelection& selection,
    const NativeItemsViewContext& context);

}  // namespace quillmere::native
