/*
 * Moves the keyboard focus among the controls of the topmost dialog and turns Tab, Enter and Space
 * into focus changes or button presses. Each frame, begin_frame settles which dialog has the
 * keyboard, a key taken from the events waits in `pending`, and the scope built around that
 * dialog's drawing consumes it. The key acts on the focus stops recorded in the dialog's previous
 * drawing, because this frame's controls are not known yet. The controls then register themselves
 * in drawing order, which is also the Tab order, and learn whether they are focused or pressed.
 * When the scope ends, the new list replaces the old one and a missing focus is filled in.
 */
#include "native/dialogs/dialog_keyboard.h"

#include <imgui_internal.h>

#include <algorithm>
#include <utility>

#include "native/accessibility/accessibility_tree.h"
#include "native/theme/focus_indicator.h"

namespace quillmere::native {

namespace {

using Role = NativeDialogControlRole;

// The dialog being drawn; dialogs are drawn on the interface thread only.
NativeDialogKeyboardScope* current_scope = nullptr;

// Gives none both for an empty id and for an id that is not among the stops, so callers treat a
// vanished control like no focus at all.
std::optional<std::size_t> index_of(std::span<const NativeDialogFocusStop> stops, std::optional<ImGuiID> id) {
  if (!id) return std::nullopt;
  const auto found =
      std::find_if(stops.begin(), stops.end(), [&](const NativeDialogFocusStop& stop) { return stop.id == *id; });
  if (found == stops.end()) return std::nullopt;
  return static_cast<std::size_t>(found - stops.begin());
}

// Shift is left out on purpose: it reverses Tab, and the caller decides for each key whether it is
// allowed.
bool no_command_modifier(const shell::Modifiers& modifiers) {
  return !modifiers.control && !modifiers.alt && !modifiers.super;
}

}  // namespace

// Prefers the first enabled text field, then the default button, then the first enabled stop of
// whatever role. With a disabled field, a checkbox and an enabled answer button, the button gets
// the focus.
std::optional<ImGuiID> native_dialog_initial_focus(std::span<const NativeDialogFocusStop> stops) {
  for (const NativeDialogFocusStop& stop : stops) {
    if (stop.role == Role::TextField && stop.enabled) return stop.id;
  }
  if (std::optional<ImGuiID> button = native_dialog_default_button(stops)) return button;
  for (const NativeDialogFocusStop& stop : stops) {
    if (stop.enabled) return stop.id;
  }
  return std::nullopt;
}

// Looks at the first answer or choice button alone. If that one is disabled there is no default:
// with a disabled OK before an enabled Cancel, Enter in a text field must not fall through to
// Cancel.
std::optional<ImGuiID> native_dialog_default_button(std::span<const NativeDialogFocusStop> stops) {
  const auto first = std::find_if(stops.begin(), stops.end(),
                                  [](const NativeDialogFocusStop& stop) {
                                    return stop.role == Role::AnswerButton || stop.role == Role::ChoiceButton;
                                  });
  if (first == stops.end() || !first->enabled) return std::nullopt;
  return first->id;
}

// A focused button of any of the three button roles takes Enter itself, even a disabled one, whose
// press add_control then drops. From elsewhere Enter goes to the default button, unless that is a
// choice button: a choice has to be focused before Enter takes it.
std::optional<ImGuiID> native_dialog_enter_target(std::span<const NativeDialogFocusStop> stops,
                                                  std::optional<ImGuiID> focused) {
  const std::optional<std::size_t> at = index_of(stops, focused);
  if (at && (stops[*at].role == Role::Button || stops[*at].role == Role::AnswerButton ||
             stops[*at].role == Role::ChoiceButton)) {
    return focused;
  }
  const std::optional<ImGuiID> default_button = native_dialog_default_button(stops);
  const std::optional<std::size_t> default_at = index_of(stops, default_button);
  if (default_at && stops[*default_at].role == Role::ChoiceButton) return std::nullopt;
  return default_button;
}

std::optional<ImGuiID> native_dialog_focus_after(std::span<const NativeDialogFocusStop> stops,
                                                 std::optional<ImGuiID> focused, bool forward) {
  const std::optional<std::size_t> at = index_of(stops, focused);
  if (!at) return native_dialog_initial_focus(stops);
  const std::size_t count = stops.size();
  for (std::size_t step = 1; step <= count; ++step) {
    // Adding `count` before subtracting keeps the unsigned index from wrapping below zero. Going
    // back from stop 1 of 4 tries 0, then (1 + 4 - 2) % 4 = 3, then 2, and at last 1 itself.
    const std::size_t next = forward ? (*at + step) % count : (*at + count - step % count) % count;
    if (stops[next].enabled) return stops[next].id;
  }
  return focused;
}

// Takes at most one key per call, the first that fits, and leaves the others in the list.
// Shift+Enter, Shift+Space and a Space meant for a focused text field stay there too.
std::optional<NativeDialogKey> native_dialog_key_from_events(shell::InputEventList& events, bool text_field_focused) {
  for (auto event = events.begin(); event != events.end(); ++event) {
    if (event->kind != shell::InputEventKind::Key || !event->pressed) continue;
    if (!no_command_modifier(event->modifiers)) continue;
    std::optional<NativeDialogKey> key;
    switch (event->key) {
      case shell::Key::Tab: key = event->modifiers.shift ? NativeDialogKey::Previous : NativeDialogKey::Next; break;
      case shell::Key::Enter:
        if (!event->modifiers.shift) key = NativeDialogKey::Enter;
        break;
      case shell::Key::Space:
        if (!text_field_focused && !event->modifiers.shift) key = NativeDialogKey::Space;
        break;
      default: break;
    }
    if (!key) continue;
    // Erasing may invalidate the loop's iterator, so the function returns without advancing it.
    events.erase(event);
    // A Space press can also arrive as typed text; that text goes with the key, or it could still
    // be entered somewhere as a character.
    if (*key == NativeDialogKey::Space) {
      std::erase_if(events, [](const shell::InputEvent& typed) {
        return typed.kind == shell::InputEventKind::Text && typed.text == " ";
      });
    }
    return key;
  }
  return std::nullopt;
}

// Runs before the frame's key is stored, since it drops a `pending` key left unconsumed. While the
// same dialog stays on top, its focus and stops are kept.
void NativeDialogKeyboardState::begin_frame(std::optional<NativeDialogKind> top) {
  pending.reset();
  redraw = false;
  if (top == dialog) return;
  if (!top) {
    covered.clear();
  } else if (dialog) {
    // The dialog losing the top is remembered even when it has closed; the erase at the end
    // removes it again. If an error covers Properties and closes, `covered` is briefly Properties,
    // error, and both go as Properties returns.
    covered.push_back({*dialog, focused, std::move(stops)});
  }
  dialog = top;
  focused.reset();
  stops.clear();
  opening = top.has_value();
  // A dialog that comes back on top gets back the focus it had.
  const auto back = std::find_if(covered.begin(), covered.end(), [&](const Covered& c) { return c.dialog == top; });
  if (back == covered.end()) return;
  focused = back->focused;
  stops = std::move(back->stops);
  opening = false;
  // A text field that gets its focus back this way keeps its caret instead of having its text
  // selected.
  focus_entered = false;
  covered.erase(back, covered.end());
}

bool NativeDialogKeyboardState::text_field_focused() const {
  const std::optional<std::size_t> at = index_of(stops, focused);
  return at && stops[*at].role == Role::TextField;
}

NativeDialogKeyboardScope::NativeDialogKeyboardScope(NativeDialogKeyboardState& state, NativeDialogKind kind)
    : state_(state), outer_(current_scope), active_(state.dialog == kind) {
  // Set for an inactive scope as well, so the controls of a covered dialog reach their own scope,
  // which ignores them, and not the outer one.
  current_scope = this;
  if (!active_) return;
  const std::optional<NativeDialogKey> key = std::exchange(state_.pending, std::nullopt);
  if (!key) return;
  switch (*key) {
    case NativeDialogKey::Next:
    case NativeDialogKey::Previous: {
      const bool leaves_text_field = state_.text_field_focused();
      const std::optional<ImGuiID> left = state_.focused;
      state_.focused = native_dialog_focus_after(state_.stops, state_.focused, *key == NativeDialogKey::Next);
      state_.focus_entered = true;
      moved_ = true;
      // The field being left gives up the toolkit's keyboard with the focus.
      if (leaves_text_field && left && ImGui::GetActiveID() == *left && state_.focused != left) {
        ImGui::ClearActiveID();
      }
      break;
    }
    case NativeDialogKey::Space:
      if (!state_.text_field_focused()) pressed_ = state_.focused;
      break;
    case NativeDialogKey::Enter:
      // The press is only noted here; the control reports it when it registers later in this
      // frame.
      pressed_ = native_dialog_enter_target(state_.stops, state_.focused);
      break;
  }
}

NativeDialogKeyboardScope::~NativeDialogKeyboardScope() {
  current_scope = outer_;
  if (!active_) return;
  state_.stops = std::move(drawing_);
  // The dialog's first frame gives it its initial focus; a focused control
  // that is no longer drawn (another tab, another language) gives it back.
  if (state_.opening || (state_.focused && !index_of(state_.stops, state_.focused))) {
    const std::optional<ImGuiID> initial = native_dialog_initial_focus(state_.stops);
    // The controls were already drawn without the focus ring in its new place, so the frame has to
    // be drawn again.
    if (initial != state_.focused) state_.redraw = true;
    state_.focused = initial;
    state_.focus_entered = true;
    state_.opening = false;
  }
}

// Must follow the control's widget directly: the activation test and the rectangle refer to the
// toolkit's last item. The id has to stay the same from frame to frame, or the focus is lost.
NativeDialogKeyboardScope::Control NativeDialogKeyboardScope::add_control(ImGuiID id, NativeDialogControlRole role,
                                                                          bool enabled) {
  if (!active_) return {};
  drawing_.push_back({id, role, enabled});
  // A press of the pointer takes the focus along; a text field taking the
  // keyboard has taken the focus that came to it.
  if (enabled && ImGui::IsItemActivated()) {
    state_.focused = id;
    // Also ends the select-all request once the field has become active, so the text is not
    // selected again later.
    state_.focus_entered = false;
  }
  Control control;
  control.focused = state_.focused == id;
  control.pressed = enabled && pressed_ == id;
  if (!control.focused) return control;
  // The control with the ring is the one a screen reader is on.
  if (NativeAccessibilityTree& tree = native_accessibility_tree(); tree.active()) tree.node(id).focused = true;
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  paint_native_focus_indicator(*ImGui::GetWindowDrawList(), {min.x, min.y, max.x, max.y}, true);
  // Scrolls only in the frame in which Tab moved the focus; doing so every frame would undo the
  // user's own scrolling.
  if (moved_) ImGui::ScrollToBringRectIntoView(ImGui::GetCurrentWindow(), ImRect(min, max));
  return control;
}

NativeDialogTextFieldFocus NativeDialogKeyboardScope::text_field_focus(ImGuiID id) const {
  // A field that is already active needs no request.
  if (!active_ || state_.focused != id || ImGui::GetActiveID() == id) return NativeDialogTextFieldFocus::None;
  // A click elsewhere in the dialog goes where it was aimed first.
  if (ImGui::IsAnyMouseDown() || ImGui::IsMouseReleased(ImGuiMouseButton_Left)) return NativeDialogTextFieldFocus::None;
  return state_.focus_entered ? NativeDialogTextFieldFocus::SelectAll : NativeDialogTextFieldFocus::KeepCaret;
}

// Outside a scope the control counts as neither focused nor pressed, so a widget may call this
// anywhere.
NativeDialogKeyboardScope::Control native_dialog_control(ImGuiID id, NativeDialogControlRole role, bool enabled) {
  if (current_scope == nullptr) return {};
  return current_scope->add_control(id, role, enabled);
}

NativeDialogTextFieldFocus native_dialog_text_field_focus(ImGuiID id) {
  if (current_scope == nullptr) return NativeDialogTextFieldFocus::None;
  return current_scope->text_field_focus(id);
}

// Has to be called before the field is added, with the id the field will have. Without the
// preserve flag the toolkit selects the whole text on activation.
void native_activate_dialog_text_field(ImGuiID id, NativeDialogTextFieldFocus focus) {
  if (focus == NativeDialogTextFieldFocus::None) return;
  // The toolkit activates a text field whose id is the navigation's input
  // request when it is added, in this frame (its own navigation is off).
  ImGuiContext& g = *ImGui::GetCurrentContext();
  g.NavActivateInputId = id;
  g.NavActivateFlags =
      focus == NativeDialogTextFieldFocus::KeepCaret ? ImGuiActivateFlags_TryToPreserveState : ImGuiActivateFlags_None;
}

}  // namespace quillmere::native
