/*
 * Paints a simple picture for an item out of filled shapes and outlines, using ImGui draw lists.
 * An entry is first reduced to a visual kind, and the painter then works from that kind alone, in
 * fractions of the square's side, so one set of numbers serves every size. The drive picture is
 * reached only when the caller asks for it, because nothing in an entry selects it.
 */
#include "native/file_list/item_kind_visual.h"

#include <algorithm>

namespace quillmere::native {

// The directory flag is tested before the kind, so a directory gets the folder picture whatever
// its kind says. Document and Other share the plain page.
NativeItemVisualKind native_item_visual_kind(const FileEntry& entry) {
  if (entry.is_dir) return NativeItemVisualKind::Folder;
  switch (entry.kind) {
    case FileKind::Image: return NativeItemVisualKind::Image;
    case FileKind::Archive: return NativeItemVisualKind::Archive;
    case FileKind::SourceCode: return NativeItemVisualKind::SourceCode;
    case FileKind::Folder: return NativeItemVisualKind::Folder;
    case FileKind::Document:
    case FileKind::Other: break;
  }
  return NativeItemVisualKind::Document;
}

void native_paint_item_visual(ImDrawList& draw, ImVec2 at, float side, NativeItemVisualKind kind) {
  const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
  // Sides below 8 are painted as 8, which keeps the shapes from collapsing.
  const float s = std::max(side, 8.0f);
  // Outlines stay 1 thick up to a side of 48 and then grow with it: 96 gives 2.
  const float line = std::max(1.0f, s / 48);
  // Maps fractions of the square to screen points: with at.x 100 and a side of 64, x 0.5 lands on
  // 132.
  auto p = [&](float x, float y) { return ImVec2(at.x + x * s, at.y + y * s); };
  switch (kind) {
    case NativeItemVisualKind::Folder: {
      const ImU32 back = IM_COL32(220, 168, 40, 255);
      const ImU32 front = IM_COL32(248, 204, 80, 255);
      // Painted back to front: the tab, the back panel, then a lighter front that starts 0.10
      // lower and leaves a strip of the back visible. Another order would hide the front or the
      // tab's join.
      draw.AddRectFilled(p(0.08f, 0.22f), p(0.44f, 0.34f), back, s * 0.04f);
      draw.AddRectFilled(p(0.08f, 0.28f), p(0.92f, 0.80f), back, s * 0.04f);
      draw.AddRectFilled(p(0.08f, 0.38f), p(0.92f, 0.80f), front, s * 0.04f);
      return;
    }
    case NativeItemVisualKind::Drive: {
      const ImU32 body = IM_COL32(168, 174, 184, 255);
      const ImU32 face = IM_COL32(104, 112, 124, 255);
      draw.AddRectFilled(p(0.08f, 0.36f), p(0.92f, 0.72f), body, s * 0.06f);
      draw.AddRectFilled(p(0.08f, 0.60f), p(0.92f, 0.72f), face, s * 0.06f);
      draw.AddCircleFilled(p(0.80f, 0.48f), s * 0.035f, IM_COL32(64, 200, 96, 255));
      // The outline comes last so that the two fills do not cover its inner edge.
      draw.AddRect(p(0.08f, 0.36f), p(0.92f, 0.72f), ink, s * 0.06f, 0, line);
      return;
    }
    case NativeItemVisualKind::Image: {
      draw.AddRectFilled(p(0.12f, 0.18f), p(0.88f, 0.82f), IM_COL32(200, 228, 250, 255), s * 0.04f);
      draw.AddTriangleFilled(p(0.16f, 0.78f), p(0.42f, 0.44f), p(0.64f, 0.78f), IM_COL32(72, 150, 88, 255));
      draw.AddTriangleFilled(p(0.46f, 0.78f), p(0.66f, 0.54f), p(0.84f, 0.78f), IM_COL32(52, 120, 70, 255));
      draw.AddCircleFilled(p(0.70f, 0.34f), s * 0.07f, IM_COL32(250, 200, 60, 255));
      draw.AddRect(p(0.12f, 0.18f), p(0.88f, 0.82f), ink, s * 0.04f, 0, line);
      return;
    }
    case NativeItemVisualKind::Archive:
    case NativeItemVisualKind::SourceCode:
    case NativeItemVisualKind::Document: {
      const ImU32 paper = IM_COL32(250, 250, 250, 255);
      draw.AddRectFilled(p(0.22f, 0.10f), p(0.78f, 0.90f), paper, s * 0.03f);
      draw.AddRect(p(0.22f, 0.10f), p(0.78f, 0.90f), ink, s * 0.03f, 0, line);
      // The three page kinds share the paper and differ in mark: a vertical strip for an archive,
      // four lines for the others.
      const ImU32 mark = kind == NativeItemVisualKind::Archive      ? IM_COL32(150, 110, 60, 255)
                         : kind == NativeItemVisualKind::SourceCode ? IM_COL32(60, 110, 190, 255)
                                                                    : IM_COL32(120, 120, 128, 255);
      if (kind == NativeItemVisualKind::Archive) {
        draw.AddRectFilled(p(0.46f, 0.10f), p(0.54f, 0.62f), mark);
      } else {
        for (int i = 0; i < 4; ++i) {
          const float y = 0.30f + 0.12f * static_cast<float>(i);
          // The lines start at heights 0.30, 0.42, 0.54 and 0.66. For source code the middle two
          // begin at 0.38 instead of 0.32, like indented code, and the second and fourth end at
          // 0.62 instead of 0.68.
          const float x = kind == NativeItemVisualKind::SourceCode && (i == 1 || i == 2) ? 0.38f : 0.32f;
          draw.AddRectFilled(p(x, y), p(0.68f - 0.06f * static_cast<float>(i % 2), y + 0.04f), mark);
        }
      }
      return;
    }
  }
}

void show_item_kind_visual(const FileEntry& entry, float side, bool as_drive) {
  // Read before Dummy, which moves the cursor on.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  if (ImDrawList* draw = ImGui::GetWindowDrawList()) {
    native_paint_item_visual(*draw, at, side, as_drive ? NativeItemVisualKind::Drive : native_item_visual_kind(entry));
  }
  // Reserves the space even when nothing was painted, so the layout around it does not shift.
  ImGui::Dummy(ImVec2(side, side));
}

}  // namespace quillmere::native
