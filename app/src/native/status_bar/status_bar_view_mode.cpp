/*
 * Describes the two view buttons for the current mode, works out the mode a click leads to, and
 * draws one button. The item ties these steps together: its mode decides both the choice and the
 * picture, and its `selected` flag the fill. Drawing a button changes no mode; it reports the
 * click in its response, and the caller has to pass the item to the choice function to learn the
 * new mode.
 */
#include "native/status_bar/status_bar_view_mode.h"

#include "native/localization/localization.h"
#include "native/theme/ui_scale.h"

namespace quillmere::native {

namespace {

constexpr float kIconButtonSide = 20;
constexpr float kTextureSide = 16;
constexpr float kLineWidth = 1.25f;

}  // namespace

std::array<NativeStatusBarViewModeItem, 2> native_status_bar_view_mode_items(NativeFileViewMode current) {
  return {{
      {"\xE2\x96\xA4", native_text("view.status_details"), NativeFileViewMode::Details,
       current == NativeFileViewMode::Details},
      {"\xE2\x96\xA6", native_text("view.status_icons"), NativeFileViewMode::LargeIcons, current.is_icon_view()},
  }};
}

NativeFileViewMode native_status_bar_view_mode_choice(const NativeStatusBarViewModeItem& item,
                                                      NativeFileViewMode current,
                                                      NativeFileViewMode preferred_icon_mode) {
  if (item.mode != NativeFileViewMode::LargeIcons) return item.mode;
  // The item's mode stands for all icon sizes, so a click on Icons while another icon size shows
  // goes to Large icons and leaves the preference unread.
  if (current.is_icon_view()) return NativeFileViewMode::LargeIcons;
  // A stored preference that is no icon size cannot stand for Icons.
  return preferred_icon_mode.is_icon_view() ? preferred_icon_mode : NativeFileViewMode(NativeFileViewMode::LargeIcons);
}

std::string_view native_status_bar_view_mode_icon_asset_name(NativeStatusBarViewModeIconAssetId id) {
  return id == NativeStatusBarViewModeIconAssetId::Details ? "Details" : "LargeIcons";
}

void paint_native_status_bar_details_glyph(ImDrawList& draw, ImVec2 centre, ImU32 color) {
  // Three rows 2.56 apart, a small square and a line in each. The squares start 3.84 left of the
  // centre and the lines end 3.84 right of it, which keeps the glyph centred.
  constexpr float kSquare = 0.96f;
  for (const float dy : {-2.56f, 0.0f, 2.56f}) {
    const float y = centre.y + dy;
    const float sx = centre.x - 3.36f;
    draw.AddRectFilled(ImVec2(sx - kSquare / 2, y - kSquare / 2), ImVec2(sx + kSquare / 2, y + kSquare / 2), color,
                       1);
    draw.AddLine(ImVec2(centre.x - 1.76f, y), ImVec2(centre.x + 3.84f, y), color, kLineWidth);
  }
}

void paint_native_status_bar_icons_glyph(ImDrawList& draw, ImVec2 centre, ImU32 color) {
  constexpr float kSquare = 3.68f;
  // The outline lies inside each square's edges.
  constexpr float kInset = kLineWidth / 2;
  for (const float dx : {-2.24f, 2.24f}) {
    for (const float dy : {-2.24f, 2.24f}) {
      const ImVec2 c(centre.x + dx, centre.y + dy);
      draw.AddRect(ImVec2(c.x - kSquare / 2 + kInset, c.y - kSquare / 2 + kInset),
                   ImVec2(c.x + kSquare / 2 - kInset, c.y + kSquare / 2 - kInset), color, 2, 0, kLineWidth);
    }
  }
}

NativeWidgetResponse native_add_status_bar_view_mode_button(const NativeStatusBarViewModeItem& item,
                                                           std::optional<NativeIconTexture> texture) {
  const bool icon_button = item.mode == NativeFileViewMode::Details || item.mode == NativeFileViewMode::LargeIcons;
  if (item.selected) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  // Both icon buttons carry the label "##view-mode", so the mode pushed here is what gives them
  // different ImGui ids.
  ImGui::PushID(static_cast<int>(item.mode));
  const float side = native_scaled(kIconButtonSide);
  const bool clicked =
      icon_button ? ImGui::Button("##view-mode", ImVec2(side, side)) : ImGui::Button(item.glyph.c_str());
  ImGui::PopID();
  if (item.selected) ImGui::PopStyleColor();
  // Has to follow the button before another item is added, as it reads ImGui's last item.
  NativeWidgetResponse response = native_last_item_response(clicked);
  // The label goes through "%s" so that a percent sign in a translation is not read as a format.
  if (response.hovered && !item.label.empty()) ImGui::SetTooltip("%s", item.label.c_str());
  // A text button already shows its glyph, and a button out of view needs no picture.
  if (!icon_button || !response.visible) return response;

  const ImU32 color = response.state_text_color();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  if (texture && texture->id) {
    native_draw_icon_texture(draw, *texture, response.center(), native_scaled(kTextureSide), color);
  } else {
    NativeScaledDrawing grow(draw, response.center());
    if (item.mode == NativeFileViewMode::Details) {
      paint_native_status_bar_details_glyph(draw, response.center(), color);
    } else {
      paint_native_status_bar_icons_glyph(draw, response.center(), color);
    }
  }
  return response;
}

}  // namespace quillmere::native
