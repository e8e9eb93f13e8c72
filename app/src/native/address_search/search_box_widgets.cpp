/*
 * Draws the search field and its list of recent searches with ImGui, and reports what happened
 * instead of acting on it. The box paints its own frame, puts a frameless text field inside it,
 * then adds the icon and the clear button on top; the caller's string is edited in place. The list
 * is a separate window placed from the box's corners, and it only reads the history: the entry
 * chosen or removed is returned for the caller to handle. The field's id ties the steps together,
 * since the focus test, the text sync, the focus request and accessibility all use it.
 */
#include "native/address_search/search_box_widgets.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

#include "native/accessibility/accessibility_actions.h"
#include "native/address_search/text_field_accessibility.h"
#include "native/localization/localization.h"
#include "native/theme/ui_scale.h"
#include "shell/text_drawing.h"

namespace quillmere::native {

bool native_search_box_text_edit_has_or_had_focus(ImGuiID field_id) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  // The previous frame counts too, because a key such as Enter can make the field inactive before
  // the caller gets to ask about it.
  return g.ActiveId == field_id || g.ActiveIdPreviousFrame == field_id;
}

void native_focus_text_field_now(ImGuiID field_id) {
  // The toolkit activates a text field whose id is the navigation's input
  // request when it is added: in this frame, not the next.
  ImGui::GetCurrentContext()->NavActivateInputId = field_id;
}

NativeSearchBoxResponse show_native_centered_search_box(std::string& text, const std::string& placeholder,
                                                        const std::optional<NativeIconTexture>& search_icon,
                                                        const std::optional<NativeIconTexture>& clear_icon, float width,
                                                        float height, bool request_focus) {
  NativeSearchBoxResponse response;
  // The id depends on ImGui's current id stack, so it must be taken under the same stack as the
  // InputTextWithHint call below, or it would name a different item.
  response.field_id = ImGui::GetID(native_search_box_field_label);
  response.has_or_had_focus = native_search_box_text_edit_has_or_had_focus(response.field_id);
  // An active ImGui field edits its own copy of the text, so a change made outside has to reach
  // that copy before the field is added.
  native_sync_live_text_field_text(response.field_id, text);
  // A value set through accessibility counts as an edit and also asks for the keyboard, so this
  // has to come before request_focus is used.
  if (native_apply_accessibility_text_value(true, response.field_id, text)) {
    response.changed = true;
    request_focus = true;
  }
  if (request_focus) native_focus_text_field_now(response.field_id);

  const ImVec2 start = ImGui::GetCursorScreenPos();
  response.min = start;
  response.max = ImVec2(start.x + width, start.y + height);
  // A press that began in the field leaves the field active, which would normally stop the window
  // from counting as hovered; the flag lets the release count all the same.
  const bool released_inside = ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
                               ImGui::IsMouseHoveringRect(response.min, response.max, true) &&
                               ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  response.released_inside = released_inside;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const float rounding = ImGui::GetStyle().FrameRounding;
  // The draw list paints in order, so the frame goes down before the field, whose own background
  // is made transparent.
  draw.AddRectFilled(response.min, response.max, ImGui::GetColorU32(ImGuiCol_FrameBg), rounding);
  draw.AddRect(response.min, response.max, ImGui::GetColorU32(ImGuiCol_Border), rounding);

  // The field itself is frameless, inside the box's margins.
  const float left = native_scaled(30), right = native_scaled(34);
  const float font = ImGui::GetFontSize();
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  // The padding makes the field as tall as the box: at a height of 32 and a font of 16 it is 8
  // above and 8 below. It never falls under 2.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, std::max((height - font) / 2, 2.0f)));
  ImGui::SetCursorScreenPos(ImVec2(start.x + left, start.y));
  // A box 300 wide at 100 % leaves 300 - 30 - 34 = 236 for the field. The floor of 1 matters
  // because ImGui gives zero and negative widths other meanings.
  ImGui::SetNextItemWidth(std::max(width - left - right, 1.0f));
  // The focus state was read before the field was added, so the release is tested as well to hide
  // the placeholder in the frame of the click.
  const bool show_hint = !response.has_or_had_focus && !released_inside;
  // Combined with |= so that a change already made through accessibility is not lost.
  response.changed |=
      ImGui::InputTextWithHint(native_search_box_field_label, show_hint ? placeholder.c_str() : "", &text);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  native_text_edit_accessibility(native_accessibility_tree(), response.field_id, "search-input", text, true);

  const ImVec2 c((response.min.x + response.max.x) / 2, (response.min.y + response.max.y) / 2);
  const ImU32 weak = ImGui::GetColorU32(ImGuiCol_TextDisabled);
  if (search_icon) {
    // The longer side is scaled to 16 points: a 24 × 48 icon becomes 8 wide, and its centre moves
    // to 8 + 4 = 12 so that its left edge stays at 8. The 1.0 avoids dividing by zero for an empty
    // size.
    const float longer = std::max({search_icon->size.x, search_icon->size.y, 1.0f});
    const float side = native_scaled(16);
    const float w = search_icon->size.x / longer * side;
    native_draw_icon_texture(draw, *search_icon, ImVec2(response.min.x + native_scaled(8) + w / 2, c.y), side, weak);
  } else {
    // A magnifier in the icon's 16-point square.
    NativeScaledDrawing grow(draw, ImVec2(response.min.x, c.y));
    const ImVec2 lens(response.min.x + 8 + 6.5f, c.y - 1.5f);
    draw.AddCircle(lens, 5, weak, 16, 1.4f);
    // The handle starts on the ring: 3.6 along both axes is about 5.1 from the lens centre, whose
    // radius is 5.
    draw.AddLine(ImVec2(lens.x + 3.6f, lens.y + 3.6f), ImVec2(lens.x + 8, lens.y + 8), weak, 1.6f);
  }

  // Tested after the field has run, so the button appears in the same frame as the first typed
  // character.
  if (!text.empty()) {
    // The button reaches from 30 to 6 points off the right edge, inside the 34 points the field
    // leaves free.
    const ImVec2 clear_center(response.max.x - native_scaled(18), c.y);
    const float half = native_scaled(12);
    ImGui::SetCursorScreenPos(ImVec2(clear_center.x - half, clear_center.y - half));
    ImGui::PushID(native_search_box_field_label);
    const bool clicked = ImGui::InvisibleButton("clear-search", ImVec2(2 * half, 2 * half));
    const NativeWidgetResponse clear = native_last_item_response(clicked);
    ImGui::PopID();
    if (clear.hovered) ImGui::SetTooltip("Clear search");
    native_apply_widget_info(native_accessibility_tree(), clear.id, native_search_box_clear_button_widget_info());
    const bool lit = clear.hovered || clear.pressed;
    if (lit) {
      draw.AddRectFilled(ImVec2(clear.min.x + 2, clear.min.y + 2), ImVec2(clear.max.x - 2, clear.max.y - 2),
                         ImGui::GetColorU32(clear.pressed ? ImGuiCol_ButtonActive : ImGuiCol_ButtonHovered), 4);
    }
    const ImU32 clear_color = ImGui::GetColorU32(lit ? ImGuiCol_Text : ImGuiCol_TextDisabled);
    if (clear_icon) {
      native_draw_icon_texture(draw, *clear_icon, clear_center, native_scaled(14), clear_color);
    } else {
      // A cross in the icon's 14-point square.
      NativeScaledDrawing grow(draw, clear_center);
      constexpr float kArm = 4;
      draw.AddLine(ImVec2(clear_center.x - kArm, clear_center.y - kArm),
                   ImVec2(clear_center.x + kArm, clear_center.y + kArm), clear_color, 1.35f);
      draw.AddLine(ImVec2(clear_center.x - kArm, clear_center.y + kArm),
                   ImVec2(clear_center.x + kArm, clear_center.y - kArm), clear_color, 1.35f);
    }
    if (clear.clicked) {
      text.clear();
      response.changed = true;
    }
  }
  // A click on the icon or the margins focuses the field too.
  if (released_inside && ImGui::GetCurrentContext()->ActiveId != response.field_id) {
    native_focus_text_field_now(response.field_id);
  }
  // The cursor has been moved about for the field and the button. Going back and adding one item
  // of the box's full size makes the layout advance the same way whether or not the clear button
  // is shown.
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(width, height));
  return response;
}

NativeSearchHistoryListOutput show_native_search_history_list(ImVec2 box_min, ImVec2 box_max,
                                                              const std::vector<std::string>& history,
                                                              std::optional<std::size_t> selected,
                                                              const std::optional<NativeIconTexture>& remove_icon) {
  NativeSearchHistoryListOutput output;
  const float width = box_max.x - box_min.x;
  ImGui::SetNextWindowPos(ImVec2(box_min.x, box_max.y + 2));
  ImGui::SetNextWindowSize(ImVec2(width + ImGui::GetStyle().WindowPadding.x * 2, 0));
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                                      ImGuiWindowFlags_NoFocusOnAppearing;
  // Without vertical spacing the rows touch, so the pointer crosses no dead gap between them. The
  // change is made before Begin and undone after End.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
  ImGui::Begin("native_search_history_list", nullptr, kFlags);
  // Done in each frame to keep the list above the other windows, since it opens without taking the
  // focus.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::TextUnformatted(native_text("search.history.heading").c_str());
  ImGui::PopStyleColor();
  // The window sizes itself to its contents, so this spacer keeps it at least as wide as the box,
  // whatever the length of the heading and even with no entries.
  ImGui::Dummy(ImVec2(width, 4));
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const std::string remove_label = native_text("search.history.remove");
  for (std::size_t i = 0; i < history.size(); ++i) {
    const std::string& entry = history[i];
    // The index keeps the ids of the rows apart, as the buttons inside have the same labels in
    // each row.
    ImGui::PushID(static_cast<int>(i));
    const ImVec2 row_min = ImGui::GetCursorScreenPos();
    const float row_height = native_scaled(26);
    const ImVec2 row_max(row_min.x + width, row_min.y + row_height);
    // The remove button first, so that it takes the click over the row.
    const ImVec2 remove_center(row_max.x - native_scaled(13), row_min.y + row_height / 2);
    const float remove_half = native_scaled(11);
    ImGui::SetCursorScreenPos(ImVec2(remove_center.x - remove_half, remove_center.y - remove_half));
    const bool remove_clicked =
        ImGui::InvisibleButton("remove-search-history", ImVec2(2 * remove_half, 2 * remove_half));
    const NativeWidgetResponse remove = native_last_item_response(remove_clicked);
    if (remove.hovered) ImGui::SetTooltip("%s", remove_label.c_str());
    native_button_accessibility(remove.id, remove_label, true);
    ImGui::SetCursorScreenPos(row_min);
    ImGui::SetItemAllowOverlap();
    const bool row_clicked = ImGui::InvisibleButton("search-history-entry", ImVec2(width, row_height));
    const NativeWidgetResponse row = native_last_item_response(row_clicked);
    native_button_accessibility(row.id, entry, true);

    // A selection past the end matches no row, so nothing is highlighted.
    const bool is_selected = selected && *selected == i;
    if (is_selected) {
      draw.AddRectFilled(row_min, row_max, ImGui::GetColorU32(ImGuiCol_Header), 4);
    } else if (row.hovered || remove.hovered) {
      draw.AddRectFilled(row_min, row_max, ImGui::GetColorU32(ImGuiCol_ButtonHovered), 4);
    }
    if (remove.hovered || remove.pressed) {
      draw.AddRectFilled(ImVec2(remove.min.x + 2, remove.min.y + 2), ImVec2(remove.max.x - 2, remove.max.y - 2),
                         ImGui::GetColorU32(remove.pressed ? ImGuiCol_ButtonActive : ImGuiCol_ButtonHovered), 4);
    }
    const float text_height = ImGui::GetFontSize();
    const ImU32 weak = ImGui::GetColorU32(ImGuiCol_TextDisabled);
    const float text_left = row_min.x + native_scaled(30);
    // A long entry is cut off 4 units before the remove button instead of running under it.
    const ImVec4 clip(text_left, row_min.y, remove.min.x - 4, row_max.y);
    shell::draw_text(draw, ImGui::GetFont(), text_height, ImVec2(text_left, row_min.y + (row_height - text_height) / 2),
                     ImGui::GetColorU32(ImGuiCol_Text), entry.c_str(), nullptr, 0, &clip);
    if (remove_icon) {
      native_draw_icon_texture(draw, *remove_icon, remove_center, native_scaled(14), weak);
    } else {
      const ImVec2 cross = ImGui::CalcTextSize("\u00d7");
      shell::draw_text(draw, ImVec2(remove_center.x - cross.x / 2, remove_center.y - cross.y / 2), weak, "\u00d7");
    }
    if (remove.clicked) {
      // The entry is copied out and the history left alone, because changing the vector here would
      // upset the loop and its reference to the entry.
      output.removed = entry;
    } else if (row.clicked && !remove.hovered) {
      output.chosen = entry;
    }
    ImGui::PopID();
  }
  // Read before End, while the list is still the current window. The pointer is compared with the
  // window's whole rectangle, edges included, so the heading and padding count as part of the
  // list.
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  output.pointer_over_list = pointer.x >= window->Pos.x && pointer.y >= window->Pos.y &&
                             pointer.x <= window->Pos.x + window->Size.x && pointer.y <= window->Pos.y + window->Size.y;
  ImGui::End();
  ImGui::PopStyleVar();
  return output;
}

}  // namespace quillmere::native
