#pragma once
// The search box as drawn: the field with its search icon and clear button,
// and the recent-searches list dropped under it.

#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

#include "native/address_search/search_box.h"
#include "native/toolbar/widget_response.h"

namespace quillmere::native {

enum class NativeSearchBoxIconAssetId : std::uint8_t { Search, Clear };

// The field's toolkit label, its identity ("##": no visible text).
inline constexpr const char* native_search_box_field_label = "##native-search-box-text-edit";

// The field has the keyboard now or had it in the last frame.
bool native_search_box_text_edit_has_or_had_focus(ImGuiID field_id);

struct NativeSearchBoxResponse {
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  ImGuiID field_id = 0;
  bool changed = false;
  bool released_inside = false;   // the primary button went up over the box
  bool has_or_had_focus = false;  // as the frame began
};

// Draws the box over `text` (w × h points): the field between 30 points on
// the left (the search icon) and 34 on the right (the clear button, shown
// while there is text), the placeholder while the field is not in use. A
// click anywhere in the box gives the field the keyboard, as does
// `request_focus`. A text changed from outside while the field is in use
// replaces what the field holds.
NativeSearchBoxResponse show_native_centered_search_box(std::string& text, const std::string& placeholder,
                                                        const std::optional<NativeIconTexture>& search_icon,
                                                        const std::optional<NativeIconTexture>& clear_icon, float width,
                                                        float height, bool request_focus = false);

// The floating list under the box: the heading, then one row per entry
// with its remove button; reports what was clicked and whether the pointer
// is over it.
NativeSearchHistoryListOutput show_native_search_history_list(ImVec2 box_min, ImVec2 box_max,
                                                              const std::vector<std::string>& history,
                                                              std::optional<std::size_t> selected,
                                                              const std::optional<NativeIconTexture>& remove_icon);

// Gives the field the keyboard in this frame; call just before it is added.
void native_focus_text_field_now(ImGuiID field_id);

}  // namespace quillmere::native
