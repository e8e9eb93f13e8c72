/*
 * Draws context menu rows by hand over invisible ImGui buttons and works out how wide a menu is
 * and where it goes. Both row functions first pass through add_row, which gathers the input, fills
 * the accessibility node and the response, and only then do they paint. A row that is scrolled out
 * of sight therefore still answers the keyboard and the accessibility bridge. The insets below
 * serve both measuring and painting, so the two have to agree.
 */
#include "native/context_menu/context_menu_rows.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "native/accessibility/accessibility_tree.h"
#include "native/command_bar/command_bar_items.h"
#include "native/command_bar/menu_keyboard.h"
#include "native/commands/keyboard_shortcut.h"
#include "native/dialogs/dialog_frame.h"
#include "shell/text_drawing.h"

namespace quillmere::native {

namespace {

using K = NativeCommandKind;

constexpr float kStroke = 1.35f;
constexpr float kIconCentre = 18;
// native_context_menu_list_width adds this same inset when it measures, so a change here moves the
// label and widens the menu together.
constexpr float kLabelInset = 52;
constexpr float kShortcutInset = 14;

// What one row received this frame. Hovered and held come from the ImGui button, while clicked
// also covers the menu keyboard and the accessibility bridge.
struct RowInput {
  bool clicked = false;
  bool hovered = false;
  bool held = false;
  bool lit = false;  // painted as hovered: by the pointer, or as the open menu's keyboard row
};

// An invisible button when enabled, an inert box otherwise; its
// accessibility node either way. The buttons of the compact strip sit side
// by side for the menu's keyboard.
RowInput add_row(const std::string& id_text, ImVec2 size, bool enabled, const std::string& label,
                 NativeWidgetResponse& response, bool in_strip = false) {
  RowInput input;
  // The same text in the same id stack gives the button's own id, so the accessibility node and
  // the button share it, and a disabled row without a button has one too. Labels within one window
  // have to differ for the ids to differ.
  const ImGuiID id = ImGui::GetID(id_text.c_str());
  if (enabled) {
    input.clicked = ImGui::InvisibleButton(id_text.c_str(), size);
    input.hovered = ImGui::IsItemHovered();
    input.held = ImGui::IsItemActive();
  } else {
    // Takes up the same space as the button would, so the layout does not depend on what is
    // enabled, and it becomes the item whose rectangle is read below.
    ImGui::Dummy(size);
  }
  const NativeMenuKeyboardScope::Row keys = native_menu_keyboard_row(enabled, in_strip);
  input.lit = keys.lit;
  NativeAccessibilityNode& node = native_accessibility_tree().node(id);
  node.role = NativeAccessibilityRole::MenuItem;
  node.label = label;
  node.enabled = enabled;
  node.focused = keys.highlighted;
  node.actions = {NativeAccessibilityAction::Click};
  // Three ways of activating a row count as one click; for a disabled row the result is false
  // whatever they say.
  input.clicked = enabled && (input.clicked || keys.activated || native_take_accessibility_click(id));
  response.id = id;
  // These calls describe the last submitted item, button or dummy alike, so no other item may be
  // submitted before them.
  response.min = ImGui::GetItemRectMin();
  response.max = ImGui::GetItemRectMax();
  response.clicked = input.clicked;
  response.hovered = input.hovered;
  // An item can also be active without the mouse, through ImGui's own navigation; the button test
  // narrows this to a pointer press.
  response.pressed = input.held && ImGui::IsMouseDown(ImGuiMouseButton_Left);
  response.visible = ImGui::IsItemVisible();
  return input;
}

ImU32 row_text_color(bool enabled) { return ImGui::GetColorU32(enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled); }

// Fits the texture into a square of `side` with its proportions kept, the longer edge filling it.
// A 32 by 16 texture with side 16 gets halves of 8 and 4 and is drawn 16 by 8. The lower bounds of
// 1 keep a texture of size zero from causing a division by zero.
void draw_texture(ImDrawList& draw, const NativeIconTexture& texture, ImVec2 centre, float side, ImU32 tint) {
  const float longer = std::max({texture.size.x, texture.size.y, 1.0f});
  const float half_x = std::max(texture.size.x, 1.0f) / longer * side / 2;
  const float half_y = std::max(texture.size.y, 1.0f) / longer * side / 2;
  draw.AddImage(texture.id, ImVec2(centre.x - half_x, centre.y - half_y), ImVec2(centre.x + half_x, centre.y + half_y),
                ImVec2(0, 0), ImVec2(1, 1), tint);
}

// False means nothing was drawn, which lets the caller fall back to the pictogram. An empty glyph
// passes the font check and counts as drawn.
bool draw_glyph(ImDrawList& draw, std::string_view glyph, ImVec2 centre, ImU32 color) {
  if (!native_font_draws(glyph)) return false;
  const ImVec2 size = ImGui::CalcTextSize(glyph.data(), glyph.data() + glyph.size());
  shell::draw_text(draw, ImVec2(centre.x - size.x / 2, centre.y - size.y / 2), color, glyph.data(),
                   glyph.data() + glyph.size());
  return true;
}

// The outline pictograms of the strip, h being half the icon box.
bool draw_compact_pictogram(ImDrawList& draw, NativeCommandKind kind, ImVec2 c, float h, ImU32 color) {
  // Coordinates are fractions of the half box with y pointing down: with h = 11, at(0.46, -0.48)
  // lies just over 5 points right of the centre and just over 5 above it.
  auto at = [&](float x, float y) { return ImVec2(c.x + x * h, c.y + y * h); };
  auto line = [&](float x0, float y0, float x1, float y1) { draw.AddLine(at(x0, y0), at(x1, y1), color, kStroke); };
  auto square = [&](ImVec2 centre, float side) {
    draw.AddRect(ImVec2(centre.x - side / 2, centre.y - side / 2), ImVec2(centre.x + side / 2, centre.y + side / 2),
                 color, 2, 0, kStroke);
  };
  switch (kind) {
    case K::Cut:
      draw.AddCircle(at(-0.35f, 0.36f), 0.24f * h, color, 12, kStroke);
      draw.AddCircle(at(0.35f, 0.36f), 0.24f * h, color, 12, kStroke);
      line(-0.35f, 0.36f, 0.46f, -0.48f);
      line(0.35f, 0.36f, -0.46f, -0.48f);
      return true;
    case K::Copy:
      // The shift of 2 is in points and does not scale with h, so the two squares overlap more in
      // a larger box.
      square(ImVec2(c.x - 2, c.y - 2), 0.78f * h);
      square(ImVec2(c.x + 2, c.y + 2), 0.78f * h);
      return true;
    case K::StartRename:
      line(-0.45f, 0.42f, 0.42f, -0.42f);
      line(0.20f, -0.45f, 0.45f, -0.20f);
      line(-0.48f, 0.5f, 0.22f, 0.5f);
      return true;
    case K::Share:
      line(-0.42f, 0.35f, 0.42f, -0.42f);
      line(0.42f, -0.42f, 0.04f, -0.42f);
      line(0.42f, -0.42f, 0.42f, -0.04f);
      return true;
    case K::Delete:
      square(at(0, 0.14f), 0.78f * h);
      line(-0.52f, -0.32f, 0.52f, -0.32f);
      line(-0.18f, -0.48f, 0.18f, -0.48f);
      return true;
    default: return false;
  }
}

}  // namespace

bool native_draw_context_menu_row_symbol(ImDrawList& draw, NativeCommandKind kind, std::string_view glyph,
                                         ImVec2 centre, float box, ImU32 color) {
  // The pictogram is tried only when the glyph could not be drawn. It measures from the centre
  // outwards, hence half the box.
  return draw_glyph(draw, glyph, centre, color) || draw_compact_pictogram(draw, kind, centre, box / 2, color);
}

// The size constraint applies to the next window begun, so the object has to be made just before
// the popup's Begin. The constraint includes the padding: 224 points of rows and 4 on either side
// make 232. The number of variables pushed here has to match the count popped in end().
NativeMenuWindowLook::NativeMenuWindowLook() {
  constexpr float kPadding = 4;
  ImGui::SetNextWindowSizeConstraints(ImVec2(native_context_menu_width + 2 * kPadding, 0), ImVec2(FLT_MAX, FLT_MAX));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kPadding, kPadding));
  ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, 8);
  ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 1);
}

// The flag lets the destructor run after an explicit call without popping twice, which would take
// styles that belong to someone else.
void NativeMenuWindowLook::end() {
  if (!pushed_) return;
  ImGui::PopStyleVar(3);
  pushed_ = false;
}

// Each axis is settled alone. A menu 200 wide wanted at 900 in an area from 0 to 1000 would end at
// 1100, so it flips to 700. The bound on the near edge is applied last, so a menu larger than the
// area starts at its top left and runs over the far edge.
ImVec2 native_menu_top_left_inside(ImVec2 wanted, ImVec2 size, ImVec2 area_min, ImVec2 area_max) {
  const auto axis = [](float at, float extent, float low, float high) {
    if (at + extent > high) at -= extent;
    return std::max(std::min(at, high - extent), low);
  };
  return ImVec2(axis(wanted.x, size.x, area_min.x, area_max.x), axis(wanted.y, size.y, area_min.y, area_max.y));
}

// Stops at the first character without a glyph of its own; the lookup without fallback gives null
// where the ordinary one would hand back the replacement mark. Empty text gives true. The answer
// holds for the font current at the call.
bool native_font_draws(std::string_view text) {
  const ImFont* font = ImGui::GetFont();
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    unsigned int c = 0;
    const int length = ImTextCharFromUtf8(&c, at, end);
    if (length <= 0) return false;
    at += length;
    if (font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) return false;
  }
  return true;
}

// A count of zero is treated as one, which avoids dividing by zero. Five buttons in 224 points get
// 44.8 each.
float native_context_menu_compact_button_width(std::size_t count, float width) {
  return width / static_cast<float>(std::max<std::size_t>(count, 1));
}

// A label of 150 points with a shortcut of 60 needs 52 + 150 + 8 + 60 + 14 = 284 and widens the
// menu; without the shortcut it needs 216, and the menu stays at 224.
float native_context_menu_list_width(const std::vector<NativeContextMenuVisualItem>& rows) {
  // The gaps the row leaves: before the label, between it and the shortcut,
  // after the shortcut (or after the label when there is none).
  constexpr float kLabelGap = 8;
  float width = native_context_menu_width;
  for (const NativeContextMenuVisualItem& row : rows) {
    float needed = kLabelInset + ImGui::CalcTextSize(row.label.c_str()).x;
    if (std::optional<std::string> shortcut = native_menu_shortcut_label(row.command)) {
      needed += kLabelGap + ImGui::CalcTextSize(shortcut->c_str()).x + kShortcutInset;
    } else {
      needed += kShortcutInset;
    }
    // Rounded up, so that the widest label does not lose a fraction of a point to the clipping.
    width = std::max(width, std::ceil(needed));
  }
  return width;
}

// Five buttons of 44.8 points would leave 36.8, which is cut to 22; the lower bound takes effect
// below a width of 20.
float native_context_menu_compact_icon_box(float button_width) { return std::clamp(button_width - 8, 12.0f, 22.0f); }

NativeWidgetResponse native_add_context_menu_list_row_button(const NativeContextMenuVisualItem& item,
                                                             const std::optional<NativeIconTexture>& icon,
                                                             float width) {
  NativeWidgetResponse response;
  const RowInput input = add_row("##context-row-" + item.label, ImVec2(width, native_context_menu_row_height),
                                 item.enabled, item.label, response);
  // Only the painting is skipped; the response already carries the click.
  if (!response.visible) return response;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  if (input.lit) draw.AddRectFilled(response.min, response.max, ImGui::GetColorU32(ImGuiCol_ButtonHovered), 4);
  const ImU32 color = row_text_color(item.enabled);
  const float centre_y = (response.min.y + response.max.y) / 2;
  const ImVec2 icon_centre(response.min.x + kIconCentre, centre_y);
  if (icon) {
    draw_texture(draw, *icon, icon_centre, 16, color);
  } else {
    native_draw_context_menu_row_symbol(draw, item.command.kind, item.glyph, icon_centre, 16, color);
  }
  // The shortcut is placed first, from the right, because its left edge decides where the label is
  // cut off.
  float label_right = response.max.x;
  if (std::optional<std::string> shortcut = native_menu_shortcut_label(item.command)) {
    const std::string& keys = *shortcut;
    const ImVec2 size = ImGui::CalcTextSize(keys.c_str());
    const ImVec2 keys_at(response.max.x - kShortcutInset - size.x, centre_y - size.y / 2);
    shell::draw_text(draw, keys_at, ImGui::GetColorU32(ImGuiCol_TextDisabled), keys.c_str());
    label_right = keys_at.x - 8;
  }
  // The maximum keeps the rectangle from turning inside out when the shortcut is wider than the
  // row. Intersecting with the current clip keeps a half scrolled row inside its window.
  draw.PushClipRect(response.min, ImVec2(std::max(response.min.x, label_right), response.max.y), true);
  shell::draw_text(draw, ImVec2(response.min.x + kLabelInset, centre_y - ImGui::GetFontSize() / 2), color,
                   item.label.c_str());
  draw.PopClipRect();
  if (item.enabled && input.hovered) ImGui::SetTooltip("%s", item.label.c_str());
  return response;
}

NativeWidgetResponse native_add_context_menu_compact_row_button(const NativeContextMenuCompactCommand& command,
                                                                std::size_t count,
                                                                const std::optional<NativeIconTexture>& icon,
                                                                float menu_width) {
  const float width = native_context_menu_compact_button_width(count, menu_width);
  NativeWidgetResponse response;
  const RowInput input =
      add_row("##context-compact-" + command.label, ImVec2(width, native_context_menu_compact_height), command.enabled,
              command.label, response, true);
  if (!response.visible) return response;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  if (input.lit) {
    draw.AddRectFilled(ImVec2(response.min.x + 2, response.min.y + 2), ImVec2(response.max.x - 2, response.max.y - 2),
                       ImGui::GetColorU32(ImGuiCol_ButtonHovered), 4);
  }
  const ImU32 color = row_text_color(command.enabled);
  const float box = native_context_menu_compact_icon_box(width);
  const ImVec2 centre = response.center();
  if (icon) {
    // The reverse of a list row's order: the pictogram comes first, and the glyph serves only
    // commands that have none.
    draw_texture(draw, *icon, centre, box, color);
  } else if (!draw_compact_pictogram(draw, command.command.kind, centre, box / 2, color)) {
    draw_glyph(draw, command.glyph, centre, color);
  }
  if (command.enabled && input.hovered) ImGui::SetTooltip("%s", command.label.c_str());
  return response;
}

}  // namespace quillmere::native
