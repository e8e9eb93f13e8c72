#pragma once
// The inline rename: the item whose name field is open and the text being
// edited (the view draws the field and writes the text each frame), and a
// click on the only selected item that opens the field 350 ms later.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "io_error.h"
#include "native/app_state/instant.h"

namespace quillmere::native {

struct NativeRenameState {
  std::filesystem::path path;
  std::string text;  // starts as the item's current name
};

struct NativeInlineRenameState {
  std::optional<NativeRenameState> rename;
  std::optional<std::pair<std::filesystem::path, NativeInstant>> pending_rename_click;
  // The interface frame that last drew the field: a field not drawn in the
  // frame before takes the keyboard and selects the name before its
  // extension.
  int field_drawn_frame = -2;
  // Where the selection the field starts with ends, until the field has the
  // keyboard and takes it (a frame after it was asked to).
  std::optional<int> select_name_to;
};

// How long a second click on the selected item waits before renaming it.
inline constexpr std::chrono::milliseconds native_click_to_rename_delay{350};

// The name a rename starts from: the last component as UTF-8 (bytes that are
// not UTF-8 replaced) with Hangul composed; "/" without one.
std::string native_rename_current_name(const std::filesystem::path& path);

// The rename's move, at once when it is one rename: the item's new path.
// None when the engine would have to copy (the new name on another volume):
// the copy is stopped at its first report, before anything is made, and
// the caller runs the move on a worker instead.
Result<std::optional<std::filesystem::path>> native_rename_move_in_place(const std::filesystem::path& source,
                                                                         const std::filesystem::path& destination);

}  // namespace quillmere::native
