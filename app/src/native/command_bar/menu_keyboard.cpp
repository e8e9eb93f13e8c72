/*
 * Lets keys walk the rows of a menu that is drawn anew each frame. The scope's constructor applies
 * the pending key to the rows recorded in the last frame, each row then registers itself and
 * learns how it looks and whether it was picked, and the destructor stores the new rows for the
 * next frame. Rows find their scope through a shared pointer, which is why they must be drawn
 * while it lives.
 */
#include "native/command_bar/menu_keyboard.h"

#include <imgui_internal.h>

#include <utility>

#include "native/theme/focus_indicator.h"

namespace quillmere::native {

namespace {

// The menu being drawn; menus are drawn on the interface thread only.
NativeMenuKeyboardScope* current_scope = nullptr;

}  // namespace

bool NativeMenuKeyboardState::still_open(bool any_menu_open) {
  // Reading clears the mark and the scope's destructor sets it again, so this must run once per
  // frame: a second call before the menu is drawn would forget an open menu. highlight_first is
  // left alone, so a request made before the first drawing is not lost.
  if (std::exchange(drawn, false) && any_menu_open) return true;
  menu = 0;
  highlighted.reset();
  rows.clear();
  pending.reset();
  return false;
}

NativeMenuKeyboardScope::NativeMenuKeyboardScope(NativeMenuKeyboardState& state)
    : state_(state), outer_(current_scope) {
  const ImGuiID menu = ImGui::GetCurrentWindow()->ID;
  if (state_.menu != menu) {
    // Another menu: nothing of the last one carries over.
    state_.menu = menu;
    state_.highlighted.reset();
    state_.rows.clear();
    state_.keyboard_leads = false;
  }
  const ImVec2 moved = ImGui::GetIO().MouseDelta;
  pointer_moved_ = moved.x != 0 || moved.y != 0;
  if (pointer_moved_) state_.keyboard_leads = false;
  if (const std::optional<NativeSurfaceKey> key = std::exchange(state_.pending, std::nullopt)) {
    state_.keyboard_leads = true;
    if (*key == NativeSurfaceKey::Activate) {
      // The index comes from the last frame; the row added at that place reports the pick, if it
      // is still enabled.
      activated_ = state_.highlighted;
    } else {
      state_.highlighted = native_keyboard_row_after(state_.rows, state_.highlighted, *key);
    }
  }
  current_scope = this;
}

NativeMenuKeyboardScope::~NativeMenuKeyboardScope() {
  // Scopes may nest: the outer menu's rows go on registering with their own scope.
  current_scope = outer_;
  state_.rows = std::move(drawing_);
  // The pointer moved off the rows: no row is Enter's.
  if (pointer_moved_ && !row_hovered_ && !state_.keyboard_leads) state_.highlighted.reset();
  // The list may have shrunk: with row 4 highlighted and 3 enabled rows left, the highlight moves
  // to row 2.
  state_.highlighted = native_keyboard_row_settled(state_.rows, state_.highlighted);
  // An empty menu keeps the request until a frame draws rows.
  if (state_.highlight_first && !state_.rows.empty()) {
    state_.highlight_first = false;
    state_.keyboard_leads = true;
    if (!state_.highlighted) {
      state_.highlighted = native_keyboard_row_after(state_.rows, std::nullopt, NativeSurfaceKey::Home);
    }
  }
  state_.drawn = true;
}

NativeMenuKeyboardScope::Row NativeMenuKeyboardScope::add_row(bool enabled, bool in_strip) {
  const std::size_t index = drawing_.size();
  std::size_t line = 0;
  if (!drawing_.empty()) line = drawing_.back().line + (in_strip && previous_in_strip_ ? 0 : 1);
  drawing_.push_back({enabled, line});
  previous_in_strip_ = in_strip;
  const bool hovered = enabled && ImGui::IsItemHovered();
  // A moving pointer has already ended the keyboard's lead, so the lead can hold here only if a
  // key came in the same frame; the key then wins.
  if (hovered && pointer_moved_ && !state_.keyboard_leads) state_.highlighted = index;
  row_hovered_ = row_hovered_ || hovered;
  const bool highlighted = enabled && state_.highlighted == index;
  // The keys act on this row (the keyboard leads): it carries the focus
  // ring, in every menu.
  if (highlighted && state_.keyboard_leads) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    paint_native_focus_indicator(*ImGui::GetWindowDrawList(), {min.x, min.y, max.x, max.y}, true);
  }
  return {state_.keyboard_leads ? highlighted : hovered, highlighted, enabled && activated_ == index};
}

NativeMenuKeyboardScope::Look NativeMenuKeyboardScope::next_row_look() const {
  // The count so far is the index the next row will get, so ask before adding that row.
  return {state_.keyboard_leads && state_.highlighted == drawing_.size(), !state_.keyboard_leads};
}

NativeMenuKeyboardScope::Row native_menu_keyboard_row(bool enabled, bool in_strip) {
  if (current_scope == nullptr) return {enabled && ImGui::IsItemHovered(), false, false};
  return current_scope->add_row(enabled, in_strip);
}

NativeMenuKeyboardScope::Look native_menu_keyboard_next_row_look() {
  if (current_scope == nullptr) return {};
  return current_scope->next_row_look();
}

}  // namespace quillmere::native
