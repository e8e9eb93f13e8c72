// The navigation pane: the Home section with the five locations, Quick
// access, Libraries (when the folder options show them), Favorites above a
// splitter, and the folder tree below it. Each section's header switches it
// between expanded, collapsed (header only) and hidden. A click on a row
// navigates; every folder row takes files dropped onto it.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "native/accessibility/accessibility_actions.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/app/native_quillmere_app.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "native/formatting_files/display_text.h"
#include "native/layout/side_pane_layout.h"
#include "native/localization/localization.h"
#include "native/navigation_pane/favorites_split.h"
#include "native/shortcuts_drag/drop_target_marks.h"
#include "native/theme/ui_scale.h"
#include "native/theme/visuals.h"
#include "paths/path_parts.h"
#include "shell/text_drawing.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// Sizes at 100 %; the rows, headers and indents grow with the text scale.
constexpr float kRowHeight = 22;
// Height of a section header at 100 %. It is scaled where it is used, like the row height.
constexpr float kHeaderHeight = 24;
// How far one level of the tree is set in from its parent at 100 %: a row at depth 3 starts 42
// further right than a row at depth 0.
constexpr float kTreeIndent = 14;
// The answer of a section header on which nothing was pressed. It travels in the same byte as a
// mode, so no mode may have this value.
constexpr std::uint8_t kNoModeChange = 255;

// Worked out at each call, so rows follow a change of the scale. The tree's clipper, its scroll
// positions and its drawn rows all take their height from here and have to agree.
float row_height() { return native_scaled(kRowHeight); }

ImVec2 vec(float x, float y) { return ImVec2(x, y); }

// The id in lower-case hexadecimal, 255 as "ff". A 32-bit id needs at most eight digits and the
// terminator, so the buffer has room to spare.
std::string hex_id(ImGuiID id) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", id);
  return text;
}

// Fills the accessibility node of one widget, and does nothing while the tree is inactive. Callers
// add level, actions and the hidden mark afterwards, on the same id.
void describe(ImGuiID id, NativeAccessibilityRole role, std::string label, std::string identifier,
              std::optional<bool> selected = std::nullopt, std::optional<bool> expanded = std::nullopt) {
  NativeAccessibilityTree& tree = native_accessibility_tree();
  if (!tree.active()) return;
  NativeAccessibilityNode& node = tree.node(id);
  node.role = role;
  node.label = std::move(label);
  node.identifier = std::move(identifier);
  node.selected = selected.value_or(false);
  // Kept optional, unlike the selection: no value means the item does not expand at all, while
  // false means it is collapsed.
  node.expanded = expanded;
}

// A small folder in the accent's blues, open when expanded: its texture
// tinted, or drawn when there is none.
void paint_folder_icon(ImDrawList& draw, ImVec2 at, float size, bool open,
                       const std::optional<NativeIconTexture>& texture) {
  // The darker blue is the folder's back and tab, the lighter one its front. A texture is tinted
  // with the lighter one alone.
  const ImU32 back = IM_COL32(30, 126, 181, 255);
  const ImU32 front = IM_COL32(76, 178, 235, 255);
  if (texture) {
    // In a row of 22 the picture is 15.84 wide, rounded to 16 so that it covers whole pixels.
    native_draw_icon_texture(draw, *texture, vec(at.x + size / 2, at.y + size / 2), std::round(size * 0.72f), front);
    return;
  }
  // Drawn at 100 % and grown about the corner.
  NativeScaledDrawing grow(draw, at);
  // The scaled drawing enlarges what follows, so the size is first taken back to 100 %: a row of
  // 33 at a scale of 1.5 is drawn as 22 and grown to 33. Without the division the scale would
  // count twice.
  size /= native_ui_scale();
  const float w = size * 0.78f;
  const float h = size * 0.58f;
  const ImVec2 min(at.x + (size - w) / 2, at.y + (size - h) / 2 + 1);
  // The tab: it stands 2 above the body and covers the left 42 % of it.
  draw.AddRectFilled(vec(min.x, min.y - 2), vec(min.x + w * 0.42f, min.y + 1), back, 1.5f);
  draw.AddRectFilled(min, vec(min.x + w, min.y + h), back, 1.5f);
  // The open front is slanted: its top edge starts 2 in from the left and ends 1 beyond the right
  // side. The closed front is straight and starts a quarter of the way down, which leaves a strip
  // of the back in view.
  if (open) {
    draw.AddQuadFilled(vec(min.x + 2, min.y + h * 0.38f), vec(min.x + w + 1, min.y + h * 0.38f),
                       vec(min.x + w - 1, min.y + h), vec(min.x, min.y + h), front);
  } else {
    draw.AddRectFilled(vec(min.x, min.y + h * 0.25f), vec(min.x + w, min.y + h), front, 1.5f);
  }
}

// The pin at the right end of a Quick access row: its texture in the ink of
// the row, or, without one, a round head on a stem with a cross-piece. Its
// own hover text, in place of the row's path, while the pointer is on it.
constexpr float kPinSize = 16;
// The caller must have pushed an id of its own for the row, because the pin's accessibility id is
// made from a fixed text and would otherwise be the same for every pin.
void show_quick_access_pin(ImDrawList& draw, const ImRect& row, const std::optional<NativeIconTexture>& texture,
                           ImU32 ink, ImU32 outline) {
  const float size = native_scaled(kPinSize);
  // At 100 % the pin is 16 wide and ends 6 short of the row's right end; in a row of 22 it has 3
  // above and 3 below.
  const ImVec2 min(row.Max.x - size - native_scaled(6), row.Min.y + (row.GetHeight() - size) / 2);
  const ImVec2 max(min.x + size, min.y + size);
  // The left side of the pin is what is compared here: when it would touch or pass the row's left
  // end, the row is too narrow and gets no pin.
  if (max.x - size <= row.Min.x) return;
  const float centre = (min.x + max.x) / 2;
  if (texture) {
    native_draw_icon_texture(draw, *texture, vec(centre, (min.y + max.y) / 2), size, ink);
  } else {
    // At 100 % the head's centre is 6 below the top and its radius 3.5, so the stem runs from 9.5
    // to 15.5, inside the 16 of the pin, with the cross-piece at 14.5.
    const float head_radius = native_scaled(3.5f);
    const float stem = native_scaled(6);
    const float stroke = native_scaled(1.5f);
    const ImVec2 head(centre, min.y + native_scaled(6));
    draw.AddCircleFilled(head, head_radius, ink, 16);
    const float bottom = head.y + head_radius;
    draw.AddLine(vec(centre, bottom), vec(centre, bottom + stem), outline, stroke);
    const float cross = bottom + native_scaled(5);
    draw.AddLine(vec(centre - native_scaled(3), cross), vec(centre + native_scaled(3), cross), outline, stroke);
  }
  const std::string label = native_text("navigation.pinned_quick_access");
  // Tested by rectangle, not with a button, so a click on the pin still belongs to the row. It has
  // to run after the row was shown: a later tooltip text replaces the earlier one of the same
  // frame.
  if (ImGui::IsMouseHoveringRect(min, max) && ImGui::IsWindowHovered()) ImGui::SetTooltip("%s", label.c_str());
  // The pin is the row's look: nothing a screen reader stops on.
  const ImGuiID id = ImGui::GetID("quick-access-pin");
  describe(id, NativeAccessibilityRole::StaticText, label, "navigation-quick-access-pin");
  // Set after the node was described, which leaves this mark alone.
  if (NativeAccessibilityTree& tree = native_accessibility_tree(); tree.active()) tree.node(id).hidden = true;
}

// A glyph for each fixed location, painted in the text colour.
void paint_location_icon(ImDrawList& draw, ImVec2 at, float size, NativeNavigationIcon icon, ImU32 ink) {
  const ImVec2 c(at.x + size / 2, at.y + size / 2);
  // Drawn at 100 % (a row of 22) and grown about the centre.
  NativeScaledDrawing grow(draw, c);
  // Back to 100 %, as the drawing is grown afterwards. A row of 22 gives a reach of about 7 from
  // the centre, and the strokes below are chosen for that size.
  size /= native_ui_scale();
  const float r = size * 0.32f;
  switch (icon) {
    case NativeNavigationIcon::Home:
      draw.AddTriangle(vec(c.x - r, c.y - 1), vec(c.x, c.y - r - 1), vec(c.x + r, c.y - 1), ink, 1.3f);
      draw.AddRect(vec(c.x - r * 0.7f, c.y - 1), vec(c.x + r * 0.7f, c.y + r), ink, 0, 0, 1.3f);
      break;
    case NativeNavigationIcon::Gallery:
      draw.AddRect(vec(c.x - r, c.y - r * 0.8f), vec(c.x + r, c.y + r * 0.8f), ink, 2, 0, 1.3f);
      draw.AddTriangleFilled(vec(c.x - r * 0.7f, c.y + r * 0.6f), vec(c.x - r * 0.1f, c.y - r * 0.1f),
                             vec(c.x + r * 0.5f, c.y + r * 0.6f), ink);
      break;
    case NativeNavigationIcon::ThisPc:
      draw.AddRect(vec(c.x - r, c.y - r * 0.8f), vec(c.x + r, c.y + r * 0.4f), ink, 1, 0, 1.3f);
      draw.AddLine(vec(c.x - r * 0.5f, c.y + r * 0.9f), vec(c.x + r * 0.5f, c.y + r * 0.9f), ink, 1.3f);
      break;
    case NativeNavigationIcon::Network:
      draw.AddCircle(c, r, ink, 16, 1.3f);
      draw.AddLine(vec(c.x - r, c.y), vec(c.x + r, c.y), ink, 1.0f);
      draw.AddLine(vec(c.x, c.y - r), vec(c.x, c.y + r), ink, 1.0f);
      break;
    case NativeNavigationIcon::Trash:
      draw.AddRect(vec(c.x - r * 0.7f, c.y - r * 0.5f), vec(c.x + r * 0.7f, c.y + r), ink, 1, 0, 1.3f);
      draw.AddLine(vec(c.x - r, c.y - r * 0.6f), vec(c.x + r, c.y - r * 0.6f), ink, 1.3f);
      break;
    // Other icons draw nothing. A caller that wants a picture for one of them has to pass an icon
    // handled above, as the full-root button does with ThisPc.
    default: break;
  }
}

}  // namespace

// Sets the region alone. Whether the ring is on Home or on a tree row is decided by
// keyboard_on_tree_row, which the tree's own clicks set themselves.
void NativeQuillmereApp::claim_navigation_pane_focus_from_click() {
  keyboard_focus.focus_region = NativeFocusRegion::NavigationPane;
}

// Call it after the mode was stored, with the new mode. It replaces the status message and clears
// the last error.
void NativeQuillmereApp::navigation_section_action_feedback(const std::string& title,
                                                            NativeNavigationSectionMode mode) {
  const char* mode_key = mode == NativeNavigationSectionMode::Expanded  ? "navigation.section_status.expanded"
                         : mode == NativeNavigationSectionMode::Compact ? "navigation.section_status.compact"
                                                                        : "navigation.section_status.closed";
  status.status_message =
      native_format_text("navigation.section_status_message", {{"title", title}, {"mode", native_text(mode_key)}});
  status.error_message.reset();
  // Hiding is also told by a toast, stamped with the present time; the other two modes change the
  // status line alone.
  if (mode == NativeNavigationSectionMode::Closed) {
    status.toast = std::pair(native_format_text("navigation.section_hidden_toast", {{"title", title}}), now());
  }
}

namespace {

// The header of a section: its title (a click toggles expanded and
// collapsed) and the three mode buttons; the mode asked for, or 255.
std::uint8_t show_section_header(const std::string& title, NativeNavigationSectionMode mode) {
  // A closed section draws nothing and leaves the cursor where it was. To show the header of a
  // closed section, pass another mode, as the pane does for Home.
  if (mode == NativeNavigationSectionMode::Closed) return kNoModeChange;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float header_height = native_scaled(kHeaderHeight);
  // The least width, 77, is the 70 of the button strip and the 7 of the title's inset. In a
  // narrower pane the header runs over the edge instead of folding up.
  const float width = std::max(ImGui::GetContentRegionAvail().x - native_scaled(14), native_scaled(77));
  const ImRect rect(at, vec(at.x + width, at.y + header_height));
  // Reserves the whole header in the layout once. The title and the buttons are then placed by
  // hand on top of it.
  ImGui::ItemSize(rect);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const NativeWindows11Visuals& visuals = native_current_windows11_visuals();
  draw.AddRectFilled(rect.Min, rect.Max, visuals.dark_mode ? IM_COL32(255, 255, 255, 10) : IM_COL32(4, 4, 4, 8), 3);
  draw.AddRect(rect.Min, rect.Max, visuals.dark_mode ? IM_COL32(255, 255, 255, 36) : IM_COL32(24, 24, 24, 48), 3);

  std::uint8_t result = kNoModeChange;
  // The strip at 100 %: three buttons of 22, two gaps of 1 between them and 2 at the right end
  // make 70.
  const float strip_left = rect.Max.x - native_scaled(70);
  const float inset = native_scaled(7);
  // The title's click area keeps a width of at least 1, because ImGui does not accept an invisible
  // button of zero size. At the least header width of 77 it is exactly 1.
  const ImRect title_rect(
      vec(rect.Min.x + inset, rect.Min.y + native_scaled(4)),
      vec(std::max(strip_left - native_scaled(6), rect.Min.x + inset + 1), rect.Max.y - native_scaled(4)));
  // The title keeps the sections apart: the ids inside, such as "mode", are the same texts in
  // every header.
  ImGui::PushID(title.c_str());
  ImGui::SetCursorScreenPos(title_rect.Min);
  const bool expanded = mode == NativeNavigationSectionMode::Expanded;
  bool toggled = ImGui::InvisibleButton("navigation-section-header-title", title_rect.GetSize());
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // A section is a tree item at the top level that expands and collapses.
  describe(ImGui::GetItemID(), NativeAccessibilityRole::TreeItem, title,
           "navigation-section-" + hex_id(ImGui::GetID(title.c_str())), std::nullopt, expanded);
  if (NativeAccessibilityTree& tree = native_accessibility_tree(); tree.active()) {
    const ImGuiID id = ImGui::GetItemID();
    const NativeAccessibilityAction toggle =
        expanded ? NativeAccessibilityAction::Collapse : NativeAccessibilityAction::Expand;
    NativeAccessibilityNode& node = tree.node(id);
    node.actions = {NativeAccessibilityAction::Click, toggle};
    node.level = 1;
    // Both requests are taken before they are combined. Joined in one expression, a click would
    // stop the second call and leave its request waiting.
    const bool clicked = native_take_accessibility_requests(tree, id, NativeAccessibilityAction::Click) > 0;
    const bool folded = native_take_accessibility_requests(tree, id, toggle) > 0;
    toggled = clicked || folded || toggled;
  }
  // The title switches between two modes: expanded becomes compact, and anything else becomes
  // expanded. A mode button pressed below would overwrite this result.
  if (toggled) {
    result = static_cast<std::uint8_t>(expanded ? NativeNavigationSectionMode::Compact
                                                : NativeNavigationSectionMode::Expanded);
  }
  const float text_y = rect.Min.y + (header_height - ImGui::GetTextLineHeight()) / 2;
  // A title longer than its area is cut off there, so that it does not run under the buttons.
  draw.PushClipRect(title_rect.Min, title_rect.Max, true);
  shell::draw_text(draw, vec(title_rect.Min.x, text_y), ImGui::GetColorU32(ImGuiCol_Text), title.c_str());
  draw.PopClipRect();

  // Hide, Collapse, Expand from the right.
  struct Control {
    NativeNavigationSectionMode mode;
    const char* tooltip_key;
    const char* action_key;
  };
  const Control controls[] = {
      {NativeNavigationSectionMode::Closed, "navigation.close_section", "navigation.section_action.close"},
      {NativeNavigationSectionMode::Compact, "navigation.compact_section", "navigation.section_action.compact"},
      {NativeNavigationSectionMode::Expanded, "navigation.expand_section", "navigation.section_action.expand"},
  };
  const ImVec2 control_size = native_scaled(vec(22, 20));
  // Laid out from right to left. At 100 % the buttons start 24, 47 and 70 from the header's right
  // end, the last of them at the left side of the strip.
  float right = rect.Max.x - 2;
  const float top = rect.Min.y + (header_height - control_size.y) / 2;
  const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
  for (const Control& control : controls) {
    const ImVec2 min(right - control_size.x, top);
    const ImVec2 max(right, top + control_size.y);
    ImGui::SetCursorScreenPos(min);
    ImGui::PushID(control.action_key);
    // The button of the current mode answers too, so pressing it stores the same mode again and
    // repeats the status message.
    if (ImGui::InvisibleButton("mode", control_size)) result = static_cast<std::uint8_t>(control.mode);
    const bool hovered = ImGui::IsItemHovered();
    if (hovered) ImGui::SetTooltip("%s", native_text(control.tooltip_key).c_str());
    const bool selected = control.mode == mode;
    // The current mode's fill wins over the hover fill.
    if (selected || hovered) {
      draw.AddRectFilled(min, max,
                         native_imgui_color_u32(selected ? visuals.selection_background : visuals.faint_background), 3);
    }
    // The centre is put on the middle of a pixel: sides at 10 and 32 give 21, then 21.5. The glyph
    // is built symmetrically around that point.
    const ImVec2 c(std::floor((min.x + max.x) / 2) + 0.5f, std::floor((min.y + max.y) / 2) + 0.5f);
    // Held in an optional so that the scaling can be ended by the reset right after the glyph,
    // ahead of the accessibility calls and the next button's fill.
    std::optional<NativeScaledDrawing> grow(std::in_place, draw, c);
    switch (control.mode) {
      case NativeNavigationSectionMode::Closed:
        draw.AddLine(vec(c.x - 3.5f, c.y - 3.5f), vec(c.x + 3.5f, c.y + 3.5f), ink, 1.2f);
        draw.AddLine(vec(c.x - 3.5f, c.y + 3.5f), vec(c.x + 3.5f, c.y - 3.5f), ink, 1.2f);
        break;
      case NativeNavigationSectionMode::Compact: draw.AddLine(vec(c.x - 4, c.y), vec(c.x + 4, c.y), ink, 1.2f); break;
      case NativeNavigationSectionMode::Expanded:
        draw.AddRect(vec(c.x - 4, c.y - 4), vec(c.x + 4, c.y + 4), ink, 1, 0, 1.2f);
        draw.AddLine(vec(c.x - 4, c.y - 1.5f), vec(c.x + 4, c.y - 1.5f), ink, 1.0f);
        break;
    }
    grow.reset();
    // One of the section's three modes, the current one checked.
    describe(ImGui::GetItemID(), NativeAccessibilityRole::RadioButton,
             native_format_text(control.action_key, {{"title", title}}), {}, selected);
    if (NativeAccessibilityTree& tree = native_accessibility_tree(); tree.active()) {
      tree.node(ImGui::GetItemID()).actions = {NativeAccessibilityAction::Click};
    }
    ImGui::PopID();
    right -= control_size.x + 1;
  }
  ImGui::PopID();
  // The buttons have moved the cursor about, so it is set to the left end below the header, one
  // item spacing down, where the section's rows begin.
  ImGui::SetCursorScreenPos(vec(rect.Min.x, rect.Max.y + ImGui::GetStyle().ItemSpacing.y));
  return result;
}

// What a row reports to its caller. The rectangle is needed after the call for the drop feedback,
// the pin and the focus ring, and the id to mark the row's node as focused.
struct RowResponse {
  ImGuiID id = 0;
  bool clicked = false;
  bool hovered = false;
  ImRect rect;
};

// A row of a section: an optional icon, the label, a selection fill; its
// hint text while hovered.
RowResponse show_section_row(const char* id, const std::string& label, const std::string& hint, bool selected,
                             std::optional<NativeNavigationIcon> location_icon, bool folder_icon, float right_edge,
                             const std::optional<NativeIconTexture>& icon_texture = std::nullopt,
                             float trailing_space = 0) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Never below 1, as the invisible button needs a size even when the pane is narrower than the
  // row's start.
  const float width = std::max(right_edge - at.x, 1.0f);
  const float height = row_height();
  RowResponse response;
  response.rect = ImRect(at, vec(at.x + width, at.y + height));
  ImGui::PushID(id);
  response.clicked = ImGui::InvisibleButton("row", vec(width, height));
  response.hovered = ImGui::IsItemHovered();
  const ImGuiID item = ImGui::GetItemID();
  response.id = item;
  // A screen reader's click (or open) goes where the pointer's does.
  if (NativeAccessibilityTree& tree = native_accessibility_tree(); tree.active()) {
    // As in the section header, both requests are taken before they are combined, so that neither
    // stays behind for a later frame.
    const bool clicked = native_take_accessibility_requests(tree, item, NativeAccessibilityAction::Click) > 0;
    const bool opened = native_file_entry_accessibility_open_requested(tree, item);
    response.clicked = clicked || opened || response.clicked;
  }
  ImGui::PopID();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const NativeWindows11Visuals& visuals = native_current_windows11_visuals();
  // Selection comes before hover. The fill leaves 1 free above and below, so the fills of
  // neighbouring rows do not touch.
  if (selected) {
    draw.AddRectFilled(vec(at.x, at.y + 1), vec(at.x + width, at.y + height - 1),
                       native_imgui_color_u32(visuals.selection_background), 4);
  } else if (response.hovered) {
    draw.AddRectFilled(vec(at.x, at.y + 1), vec(at.x + width, at.y + height - 1),
                       ImGui::GetColorU32(ImGuiCol_HeaderHovered, 0.5f), 4);
  }
  const float gap = native_scaled(4);
  float x = at.x + gap;
  const ImU32 ink = selected ? native_selected_text_color() : ImGui::GetColorU32(ImGuiCol_Text);
  // A location icon wins over the folder icon. With neither, as for the libraries, the label
  // starts at the left gap and no room is kept for a picture.
  if (location_icon) {
    if (icon_texture) {
      native_draw_icon_texture(draw, *icon_texture, vec(x + height / 2, at.y + height / 2), native_scaled(16), ink);
    } else {
      paint_location_icon(draw, vec(x, at.y), height, *location_icon, ink);
    }
    x += height + gap;
  } else if (folder_icon) {
    paint_folder_icon(draw, vec(x, at.y), height, false, icon_texture);
    x += height + gap;
  }
  // The label is cut off before the right end, less what the caller keeps free there for a pin.
  // The right side is held at or beyond the left one, so a very narrow row gives an empty area,
  // not a reversed one.
  draw.PushClipRect(vec(x, at.y), vec(std::max(at.x + width - 2 - trailing_space, x), at.y + height), true);
  shell::draw_text(draw, vec(x, at.y + (height - ImGui::GetTextLineHeight()) / 2), ink, label.c_str());
  draw.PopClipRect();
  // Set while the row is shown, so a caller can still replace it in the same frame with a hint for
  // a part of the row.
  if (response.hovered && !hint.empty()) ImGui::SetTooltip("%s", hint.c_str());
  describe(item, NativeAccessibilityRole::TreeItem, label, "navigation-location-" + hex_id(ImGui::GetID(label.c_str())),
           selected);
  if (NativeAccessibilityTree& tree = native_accessibility_tree(); tree.active()) {
    NativeAccessibilityNode& node = tree.node(item);
    node.level = 2;  // under its section
    node.actions = {NativeAccessibilityAction::Click};
    node.custom_actions = {native_accessibility_open_action};
    node.custom_action_descriptions = {native_text("command.open")};
  }
  return response;
}

// The same four edges in the app's own rectangle type, which the focus indicator takes.
NativeRect native_rect(const ImRect& rect) { return {rect.Min.x, rect.Min.y, rect.Max.x, rect.Max.y}; }

}  // namespace

// Draws the sections from top to bottom and acts on most clicks at once, while drawing. The
// entries of Quick access, Libraries and Favorites are local lists, so a navigation or a changed
// pin list does not disturb the loop that runs over them. The folder tree comes last and takes the
// height that remains.
void NativeQuillmereApp::show_navigation_pane_body(float min_width, float width, float splitter_thickness) {
  (void)min_width;
  (void)width;
  // One instant for the whole pane, so that the folder tests of all the sections are judged at the
  // same time.
  const NativeInstant instant = now();
  const bool focus_requested = keyboard_focus.focus_request == NativeFocusRegion::NavigationPane;
  // The request is used up here and kept in the local flag, so it acts in one frame. The keyboard
  // goes to the Home row, hence the tree's row gives up the ring.
  if (focus_requested) {
    keyboard_focus.focus_request.reset();
    navigation_tree.keyboard_on_tree_row = false;
  }
  // The right end of the section rows in screen coordinates: the window's far side less its
  // padding.
  const float right_edge = ImGui::GetWindowPos().x + ImGui::GetWindowWidth() - ImGui::GetStyle().WindowPadding.x;
  auto& modes = navigation_pane.navigation_section_modes;

  // Shows one section's header and, if a mode was asked for, stores it and reports it. Storing
  // comes first; the code after the call reads the mode again and so draws the section in its new
  // mode within this frame.
  const auto header = [&](const std::string& title, std::size_t section) {
    const std::uint8_t asked = show_section_header(title, modes[section]);
    if (asked == kNoModeChange) return;
    claim_navigation_pane_focus_from_click();
    modes[section] = static_cast<NativeNavigationSectionMode>(asked);
    navigation_section_action_feedback(title, modes[section]);
  };

  // Home: its header is always there, whatever its mode.
  const std::string home_title = native_text("location.home");
  {
    const NativeNavigationSectionMode home_mode = modes[kNavigationHomeSection];
    // Shown as compact, the header offers every way on: a click on the title or on Expand opens
    // Home, Collapse leaves just the header, and Hide keeps it closed.
    if (home_mode == NativeNavigationSectionMode::Closed) {
      // A hidden Home shows its header collapsed, so it can come back.
      const std::uint8_t asked = show_section_header(home_title, NativeNavigationSectionMode::Compact);
      if (asked != kNoModeChange) {
        claim_navigation_pane_focus_from_click();
        modes[kNavigationHomeSection] = static_cast<NativeNavigationSectionMode>(asked);
        navigation_section_action_feedback(home_title, modes[kNavigationHomeSection]);
      }
    } else {
      header(home_title, kNavigationHomeSection);
    }
  }
  // Read again, not taken from the copy above, because the header may have changed it a moment
  // ago.
  if (modes[kNavigationHomeSection] == NativeNavigationSectionMode::Expanded) {
    struct Location {
      const char* key;
      NativeNavigationIcon icon;
      NativeLocationKind kind;
    };
    const Location locations[] = {
        {"location.home", NativeNavigationIcon::Home, NativeLocationKind::Home},
        {"location.gallery", NativeNavigationIcon::Gallery, NativeLocationKind::Gallery},
        {"location.this_pc", NativeNavigationIcon::ThisPc, NativeLocationKind::ThisPc},
        {"location.network", NativeNavigationIcon::Network, NativeLocationKind::Network},
        {"location.trash", NativeNavigationIcon::Trash, NativeLocationKind::Trash},
    };
    for (const Location& location : locations) {
      const std::string label = native_text(location.key);
      // ImGui gives the keyboard to the item that is submitted next, so this has to stand before
      // the Home row.
      if (location.kind == NativeLocationKind::Home && focus_requested) ImGui::SetKeyboardFocusHere();
      // The row is marked as selected when the page on show is this location. In dark mode the
      // icon comes in its light tone.
      const RowResponse row =
          show_section_row(location.key, label, native_format_text("navigation.open_location", {{"name", label}}),
                           location_kind == location.kind, location.icon, false, right_edge,
                           icon_textures.texture_for_icon(location.icon, native_current_windows11_visuals().dark_mode
                                                                             ? NativeNavigationIconTone::LightForeground
                                                                             : NativeNavigationIconTone::Original));
      // The focus asked for reaches the row a frame later, so the request itself also draws the
      // ring. Otherwise the row must be the focused item while the pane has the keyboard and no
      // tree row holds it. IsItemFocused refers to the last item, which is still this row's
      // button.
      if (location.kind == NativeLocationKind::Home &&
          (focus_requested || (keyboard_focus.focus_region == NativeFocusRegion::NavigationPane &&
                               !navigation_tree.keyboard_on_tree_row && ImGui::IsItemFocused()))) {
        paint_native_focus_indicator(*ImGui::GetWindowDrawList(), native_rect(row.rect), true);
        if (NativeAccessibilityTree& tree = native_accessibility_tree(); tree.active())
          tree.node(row.id).focused = true;
      }
      if (row.clicked) {
        claim_navigation_pane_focus_from_click();
        show_location_page(location.kind);
      }
    }
  }

  // Quick access: only with pins whose folders are there.
  const std::optional<fs::path> current =
      location_kind == NativeLocationKind::Folder ? std::optional(state.current_path) : std::nullopt;
  // On a location page there is no current folder, so no entry can be marked as the current one.
  const std::vector<NativeQuickAccessNavigationEntry> pins =
      native_quick_access_navigation_entries(folder_lists.quick_access_pins, current, navigation_folder_tests, instant);
  // Without pins to show, the separator and the header are left out as well.
  if (!pins.empty() && modes[kNavigationQuickAccessSection] != NativeNavigationSectionMode::Closed) {
    ImGui::Separator();
    header(native_text("common.quick_access"), kNavigationQuickAccessSection);
    if (modes[kNavigationQuickAccessSection] == NativeNavigationSectionMode::Expanded) {
      for (const NativeQuickAccessNavigationEntry& entry : pins) {
        // The label keeps 24 free at 100 %, and 2 more that each row leaves. The pin begins 22
        // from the right end, so 4 remain between the two.
        const RowResponse row = show_section_row(
            entry.path.c_str(), entry.label, native_location_text(entry.path), entry.is_current, std::nullopt, true,
            right_edge, icon_textures.texture_for_asset(NativeNavigationFolderIconAssetId::Folder), native_scaled(kPinSize + 8));
        show_quick_access_navigation_context_menu_for_response(entry.path);
        {
          // The row has already popped its id; the path is pushed again so that each pin gets a
          // node of its own.
          ImGui::PushID(entry.path.c_str());
          const ImU32 ink = entry.is_current ? native_selected_text_color() : ImGui::GetColorU32(ImGuiCol_Text);
          // Head and stem take the same ink as the label, so the pin stays readable on the
          // selection fill.
          show_quick_access_pin(*ImGui::GetWindowDrawList(), row.rect,
                                icon_textures.texture_for_asset(NativeNavigationFolderIconAssetId::Pin), ink, ink);
          ImGui::PopID();
        }
        if (row.clicked) {
          claim_navigation_pane_focus_from_click();
          // Navigates without opening the path in the tree, unlike a library row. The message is
          // set after the navigation, in place of what that may have written.
          if (Status opened = navigate_to_with_history(entry.path); opened) {
            status.status_message = native_text("status.quick_access_opened");
          } else {
            status.error_message = opened.error().display_text();
          }
        }
        paint_navigation_internal_drag_drop_target_feedback(*ImGui::GetWindowDrawList(), row.rect.Min, row.rect.Max,
                                                            entry.is_current, clipboard_drag.drags);
        take_drops_on_folder_row(row.rect.Min, row.rect.Max, entry.path);
      }
    }
  }

  // Libraries, when the folder options show them.
  const std::optional<fs::path> home = native_home_folder_from_environment();
  // The option is tested first: with the libraries switched off their list is not even built.
  if (folder_options.folder_options_view.show_libraries &&
      modes[kNavigationLibrariesSection] != NativeNavigationSectionMode::Closed) {
    const std::vector<NativeFavoriteFolderEntry> libraries =
        native_library_folder_entries(home, navigation_folder_tests, instant);
    // Tested before the header is drawn, so a system without such folders shows no empty section.
    if (!libraries.empty()) {
      ImGui::Separator();
      header(native_text("navigation.libraries"), kNavigationLibrariesSection);
      if (modes[kNavigationLibrariesSection] == NativeNavigationSectionMode::Expanded) {
        for (const NativeFavoriteFolderEntry& entry : libraries) {
          const bool selected = current && paths_equal(*current, entry.path);
          const RowResponse row =
              show_section_row(entry.path.c_str(), entry.label, native_location_text(entry.path), selected,
                               std::nullopt, false, right_edge);
          show_folder_navigation_context_menu_for_response(entry.path);
          if (row.clicked) {
            claim_navigation_pane_focus_from_click();
            // Opens the path in the tree before the navigation; it stays open there even if the
            // folder cannot be opened.
            state.expand_tree_path(entry.path);
            if (Status opened = navigate_to_with_history(entry.path); !opened) {
              status.error_message = opened.error().display_text();
            }
          }
          // A library row takes the file rows' drop-target look.
          const bool hovered = ImGui::IsMouseHoveringRect(row.rect.Min, row.rect.Max) &&
                               ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
          // The hover test above allows for an active item: during a drag the row on which the
          // drag began stays active, and a plain window test would then report no hover.
          paint_internal_drag_drop_target_feedback(*ImGui::GetWindowDrawList(), row.rect.Min, row.rect.Max, hovered,
                                                   true);
          // Drags from inside the app and drops from outside are handled by two calls over the
          // same rectangle, with the library's folder as the target.
          handle_internal_drag_drop_on_folder_rect(row.rect.Min, row.rect.Max, entry.path);
          handle_external_drop_on_folder_rect(row.rect.Min, row.rect.Max, entry.path);
        }
      }
    }
  }

  // Favorites above the folder tree, with a splitter between them.
  const std::vector<NativeFavoriteFolderEntry> favorites = native_favorite_folder_entries_with_user_paths(
      home, folder_lists.favorite_folders, navigation_folder_tests, instant);
  // Taken before the header is shown. The split below is laid out for this mode, while the list
  // looks at the stored one; after a click on Collapse the rows are gone at once and the area
  // shrinks in the next frame.
  const NativeNavigationSectionMode favorites_mode = modes[kNavigationFavoritesSection];
  ImGui::Separator();
  const ImGuiWindowFlags scroll_flags = ImGuiWindowFlags_AlwaysVerticalScrollbar | ImGuiWindowFlags_NoSavedSettings;
  // The folder tree also scrolls sideways when its rows are wider than the pane.
  const ImGuiWindowFlags tree_flags = scroll_flags | ImGuiWindowFlags_HorizontalScrollbar;
  // The areas below sit on the pane's fill; those inside them on the areas'
  // own (or on the pane's, where that is the same colour).
  const ImU32 area_fill = ImGui::GetColorU32(ImGuiCol_ChildBg);
  const ImGuiWindowFlags on_pane =
      native_child_fill_flags(area_fill, native_imgui_color_u32(native_current_windows11_visuals().panel_fill));
  const ImGuiWindowFlags in_area = native_child_fill_flags(area_fill, area_fill);
  // With no favorites to show there is nothing to split: the tree gets all the remaining height.
  // That height is held at 1 or more, because ImGui takes 0 or less for a child's size as a
  // request to fill the rest.
  if (favorites.empty() || favorites_mode == NativeNavigationSectionMode::Closed) {
    ImGui::TextUnformatted(native_text("navigation.folders").c_str());
    ImGui::BeginChild("native_navigation_folder_tree_scroll", vec(0, std::max(ImGui::GetContentRegionAvail().y, 1.0f)),
                      false, tree_flags | on_pane);
    show_navigation_folder_tree();
    ImGui::EndChild();
    return;
  }

  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  // A pane whose upper sections already fill it leaves nothing here; the height is then 0 and not
  // negative.
  const float area_height = std::max(ImGui::GetContentRegionAvail().y, 0.0f);
  const float area_width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const float y0 = top_left.y;
  const float y1 = y0 + area_height;
  // The splitter counts for its thickness only while the favorites are expanded; in the compact
  // mode the split is asked for with 0.
  const NativeFavoritesSplit split = native_favorites_split(
      area_height, favorites_mode == NativeNavigationSectionMode::Expanded ? splitter_thickness : 0,
      navigation_pane.navigation_favorites_split_height, favorites_mode == NativeNavigationSectionMode::Compact);
  float favorites_height = split.favorites_height;
  std::optional<NativeResizablePaneDrag> drag;
  // The drag is applied before either area is drawn, so both already use the new height in this
  // frame and no gap opens between them.
  if (split.splitter) {
    // The strip directly under the favorites, kept within the area at both ends so that a
    // remembered height larger than the pane does not put it outside.
    const ImVec2 min(top_left.x, y0 + std::min(favorites_height, area_height));
    const ImVec2 max(top_left.x + area_width, std::min(min.y + splitter_thickness, y1));
    drag = apply_native_resizable_pane_drag("navigation_favorites_split", min, max, true, favorites_height,
                                            kFavoritesSplitMinimum, split.maximum, +1);
    // The dragged size is brought within the split's limits and remembered; the next frame's split
    // starts from it.
    favorites_height = native_favorites_split_height_after_drag(drag->size, split.maximum);
    navigation_pane.navigation_favorites_split_height = favorites_height;
  }
  const float favorites_bottom = y0 + std::min(favorites_height, area_height);
  // The drag handle may have moved the cursor, so the favorites start again from the corner saved
  // above.
  ImGui::SetCursorScreenPos(top_left);
  ImGui::BeginChild("native_navigation_favorites_split_area", vec(area_width, std::max(favorites_bottom - y0, 1.0f)),
                    false, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar | on_pane);
  // The count is part of the title, and the title is the header's id, so the ids inside the header
  // change when a favorite is added or removed.
  header(native_text("common.favorites") + " (" + std::to_string(favorites.size()) + ")", kNavigationFavoritesSection);
  // The stored mode, after the header had its chance to change it.
  if (modes[kNavigationFavoritesSection] == NativeNavigationSectionMode::Expanded) {
    ImGui::BeginChild("native_navigation_favorites_scroll",
                      vec(0, std::max(favorites_bottom - ImGui::GetCursorScreenPos().y, 1.0f)), false,
                      scroll_flags | in_area);
    // The content region's end, not the window's, because this area shows its scrollbar at all
    // times and the rows must stop before it.
    const float favorites_right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    for (const NativeFavoriteFolderEntry& entry : favorites) {
      const bool selected = current && paths_equal(*current, entry.path);
      // The row ends one row height and 2 short of the right side. The full-root button, a square
      // of one row height, follows after a gap of 2 and so ends exactly at that side.
      const RowResponse row =
          show_section_row(entry.path.c_str(), entry.label, native_location_text(entry.path), selected,
                           std::nullopt, true, favorites_right - row_height() - 2,
                           icon_textures.texture_for_asset(NativeNavigationFolderIconAssetId::Folder));
      show_folder_navigation_context_menu_for_response(entry.path);
      // "Show in full root": the favorite in the tree of the whole disk.
      ImGui::SameLine(0, 2);
      ImGui::PushID(entry.path.c_str());
      // Saved before the button is submitted, since that moves the cursor on; the fill and the
      // picture are placed from here.
      const ImVec2 full_root_at = ImGui::GetCursorScreenPos();
      const float side = row_height();
      const bool full_root = ImGui::InvisibleButton("full-root", vec(side, side));
      if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s", native_text("navigation.open_in_full_root").c_str());
        ImGui::GetWindowDrawList()->AddRectFilled(full_root_at, vec(full_root_at.x + side, full_root_at.y + side),
                                                  ImGui::GetColorU32(ImGuiCol_HeaderHovered, 0.5f), 4);
      }
      describe(ImGui::GetItemID(), NativeAccessibilityRole::Button, native_text("navigation.open_in_full_root"), {});
      {
        // The FullRoot picture is the computer of the Locations row.
        ImDrawList& draw = *ImGui::GetWindowDrawList();
        const ImU32 ink = ImGui::GetColorU32(ImGuiCol_TextDisabled);
        const std::optional<NativeIconTexture> picture = icon_textures.texture_for_icon(
            NativeNavigationIcon::FullRoot, native_current_windows11_visuals().dark_mode
                                                ? NativeNavigationIconTone::LightForeground
                                                : NativeNavigationIconTone::Original);
        // Without a texture the ThisPc glyph is drawn, as the glyph painter has no case for
        // FullRoot.
        if (picture) {
          native_draw_icon_texture(draw, *picture, vec(full_root_at.x + side / 2, full_root_at.y + side / 2),
                                   native_scaled(16), ink);
        } else {
          paint_location_icon(draw, full_root_at, side, NativeNavigationIcon::ThisPc, ink);
        }
      }
      ImGui::PopID();
      // Both parts of the line open the same folder and differ in the tree's root. For /data/music
      // a click on the row makes /data/music the root, while the button keeps the tree at / and
      // shows the folder in its place there.
      if (row.clicked || full_root) {
        claim_navigation_pane_focus_from_click();
        if (Status opened = navigate_in_tree_root(entry.path, full_root ? fs::path("/") : entry.path); !opened) {
          status.error_message = opened.error().display_text();
        }
      }
      // The rectangle is that of the row alone, so the full-root button beside it does not take
      // files.
      paint_navigation_internal_drag_drop_target_feedback(*ImGui::GetWindowDrawList(), row.rect.Min, row.rect.Max,
                                                          selected, clipboard_drag.drags);
      take_drops_on_folder_row(row.rect.Min, row.rect.Max, entry.path);
    }
    ImGui::EndChild();
  }
  // A child has to be ended whatever its beginning returned, so neither of the two calls is made
  // to depend on it.
  ImGui::EndChild();

  // With 400 of height, 150 for the favorites and a splitter of 6, the tree starts at 156 and gets
  // 244. Without a splitter it follows directly. The start is held within the area, and the height
  // at 1 or more.
  const float tree_top = std::min(favorites_bottom + (split.splitter ? splitter_thickness : 0), y1);
  ImGui::SetCursorScreenPos(vec(top_left.x, tree_top));
  ImGui::BeginChild("native_navigation_folder_tree_split_area", vec(area_width, std::max(y1 - tree_top, 1.0f)), false,
                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar | on_pane);
  // ImGui names a child after its parent, so this tree and the one shown without favorites are two
  // windows, each with its own scroll position.
  ImGui::BeginChild("native_navigation_folder_tree_scroll", vec(0, 0), false, tree_flags | in_area);
  show_navigation_folder_tree();
  ImGui::EndChild();
  ImGui::EndChild();

  // Drawn at the end, in the pane's own list, onto the strip the two areas leave free. A fill
  // without opacity is skipped; the line always runs through the middle, at 153 for a strip from
  // 150 to 156.
  if (drag) {
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    if (drag->fill_color.a != 0) {
      draw.AddRectFilled(vec(top_left.x, favorites_bottom), vec(top_left.x + area_width, tree_top),
                         native_imgui_color_u32(drag->fill_color));
    }
    const float middle = (favorites_bottom + tree_top) / 2;
    draw.AddLine(vec(top_left.x, middle), vec(top_left.x + area_width, middle),
                 native_imgui_color_u32(drag->stroke_color), drag->stroke_width);
  }
}

// Opens a folder and makes the tree begin at the given root. The three checks come before the
// first change, so a target that lies outside the root, cannot be read or is not a folder leaves
// the tree as it was.
Status NativeQuillmereApp::navigate_in_tree_root(const fs::path& target, const fs::path& root) {
  // The root may be the target itself or a folder above it: /data/music fits the roots /data/music
  // and /, but not /srv.
  if (!path_starts_with(target, root)) {
    return fail(ErrorKind::InvalidInput, "navigation target is outside the requested tree root");
  }
  std::error_code error;
  const fs::file_status target_status = fs::status(target, error);
  if (error) return fail_code(error);
  if (!fs::is_directory(target_status)) return fail(ErrorKind::InvalidInput, "navigation target is not a folder");
  // The root is set ahead of the navigation, so the folder is opened in a tree that can already
  // hold its row.
  if (Status rooted = state.set_tree_root_path(root); !rooted) return rooted;
  if (Status opened = navigate_to_with_history(target); !opened) return opened;
  // A request only: the tree scrolls when it is next drawn with a row for this path, and keeps the
  // request until then.
  request_navigation_tree_scroll_to_path(target);
  return {};
}

float NativeQuillmereApp::navigation_tree_rows_width(const NativeNavigationTreeRowsSnapshot& snapshot) {
  // Worked out once for a snapshot's rows at a text size: the tree may hold
  // thousands of rows.
  NativeTreeRowsWidth& cached = navigation_tree.rows_width;
  const std::vector<FolderTreeRow>& rows = snapshot.rows;
  const float font_size = ImGui::GetFontSize();
  // The kept width holds as long as the snapshot's key, its number of rows and the font size are
  // unchanged. Whatever else comes to change a row's width has to be added here, or the old value
  // will be returned.
  if (cached.key && *cached.key == snapshot.key && cached.count == rows.size() && cached.font_size == font_size) {
    return cached.width;
  }
  const float row_h = row_height();
  const float indent_step = native_scaled(kTreeIndent);
  float widest = 0;
  // At 100 % a row at depth 2 with a label 60 wide needs 4 + 28 + 22 + 22 + 2 + 60 + 8 = 146. The
  // indent is rounded to 1/32, so a step of 15.4 becomes 15.40625. The drawing of the rows and the
  // scrolling to one use the same rounding, and a change belongs in all three. Without rows the
  // result is 0.
  for (const FolderTreeRow& row : rows) {
    const float indent = std::round(static_cast<float>(row.depth) * indent_step * 32) / 32;
    // The fill's inset, the disclosure, the icon, the label and a margin.
    const float width = 4 + indent + row_h + row_h + 2 + ImGui::CalcTextSize(row.label.c_str()).x + 8;
    widest = std::max(widest, width);
  }
  cached = {snapshot.key, rows.size(), font_size, widest};
  return widest;
}

void NativeQuillmereApp::show_navigation_folder_tree() {
  // Asked for at the start of each drawing, so that a newer set of rows can follow while the
  // present one is still on show.
  request_background_navigation_tree_rows_load();
  Result<std::vector<FolderTreeRow>> built;
  const std::vector<FolderTreeRow>* rows = nullptr;
  // The pointer leads into the snapshot, not to a copy, so it holds only until the snapshot is
  // replaced.
  if (navigation_tree.snapshot) {
    rows = &navigation_tree.snapshot->rows;  // the current rows, or stale ones while a build runs
  } else if (state.entries.size() >= native_quick_listing_first_part) {
    // The tree lists the current folder's subfolders: in a large folder (a
    // start on it) that read is left to the build on its job, whose rows
    // follow in a later frame.
    return;
  } else {
    // Without a snapshot and in a folder below the limit, the rows are built here, within the
    // frame.
    built = navigation_folder_tree_rows();
    // The error is written in the tree's own place, and nothing further is drawn in this frame.
    if (!built) {
      ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(180, 36, 36, 255));
      ImGui::TextWrapped("%s", built.error().display_text().c_str());
      ImGui::PopStyleColor();
      return;
    }
    // Read from the snapshot and not from the result, so a successful build must have filled the
    // snapshot. The width below relies on that as well.
    rows = &navigation_tree.snapshot->rows;
  }

  const NativeWindows11Visuals& visuals = native_current_windows11_visuals();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const float row_h = row_height();
  const float indent_step = native_scaled(kTreeIndent);
  // The rows are as wide as the widest of them, and never narrower than the
  // pane: a deep or long row scrolls the tree sideways.
  const float widest = navigation_tree_rows_width(*navigation_tree.snapshot);
  // Where the rows start on the screen, moved left by the sideways scroll. The drawing uses these
  // coordinates directly, so the scroll has to be taken off here; scrolled by 40, a row starts 40
  // further left.
  const float left = ImGui::GetWindowPos().x + ImGui::GetStyle().WindowPadding.x - ImGui::GetScrollX();
  const float visible_right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  const float right = std::max(visible_right, left + widest);
  const float width = std::max(right - left, 0.0f);
  const ImU32 disclosure_ink = visuals.dark_mode ? IM_COL32(243, 243, 243, 255) : IM_COL32(80, 80, 80, 255);
  const bool high_contrast = native_current_windows11_theme_mode() == NativeWindows11ThemeMode::HighContrast;
  // One condition of the ring on a tree row. The others are looked at for each row: the keyboard
  // must be on the tree, and the row's path must be the remembered one.
  const bool tree_has_focus = keyboard_focus.focus_region == NativeFocusRegion::NavigationPane;
  const ImVec2 mouse = ImGui::GetIO().MousePos;

  // Rows outside the scroll area's view are only spaced, not drawn.
  ImGuiListClipper clipper;
  const auto count = static_cast<int>(rows->size());
  std::optional<int> scroll_to;
  // The rows are searched only while a scroll is waiting, and the first match is taken.
  if (navigation_tree.pending_tree_scroll_path) {
    for (int i = 0; i < count; ++i) {
      if (paths_equal((*rows)[static_cast<std::size_t>(i)].path.path(), *navigation_tree.pending_tree_scroll_path)) {
        scroll_to = i;
        break;
      }
    }
  }
  // If no row matches, perhaps because a stale set is on show, the request stays for a later
  // frame. It is cleared only once the row was found.
  if (scroll_to) {
    // Index times height is right only because all rows are equally high and the spacing between
    // them is set to 0 below.
    const float top = static_cast<float>(*scroll_to) * row_h;
    const float view = ImGui::GetWindowHeight();
    const float scroll = ImGui::GetScrollY();
    // A row already in full view does not move the tree. Otherwise it is brought to the middle:
    // row 50 of height 22 starts at 1100, and in a view of 400 the tree scrolls to 1100 - 189 =
    // 911. Near the top the result would be negative and becomes 0.
    if (top < scroll || top + row_h > scroll + view) ImGui::SetScrollY(std::max(top - (view - row_h) / 2, 0.0f));
    // Sideways too, so that the row's name is in view: its end when the
    // view is wide enough, and never past its start.
    const FolderTreeRow& row = (*rows)[static_cast<std::size_t>(*scroll_to)];
    const float row_start = std::round(static_cast<float>(row.depth) * indent_step * 32) / 32;
    const float name_end = row_start + 4 + 2 * row_h + 2 + ImGui::CalcTextSize(row.label.c_str()).x + 8;
    const float view_width = ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x;
    float scroll_x = ImGui::GetScrollX();
    // The end is handled first and the start after it, so the start wins when both do not fit. In
    // a view of 200 a name from 28 to 328 first gives 128, then 28.
    if (name_end > scroll_x + view_width) scroll_x = name_end - view_width;
    if (row_start < scroll_x) scroll_x = row_start;
    if (scroll_x != ImGui::GetScrollX()) ImGui::SetScrollX(std::max(scroll_x, 0.0f));
    navigation_tree.pending_tree_scroll_path.reset();
  }
  // Row actions wait until the rows are drawn: they change what the rows are.
  std::optional<fs::path> toggle;
  // Kept apart from the toggle: a click on the disclosure folds the row without opening its
  // folder.
  std::optional<fs::path> open;
  // Without spacing the cursor advances by exactly one row height, as the clipper and the scroll
  // positions assume.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, vec(ImGui::GetStyle().ItemSpacing.x, 0));
  clipper.Begin(count, row_h);
  while (clipper.Step()) {
    // Only the part the clipper names is drawn, so the cost of a frame follows the view and not
    // the size of the tree.
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const FolderTreeRow& row = (*rows)[static_cast<std::size_t>(i)];
      const fs::path path = row.path.path();
      // The id goes with the row's position, which shifts when folders above it open or close. The
      // keyboard's row is therefore remembered by its path.
      ImGui::PushID(i);
      const ImVec2 at(left, ImGui::GetCursorScreenPos().y);
      // The current folder is filled; the keyboard's row, while the tree has
      // the keyboard, is ringed, so that the two are told apart. The pane
      // has one ring: while the keyboard is on Home, no row has it.
      const bool focused_row = tree_has_focus && navigation_tree.keyboard_on_tree_row &&
                               navigation_tree.tree_focus_path && paths_equal(*navigation_tree.tree_focus_path, path);
      const bool highlighted = row.selected;
      const ImVec2 fill_min(at.x + 4, at.y + 1);
      const ImVec2 fill_max(at.x + std::max(width - 4, 4.0f), at.y + row_h - 1);
      // The selection wins over the hover bar. Hover is tested with the mouse over the whole row,
      // because the disclosure and the label are separate items and the indent belongs to neither.
      if (highlighted) {
        draw.AddRectFilled(fill_min, fill_max, native_imgui_color_u32(visuals.selection_background), 6);
      } else if (folder_options.folder_options_view.show_hover_bars && mouse.x >= at.x && mouse.x <= at.x + width &&
                 mouse.y >= at.y && mouse.y <= at.y + row_h && ImGui::IsWindowHovered()) {
        draw.AddRectFilled(fill_min, fill_max, ImGui::GetColorU32(ImGuiCol_HeaderHovered, 0.5f), 6);
      }
      const float indent = std::round(static_cast<float>(row.depth) * indent_step * 32) / 32;
      float x = at.x + 4 + indent;

      // The disclosure: expands or collapses without opening.
      if (row.has_children) {
        // A button of its own, placed before the label, so that pressing it does not count as a
        // click on the folder.
        ImGui::SetCursorScreenPos(vec(x, at.y));
        if (ImGui::InvisibleButton("disclosure", vec(row_h, row_h))) {
          claim_navigation_pane_focus_from_click();
          // Only noted here and carried out after the last row.
          toggle = path;
        }
        if (ImGui::IsItemHovered())
          ImGui::SetTooltip("%s", native_text("navigation.expand_or_collapse_folder").c_str());
        if (auto label = native_folder_tree_disclosure_accessibility_label(row)) {
          describe(ImGui::GetItemID(), NativeAccessibilityRole::Button, *label, {});
          // The row expands and collapses itself: its disclosure is not spoken apart.
          if (NativeAccessibilityTree& tree = native_accessibility_tree(); tree.active()) {
            tree.node(ImGui::GetItemID()).hidden = true;
          }
        }
        const ImVec2 c(x + row_h / 2, at.y + row_h / 2);
        // High contrast's selection is yellow: the light disclosure would vanish on it, so it takes the row's text.
        const ImU32 ink = highlighted && high_contrast ? native_selected_text_color() : disclosure_ink;
        if (const std::optional<NativeIconTexture> texture =
                icon_textures.texture_for_asset(row.expanded ? NativeNavigationDisclosureIconAssetId::Expanded
                                                             : NativeNavigationDisclosureIconAssetId::Collapsed)) {
          native_draw_icon_texture(draw, *texture, c, native_scaled(12), ink);
        } else {
          NativeScaledDrawing grow(draw, c);
          if (row.expanded) {
            draw.AddTriangleFilled(vec(c.x - 4, c.y - 2), vec(c.x + 4, c.y - 2), vec(c.x, c.y + 3), ink);
          } else {
            draw.AddTriangleFilled(vec(c.x - 2, c.y - 4), vec(c.x - 2, c.y + 4), vec(c.x + 3, c.y), ink);
          }
        }
      }
      // Added whether or not there is a disclosure, so folders at the same depth line up with and
      // without children.
      x += row_h;
      paint_folder_icon(draw, vec(x, at.y), row_h, row.expanded,
                        icon_textures.texture_for_asset(row.expanded ? NativeNavigationFolderIconAssetId::FolderOpen
                                                                     : NativeNavigationFolderIconAssetId::Folder));
      x += row_h + 2;

      // The label: a click opens the folder (and expands it).
      ImGui::SetCursorScreenPos(vec(x, at.y));
      // The click area runs on to the row's right end, not just to the end of the name, and is at
      // least 80 wide.
      const float label_width = std::max(std::max(right - x, 0.0f), 80.0f);
      const bool clicked = ImGui::InvisibleButton("label", vec(label_width, row_h));
      const ImGuiID label_id = ImGui::GetItemID();
      // A label that becomes active while another row has the ring moves the remembered row to
      // itself, so that the tree's keyboard position follows ImGui's.
      if (ImGui::IsItemFocused() && !focused_row && ImGui::IsItemActivated()) {
        keyboard_focus.focus_region = NativeFocusRegion::NavigationPane;
        navigation_tree.tree_focus_path = path;
      }
      const ImU32 ink = highlighted ? native_selected_text_color() : ImGui::GetColorU32(ImGuiCol_Text);
      draw.PushClipRect(vec(x, at.y), vec(right, at.y + row_h), true);
      shell::draw_text(draw, vec(x, at.y + (row_h - ImGui::GetTextLineHeight()) / 2), ink, row.label.c_str());
      draw.PopClipRect();
      // The ring keeps inside the row, over its fill, clear of the rows beside it.
      if (focused_row) {
        paint_native_focus_indicator(draw, {fill_min.x + 3, fill_min.y + 3, fill_max.x - 3, fill_max.y - 3}, true);
      }
      // A folder without children is given no expanded state, so it is not announced as collapsed.
      describe(label_id, NativeAccessibilityRole::TreeItem, native_folder_tree_row_accessibility_label(row),
               "navigation-folder-" +
                   hex_id(ImGui::GetID(row.path.native().data(), row.path.native().data() + row.path.native().size())),
               row.selected, row.has_children ? std::optional(row.expanded) : std::nullopt);
      bool clicked_by_bus = false;
      if (NativeAccessibilityTree& tree = native_accessibility_tree(); tree.active()) {
        NativeAccessibilityNode& node = tree.node(label_id);
        node.focused = focused_row;
        // Levels count from 1 and depths from 0, so a row at depth 0 is at level 1.
        node.level = static_cast<int>(row.depth) + 1;
        node.position = native_folder_tree_row_position(*rows, static_cast<std::size_t>(i));
        node.actions = {NativeAccessibilityAction::Click};
        node.custom_actions = {native_accessibility_open_action};
        node.custom_action_descriptions = {native_text("command.open")};
        // Offers just the action that would change something: Collapse on an open row, Expand on a
        // closed one, and neither on a row without children.
        const NativeAccessibilityAction fold =
            row.expanded ? NativeAccessibilityAction::Collapse : NativeAccessibilityAction::Expand;
        if (row.has_children) node.actions.push_back(fold);
        const bool clicked_row =
            native_take_accessibility_requests(tree, label_id, NativeAccessibilityAction::Click) > 0;
        const bool opened_row = native_file_entry_accessibility_open_requested(tree, label_id);
        clicked_by_bus = clicked_row || opened_row;
        // Ends in the same note as the disclosure, so both ways of folding take one path after the
        // loop.
        if (row.has_children && native_take_accessibility_requests(tree, label_id, fold) > 0) toggle = path;
      }
      show_folder_navigation_context_menu_for_response(path, true);
      if (clicked || clicked_by_bus) {
        claim_navigation_pane_focus_from_click();
        // Set now so that the ring's row is known at once; the navigation itself waits until the
        // rows are drawn.
        navigation_tree.tree_focus_path = path;
        // The clicked row has the keyboard (and the pane's one ring).
        navigation_tree.keyboard_on_tree_row = true;
        open = path;
      }
      const ImVec2 row_max(at.x + width, at.y + row_h);
      // The feedback and the drop cover the whole row, with its indent and disclosure, over the
      // same rectangle.
      paint_navigation_internal_drag_drop_target_feedback(draw, at, row_max, highlighted, clipboard_drag.drags);
      take_drops_on_folder_row(at, row_max, path);
      // The items above were placed by hand, so the cursor is put at the start of the next row.
      // The clipper counts on one row height for each step.
      ImGui::SetCursorScreenPos(vec(left, at.y + row_h));
      ImGui::PopID();
    }
  }
  clipper.End();
  ImGui::PopStyleVar();
  // The toggle goes first. If one frame brings both for an open row, it is folded and then opened
  // again, so opening the folder has the last word.
  if (toggle) state.toggle_tree_path(*toggle);
  if (open) {
    // The branch is opened before the navigation and stays open if that fails. The keyboard's row
    // is set once more afterwards, whatever the navigation did to it.
    state.expand_tree_path(*open);
    if (Status opened = navigate_to_with_history(*open); !opened) status.error_message = opened.error().display_text();
    navigation_tree.tree_focus_path = *open;
  }
}

}  // namespace quillmere::native
