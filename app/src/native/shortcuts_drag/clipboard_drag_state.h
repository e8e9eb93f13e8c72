#pragma once
// The window's part of the clipboard and of drag and drop: the desktop's
// clipboard with its change counts and a reading in progress, the drags,
// and where a paste or a drop is handed over to the file operations, which
// plan, queue and run it (conflicts, progress, undo).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "clipboard/payload.h"
#include "io_error.h"
#include "native/shortcuts_drag/drag_drop_state.h"
#include "native/shortcuts_drag/pasteboard_sync.h"

namespace quillmere::native {

enum class NativeFileTransferKind : std::uint8_t {
  // The window's clipboard pasted into a folder (the current folder, or a
  // folder of the navigation pane).
  Paste = 0,
  // Items dragged onto a folder, from the window or from another program.
  Drop = 1,
};

// What the file operations are asked to do: put the sources, in order, into
// the destination folder, each under its own name, by copying or moving.
struct NativeFileTransferRequest {
  NativeFileTransferKind kind = NativeFileTransferKind::Paste;
  std::vector<std::filesystem::path> sources;
  // Copy or Move; for a paste the window's clipboard's (Move after a Cut).
  DropEffect effect = DropEffect::Copy;
  std::filesystem::path destination;
  // A paste onto a folder of the navigation pane rather than the folder shown.
  bool into_navigation_folder = false;

  bool operator==(const NativeFileTransferRequest&) const = default;
};

using NativeFileTransferHandOff = std::function<Status(const NativeFileTransferRequest&)>;

struct NativeClipboardDragState {
  NativePasteboardState pasteboard;
  NativeDragDropState drags;
  // A drag handed to the clipboard when it left the window: set until the
  // primary button is released, so that the same drag is not handed over
  // again in every frame it stays outside.
  bool drag_left_window = false;
  // The file operations' entry for pastes and drops; none answers
  // Unsupported "command is not available yet".
  NativeFileTransferHandOff transfer_hand_off;
};

}  // namespace quillmere::native
