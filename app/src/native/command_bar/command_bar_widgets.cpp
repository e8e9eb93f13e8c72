/*
 * Submits the command bar's buttons and menu rows to Dear ImGui and paints icons and text over
 * them. A widget first places an ImGui item, which yields its rectangle and pointer state, then
 * draws into the window's draw list from that rectangle, so painting does not move the layout.
 * Menu buttons and submenu rows open a popup and run the caller's callback inside it. ImGui
 * remembers between frames which popups are open, under ids built from labels or item kinds, so
 * those must stay the same while a menu is open.
 */
#include "native/command_bar/command_bar_widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "native/accessibility/accessibility_tree.h"
#include "native/command_bar/command_bar_layout.h"
#include "native/command_bar/menu_keyboard.h"
#include "native/context_menu/context_menu_rows.h"
#include "native/dialogs/dialog_frame.h"
#include "native/theme/ui_scale.h"
#include "shell/text_drawing.h"

namespace quillmere::native {

namespace {

using A = NativeCommandBarIconAssetId;
using K = NativeCommandKind;

// At 100 %; the buttons, their icons and strokes grow with the text scale.
constexpr float kStroke = 1.35f;
// With the centre 17 points in, a 16-point icon covers 9 to 25 of a labelled button, which leaves
// 9 points before the label at 34. Change these three together.
constexpr float kIconSide = 16;
constexpr float kIconCentreFromLeft = 17;
constexpr float kTextOffset = 34;
constexpr float kShortcutInset = 14;
constexpr float kRowLabelInset = 10;

// An empty button of the size, frameless, or an inert box when disabled; the
// response says what happened to it.
NativeWidgetResponse add_empty_button(const char* id, ImVec2 size, bool enabled) {
  // A Dummy has no id of its own, so the id is computed from the same string the enabled button
  // uses; the response then names the same widget in both states. It can still count as hovered by
  // its rectangle, hence the flags cleared by hand.
  if (!enabled) {
    ImGui::Dummy(size);
    NativeWidgetResponse response = native_last_item_response(false);
    response.id = ImGui::GetID(id);
    response.hovered = false;
    response.pressed = false;
    return response;
  }
  // The button's own fill is made transparent in all three states, because the callers paint the
  // content themselves. The count given to PopStyleColor has to match these pushes, or the colours
  // leak into later widgets.
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(0, 0, 0, 0));
  const bool clicked = ImGui::Button(id, size);
  ImGui::PopStyleColor(3);
  return native_last_item_response(clicked);
}

ImVec2 add(ImVec2 a, float x, float y) { return ImVec2(a.x + x, a.y + y); }

void draw_icon(ImDrawList& draw, const std::optional<NativeIconTexture>& texture, A icon, ImVec2 center,
               float icon_size, ImU32 color) {
  // A texture is fitted to the scaled 16-point side whatever `icon_size` says; that argument
  // matters for the vector symbol alone. The colour multiplies the texture's pixels, so white
  // artwork takes the text colour, or the grey of a disabled button.
  if (texture) {
    const ImVec2 size = native_command_bar_icon_draw_size(texture->size.x, texture->size.y, native_scaled(kIconSide));
    draw.AddImage(texture->id, add(center, -size.x / 2, -size.y / 2), add(center, size.x / 2, size.y / 2), ImVec2(0, 0),
                  ImVec2(1, 1), color);
    return;
  }
  // The symbol is painted at its 100 % size and enlarged about `center` by this object, which
  // therefore has to live until the painting is done. Passing an already scaled `icon_size` would
  // apply the scale twice.
  NativeScaledDrawing grow(draw, center);
  native_paint_command_bar_vector_icon(draw, icon, center, icon_size, color);
}

void draw_label(ImDrawList& draw, const NativeWidgetResponse& response, const std::string& label, ImU32 color) {
  // Centred by the font's height: a button from y = 10 to 36 with a 14-point font puts the text's
  // top at (10 + 36 - 14) / 2 = 16.
  const float height = ImGui::GetFontSize();
  shell::draw_text(draw,
                   ImVec2(response.min.x + native_scaled(kTextOffset), (response.min.y + response.max.y - height) / 2),
                   color, label.c_str());
}

void item_tooltip(const NativeCommandBarItem& item, const NativeWidgetResponse& response) {
  // The text goes through "%s" because SetTooltip takes a format string, and a percent sign in a
  // tooltip would otherwise be read as a conversion.
  if (item.enabled && response.hovered && !item.tooltip.empty()) ImGui::SetTooltip("%s", item.tooltip.c_str());
}

}  // namespace

ImU32 native_command_bar_button_color(bool enabled, bool hovered, bool pressed) {
  if (!enabled) return IM_COL32(96, 96, 96, 255);
  // The theme gives one text colour to every state of a widget.
  (void)hovered;
  (void)pressed;
  return ImGui::GetColorU32(ImGuiCol_Text);
}

// Menu kinds map straight to their icon; a Command item goes on to the second switch, by the kind
// of its command. Callers treat an empty result differently: the icon button stays blank, the text
// button falls back to New's plus, and the menu button shows its label alone.
std::optional<NativeCommandBarIconAssetId> native_command_bar_item_icon(const NativeCommandBarItem& item) {
  switch (item.kind) {
    case NativeCommandBarItemKind::ViewMenu: return A::View;
    case NativeCommandBarItemKind::FilterMenu: return A::Filter;
    case NativeCommandBarItemKind::MoreMenu: return A::More;
    case NativeCommandBarItemKind::SortMenu: return std::nullopt;
    case NativeCommandBarItemKind::Command: break;
  }
  if (!item.command) return std::nullopt;
  switch (item.command->kind) {
    case K::NewFolder: return A::New;
    case K::Cut: return A::Cut;
    case K::Copy: return A::Copy;
    case K::Paste: return A::Paste;
    case K::StartRename: return A::Rename;
    case K::Share: return A::Share;
    case K::Delete: return A::Delete;
    default: return std::nullopt;
  }
}

ImVec2 native_command_bar_icon_draw_size(float pixel_width, float pixel_height, float side) {
  // The 1 keeps the division defined for a texture of size zero, which then draws at zero size. A
  // 32 x 24 texture at side 16 gets the scale 0.5 and draws at 16 x 12; an 8 x 8 one is enlarged
  // to 16 x 16.
  const float scale = side / std::max({pixel_width, pixel_height, 1.0f});
  return ImVec2(pixel_width * scale, pixel_height * scale);
}

NativeWidgetResponse native_add_command_bar_icon_button(const NativeCommandBarItem& item,
                                                        const std::optional<NativeIconTexture>& texture) {
  // The id comes from the label, so two items with one label in the same ImGui id scope would
  // share their state. The "##" prefix keeps ImGui from printing the text.
  const std::string id = "##command-bar-" + item.label;
  const NativeWidgetResponse response = add_empty_button(id.c_str(), native_scaled(ImVec2(32, 26)), item.enabled);
  item_tooltip(item, response);
  // Only the painting is skipped for a button out of view; its response still reaches the caller.
  if (!response.visible) return response;
  const std::optional<A> icon = native_command_bar_item_icon(item);
  if (!icon) return response;
  draw_icon(*ImGui::GetWindowDrawList(), texture, *icon, response.center(), kIconSide,
            native_command_bar_button_color(item.enabled, response.hovered, response.pressed));
  return response;
}

NativeWidgetResponse native_add_command_bar_vector_text_icon_button(const NativeCommandBarItem& item,
                                                                    const std::optional<NativeIconTexture>& texture) {
  const std::string id = "##command-bar-" + item.label;
  // The width comes from the function the row layout declares for its buttons, with the label
  // measured in the current font. A separate formula here could make the drawn bar differ from the
  // width it was planned with.
  const float width =
      native_command_bar_button_width(item, ImGui::CalcTextSize(item.label.c_str()).x, true, native_ui_scale());
  const NativeWidgetResponse response = add_empty_button(id.c_str(), ImVec2(width, native_scaled(26)), item.enabled);
  item_tooltip(item, response);
  if (!response.visible) return response;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImU32 color = native_command_bar_button_color(item.enabled, response.hovered, response.pressed);
  const ImVec2 icon_center(response.min.x + native_scaled(kIconCentreFromLeft), response.center().y);
  draw_icon(draw, texture, native_command_bar_item_icon(item).value_or(A::New), icon_center, kIconSide, color);
  draw_label(draw, response, item.label, color);
  return response;
}

NativeWidgetResponse native_add_command_bar_vector_menu_button(const NativeCommandBarItem& item,
                                                               const std::optional<NativeIconTexture>& texture,
                                                               const std::function<void()>& contents,
                                                               bool pressed_from_keyboard) {
  const float scale = native_ui_scale();
  // This width already includes the scale, so the icon size below divides it out first: 48 points
  // at scale 1.5 become 32, less 8 is 24, held to 20. The size stays at 100 % because draw_icon
  // enlarges the vector symbol itself.
  const float width = native_command_bar_button_width(item, ImGui::CalcTextSize(item.label.c_str()).x, true, scale);
  // The icon's size at 100 %, grown with the drawing.
  const float icon_size = std::clamp(width / scale - 8, 12.0f, 20.0f);
  // Built from the kind rather than the label, so a changed label does not lose an open popup. Two
  // menu buttons of one kind in the same id scope would collide.
  const std::string id = "##command-bar-menu-" + std::string(native_command_bar_item_kind_name(item.kind));
  const NativeWidgetResponse response = add_empty_button(id.c_str(), ImVec2(width, native_scaled(26)), item.enabled);
  const std::string popup = id + "-popup";
  // Opening comes before BeginPopup, at the same level of the id stack, so the menu can show in
  // this very frame. The accessibility click is taken only when neither the pointer nor the
  // keyboard has pressed the button.
  if (response.clicked || pressed_from_keyboard || native_take_accessibility_click(response.id)) {
    ImGui::OpenPopup(popup.c_str());
  }
  item_tooltip(item, response);
  if (response.visible) {
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    const ImU32 color = native_command_bar_button_color(item.enabled, response.hovered, response.pressed);
    const std::optional<A> icon = native_command_bar_item_icon(item);
    const ImVec2 icon_center = item.icon_only
                                   ? response.center()
                                   : ImVec2(response.min.x + native_scaled(kIconCentreFromLeft), response.center().y);
    if (icon) draw_icon(draw, texture, *icon, icon_center, icon_size, color);
    if (!item.icon_only) draw_label(draw, response, item.label, color);
  }
  // Below the button; the toolkit keeps a popup inside the window's screen.
  ImGui::SetNextWindowPos(ImVec2(response.min.x, response.max.y + 2), ImGuiCond_Appearing);
  // The look covers BeginPopup alone: it is ended before the contents run, and also when the popup
  // is closed, so that it does not reach other widgets.
  NativeMenuWindowLook look;
  const bool open = ImGui::BeginPopup(popup.c_str());
  look.end();
  if (open) {
    native_menu_accessibility(native_accessibility_tree(), item.label);
    // Done before the contents, so a submenu opened from them brings itself forward later and ends
    // up above this menu.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    // Rows stand one point apart. The push is undone before EndPopup, which itself may be called
    // only when BeginPopup returned true.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
    contents();
    ImGui::PopStyleVar();
    ImGui::EndPopup();
  }
  return response;
}

void native_paint_command_bar_vector_icon(ImDrawList& draw, NativeCommandBarIconAssetId icon, ImVec2 c, float icon_size,
                                          ImU32 color) {
  // Symbols use units of half the icon box, with (0, 0) at the centre and y downwards. For an icon
  // size of 16, `h` is 8, so New's plus reaches 4 points from the centre each way.
  const float h = icon_size / 2;
  auto at = [&](float x, float y) { return ImVec2(c.x + x * h, c.y + y * h); };
  auto line = [&](float x0, float y0, float x1, float y1) { draw.AddLine(at(x0, y0), at(x1, y1), color, kStroke); };
  switch (icon) {
    case A::New:
      line(-0.5f, 0, 0.5f, 0);
      line(0, -0.5f, 0, 0.5f);
      break;
    case A::Cut:
      draw.AddCircle(at(-0.35f, 0.36f), 0.24f * h, color, 12, kStroke);
      draw.AddCircle(at(0.35f, 0.36f), 0.24f * h, color, 12, kStroke);
      line(-0.35f, 0.36f, 0.46f, -0.48f);
      line(0.35f, 0.36f, -0.46f, -0.48f);
      break;
    case A::Copy:
      // The two sheets are shifted by a fixed 2 points up-left and down-right, not by a share of
      // `h`, so their offset stays the same at other icon sizes.
      draw.AddRect(ImVec2(c.x - 2 - 0.39f * h, c.y - 2 - 0.39f * h), ImVec2(c.x - 2 + 0.39f * h, c.y - 2 + 0.39f * h),
                   color, 2, 0, kStroke);
      draw.AddRect(ImVec2(c.x + 2 - 0.39f * h, c.y + 2 - 0.39f * h), ImVec2(c.x + 2 + 0.39f * h, c.y + 2 + 0.39f * h),
                   color, 2, 0, kStroke);
      break;
    case A::Paste:
      draw.AddRect(at(-0.45f, -0.4f), at(0.45f, 0.6f), color, 2, 0, kStroke);
      draw.AddRectFilled(at(-0.2f, -0.6f), at(0.2f, -0.3f), color, 1);
      break;
    case A::Rename:
      line(-0.45f, 0.42f, 0.42f, -0.42f);
      line(0.20f, -0.45f, 0.45f, -0.20f);
      line(-0.48f, 0.5f, 0.22f, 0.5f);
      break;
    case A::Share:
      line(-0.42f, 0.35f, 0.42f, -0.42f);
      line(0.42f, -0.42f, 0.04f, -0.42f);
      line(0.42f, -0.42f, 0.42f, -0.04f);
      break;
    case A::Delete:
      draw.AddRect(at(-0.39f, -0.25f), at(0.39f, 0.53f), color, 2, 0, kStroke);
      line(-0.52f, -0.32f, 0.52f, -0.32f);
      line(-0.18f, -0.48f, 0.18f, -0.48f);
      break;
    case A::View:
      // A small framed list.
      draw.AddRect(at(-0.55f, -0.45f), at(0.55f, 0.45f), color, 2, 0, kStroke);
      line(-0.3f, -0.15f, 0.3f, -0.15f);
      line(-0.3f, 0.15f, 0.3f, 0.15f);
      break;
    case A::Filter: {
      // A funnel.
      const ImVec2 points[] = {at(-0.6f, -0.45f), at(0.6f, -0.45f),  at(0.15f, 0.05f),
                               at(0.15f, 0.5f),   at(-0.15f, 0.38f), at(-0.15f, 0.05f)};
      draw.AddPolyline(points, 6, color, ImDrawFlags_Closed, kStroke);
      break;
    }
    case A::More: {
      // Three dots.
      const float radius = std::max(0.09f * h, 1.15f);
      const float gap = 0.34f * h;
      for (int i = -1; i <= 1; ++i)
        draw.AddCircleFilled(ImVec2(c.x + static_cast<float>(i) * gap * 2, c.y), radius, color);
      break;
    }
  }
}

bool native_command_bar_menu_button_widget(std::string_view label, const std::optional<std::string>& shortcut,
                                           bool enabled, std::optional<bool> selected, NativeAccessibilityRole role,
                                           std::string_view accessibility_label) {
  const std::string text(label);
  const ImVec2 size = native_scaled(ImVec2(native_command_bar_menu_width, native_command_bar_menu_row_height));
  // Read before the item is submitted, since that moves the cursor to the next row.
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  // The same string as the InvisibleButton's, so the accessibility node and the ImGui item share
  // an id; a disabled row, drawn as a Dummy, keeps it too. Labels must differ within one menu.
  const ImGuiID id = ImGui::GetID(("##menu-row-" + text).c_str());
  bool clicked = false;
  bool held = false;
  if (enabled) {
    clicked = ImGui::InvisibleButton(("##menu-row-" + text).c_str(), size);
    held = ImGui::IsItemActive();
  } else {
    ImGui::Dummy(size);
  }
  // Called for disabled rows as well, with the flag telling them apart, so the keyboard scope
  // hears of each row in the order drawn.
  const NativeMenuKeyboardScope::Row keys = native_menu_keyboard_row(enabled);
  NativeAccessibilityNode& node = native_accessibility_tree().node(id);
  node.role = role;
  node.label = accessibility_label.empty() ? text : std::string(accessibility_label);
  node.enabled = enabled;
  node.selected = selected.value_or(false);
  node.focused = keys.highlighted;
  node.actions = {NativeAccessibilityAction::Click};
  // `enabled` is tested first: a disabled row reports no click from any source, and an
  // accessibility click on it is not taken here.
  clicked = enabled && (clicked || keys.activated || native_take_accessibility_click(id));

  const ImVec2 bottom_right(top_left.x + size.x, top_left.y + size.y);
  // A row scrolled out of view has already registered its node and input, so only its painting is
  // left out.
  if (!ImGui::IsRectVisible(top_left, bottom_right)) return clicked;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  if (keys.lit) {
    draw.AddRectFilled(top_left, bottom_right,
                       ImGui::GetColorU32(held ? ImGuiCol_ButtonActive : ImGuiCol_ButtonHovered), 4);
  }
  const ImU32 color = ImGui::GetColorU32(enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled);
  const float centre_y = top_left.y + size.y / 2;
  float label_right = bottom_right.x;
  // The shortcut is placed first because it decides where the label must stop. At 100 %, in a row
  // 224 wide, a 40-point shortcut starts at 224 - 14 - 40 = 170, and the label is clipped at 162.
  if (shortcut) {
    const std::string& keys = *shortcut;
    const ImVec2 extent = ImGui::CalcTextSize(keys.c_str());
    const ImVec2 keys_at(bottom_right.x - native_scaled(kShortcutInset) - extent.x, centre_y - extent.y / 2);
    shell::draw_text(draw, keys_at, ImGui::GetColorU32(ImGuiCol_TextDisabled), keys.c_str());
    label_right = keys_at.x - native_scaled(8);
  }
  // The check mark of a ticked row, drawn when the font has none.
  constexpr std::string_view kCheck = "\xE2\x9C\x93";
  float label_x = top_left.x + native_scaled(kRowLabelInset);
  std::string shown = text;
  if (std::string_view(text).starts_with(kCheck) && !native_font_draws(kCheck)) {
    const float size = ImGui::GetFontSize() * 0.7f;
    const ImVec2 at(label_x, centre_y - size / 2);
    const ImVec2 points[] = {ImVec2(at.x, at.y + size * 0.55f), ImVec2(at.x + size * 0.35f, at.y + size * 0.9f),
                             ImVec2(at.x + size, at.y + size * 0.1f)};
    draw.AddPolyline(points, 3, color, ImDrawFlags_None, 1.5f * native_ui_scale());
    // The mark's bytes are cut off and the text moves right by the drawn mark's width less one
    // space, so that a space following the mark does not widen the gap.
    shown = text.substr(kCheck.size());
    label_x += size - ImGui::CalcTextSize(" ").x;
  }
  // A shortcut wider than the row would put the right edge left of the start; the max turns that
  // into an empty rectangle instead of an inverted one. Intersecting with the current clip keeps
  // the label inside the popup.
  draw.PushClipRect(top_left, ImVec2(std::max(top_left.x, label_right), bottom_right.y), true);
  shell::draw_text(draw, ImVec2(label_x, centre_y - ImGui::GetFontSize() / 2), color, shown.c_str());
  draw.PopClipRect();
  return clicked;
}

void native_command_bar_submenu_row(std::string_view label, const std::function<void()>& contents) {
  const std::string popup = "##submenu-" + std::string(label);
  // The mark at the right edge travels through the shortcut argument. The row must remain ImGui's
  // last item, because the popup's position below is read from its rectangle.
  if (native_command_bar_menu_button_widget(label, std::string("\xE2\x80\xBA"))) ImGui::OpenPopup(popup.c_str());
  // Beside the row, its top at the row's.
  ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMax().x, ImGui::GetItemRectMin().y), ImGuiCond_Appearing);
  NativeMenuWindowLook look;
  const bool open = ImGui::BeginPopup(popup.c_str());
  look.end();
  // A submenu dismissed before this frame's contents leaves here, so the surrounding menu stays
  // open. Only one that closes while its contents run gets to the check at the end.
  if (!open) return;
  native_menu_accessibility(native_accessibility_tree(), std::string(label));
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
  contents();
  ImGui::PopStyleVar();
  // The popup has to be ended before the check that follows: ImGui looks popups up by nesting
  // level, and both the question and the close belong to the surrounding menu.
  ImGui::EndPopup();
  // Its rows close their own menu when picked: the menu around it goes too.
  if (!ImGui::IsPopupOpen(popup.c_str())) ImGui::CloseCurrentPopup();
}

}  // namespace quillmere::native
