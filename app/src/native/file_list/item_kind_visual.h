#pragma once
// The built-in picture of an item where no icon image or thumbnail is
// available: a folder, a drive, an image, an archive, source code or a
// plain document, painted to fill a square at the cursor.

#include <imgui.h>

#include "model/file_entry.h"

namespace quillmere::native {

enum class NativeItemVisualKind : unsigned char { Folder, Drive, Image, Archive, SourceCode, Document };

NativeItemVisualKind native_item_visual_kind(const FileEntry& entry);

// Paints into the square of `side` points at `at`; the text colour of the
// theme draws the outlines, so each theme keeps its contrast.
void native_paint_item_visual(ImDrawList& draw, ImVec2 at, float side, NativeItemVisualKind kind);

// Paints at the cursor and takes the square as an item.
void show_item_kind_visual(const FileEntry& entry, float side, bool as_drive);

}  // namespace quillmere::native
