/*
 * Finds commands and typed text in the frame's input events and takes the used events out. Most
 * readers leave the list as it is and have a matching remover to be called afterwards, so that
 * nothing else acts on the same input; the key test does both at once. Some checks use the
 * modifiers stored in each event, others the ones passed in, so a reader and its remover need the
 * same modifiers.
 */
#include "native/commands/input_filters.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace quillmere::native {
namespace {

using K = NativeCommandKind;
// Digit 1 to 8, in order.
constexpr std::array<NativeCommandKind, 8> view_commands = {
    K::SetExtraLargeIconsView, K::SetLargeIconsView, K::SetMediumIconsView, K::SetSmallIconsView,
    K::SetListView,            K::SetDetailsView,    K::SetTilesView,       K::SetContentView,
};
// What Shift makes of the digits 1 to 8 on a US layout.
constexpr std::string_view shifted_digits = "!@#$%^&*";

// Relies on Num1 to Num8 following one another in the enumeration, as does the index into
// view_commands.
bool is_view_key(NativeInputKey key) { return key >= NativeInputKey::Num1 && key <= NativeInputKey::Num8; }

bool is_ctrl_wheel(const NativeInputEvent& event) {
  return event.kind == NativeInputEventKind::Wheel && event.modifiers.control && !event.modifiers.alt &&
         !event.modifiers.shift && event.wheel_y != 0;
}

// A letter or number of any script, and no control character anywhere.
bool is_typeahead_text(std::string_view text) {
  bool has_alphanumeric = false;
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(text.size());
  while (i < length) {
    UChar32 c = 0;
    // Moves i past a whole character and gives a negative value for malformed bytes, which are
    // skipped without rejecting the text.
    U8_NEXT(text.data(), i, length, c);
    if (c < 0) continue;
    // The control characters below 32 and from 127 to 159 reject the whole text, even after a
    // letter was found.
    if (c < 32 || (c >= 127 && c <= 159)) return false;
    const auto type = u_charType(c);
    // Digits are not alphabetic in Unicode, so the number types are asked for separately. "5" and
    // "-a" pass, "-" alone does not.
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER ||
        type == U_OTHER_NUMBER) {
      has_alphanumeric = true;
    }
  }
  return has_alphanumeric;
}

bool no_modifiers(const NativeInputModifiers& modifiers) { return modifiers == NativeInputModifiers{}; }

template <typename Predicate>
void remove_events(NativeInputEventList& events, Predicate matches) {
  events.erase(std::remove_if(events.begin(), events.end(), matches), events.end());
}

}  // namespace

bool native_key_test_modifiers_match(const NativeKeyTest& test, const NativeInputModifiers& modifiers) {
  if (modifiers.alt != test.option) return false;
  // A test that wants Shift needs it held; one that does not needs it up, unless any_shift makes
  // it irrelevant.
  if (test.shift ? !modifiers.shift : modifiers.shift && !test.any_shift) return false;
  if (modifiers.super != test.mac_command) return false;
  // With mac_command, Super is already known to be held and Control must match the test's own
  // flag. Otherwise control and command both mean the Control key, so a command test accepts
  // Control+C but not Control+Super+C.
  if (test.mac_command) return modifiers.control == test.control;
  return modifiers.control == (test.control || test.command);
}

bool native_take_key_test(NativeInputEventList& events, const NativeKeyTest& test) {
  const std::size_t before = events.size();
  // Every matching first press goes, so two in one frame count as one. Repeats and releases stay
  // in the list.
  remove_events(events, [&](const NativeInputEvent& event) {
    return event.kind == NativeInputEventKind::Key && event.pressed && !event.repeat && event.key == test.key &&
           native_key_test_modifiers_match(test, event.modifiers);
  });
  return events.size() != before;
}

// The same shortcut can come as a key press or as the text it types, so both forms are understood.
// The key form trusts the event's own modifiers, the text form those passed in.
std::optional<NativeQuillmereCommand> native_view_command_from_input_event(const NativeInputModifiers& modifiers,
                                                                           const NativeInputEvent& event) {
  if (event.kind == NativeInputEventKind::Key) {
    if (!event.pressed || !event.modifiers.control || !event.modifiers.shift || !is_view_key(event.key)) {
      return std::nullopt;
    }
    // The distance from Num1 is the index: Num3 gives 2, medium icons.
    return NativeQuillmereCommand(
        view_commands[static_cast<std::size_t>(event.key) - static_cast<std::size_t>(NativeInputKey::Num1)]);
  }
  if (event.kind == NativeInputEventKind::Text && event.text.size() == 1 && modifiers.control && modifiers.shift) {
    const char c = event.text[0];
    if (c >= '1' && c <= '8') return NativeQuillmereCommand(view_commands[static_cast<std::size_t>(c - '1')]);
    // With Shift down a US layout types the symbol instead of the digit: '^' stands at 5, the same
    // place as '6', and gives the details view.
    if (const auto at = shifted_digits.find(c); at != std::string_view::npos) {
      return NativeQuillmereCommand(view_commands[at]);
    }
  }
  return std::nullopt;
}

std::optional<NativeQuillmereCommand> native_ctrl_mouse_wheel_view_command_from_input_events(
    const NativeInputEventList& events) {
  for (const auto& event : events) {
    if (!is_ctrl_wheel(event)) continue;
    // The first fitting event decides and later ones are not added up, so a frame changes the size
    // by one command at most. Purely sideways scrolling was skipped above.
    return NativeQuillmereCommand(event.wheel_y > 0 ? K::IncreaseFileViewSize : K::DecreaseFileViewSize);
  }
  return std::nullopt;
}

std::optional<NativeQuillmereCommand> native_mouse_back_forward_command_from_input_events(
    const NativeInputEventList& events) {
  for (const auto& event : events) {
    // Only the press navigates; acting on the release too would go back twice for one click.
    if (event.kind != NativeInputEventKind::PointerButton || !event.pressed) continue;
    if (event.button == native_back_mouse_button) return NativeQuillmereCommand(K::Back);
    if (event.button == native_forward_mouse_button) return NativeQuillmereCommand(K::Forward);
  }
  return std::nullopt;
}

std::optional<std::string> native_navigation_tree_typeahead_text_from_input_events(
    const NativeInputModifiers& modifiers, const NativeInputEventList& events) {
  // Shift is not checked, so capitals can be typed. A shortcut held now rules out the whole frame,
  // while the check in the loop rules out single events.
  if (modifiers.control || modifiers.alt || modifiers.super) return std::nullopt;
  for (const auto& event : events) {
    // Each event carries the modifiers of its own moment: Alt+P typed is no "p".
    const NativeInputModifiers& typed_with = event.modifiers;
    if (typed_with.control || typed_with.alt || typed_with.super) continue;
    if (event.kind == NativeInputEventKind::Text && !event.text.empty() && is_typeahead_text(event.text)) {
      // The first fitting text is the answer; texts of later events are not joined to it.
      return event.text;
    }
  }
  return std::nullopt;
}

std::optional<NativeQuillmereCommand> native_navigation_tree_asterisk_command_from_input_events(
    const NativeInputModifiers& modifiers, const NativeInputEventList& events) {
  // Even Shift rules the command out, so the asterisk has to come from a key that types it alone,
  // as on a numeric keypad.
  if (!no_modifiers(modifiers)) return std::nullopt;
  for (const auto& event : events) {
    if (event.kind == NativeInputEventKind::Text && event.text == "*") {
      return NativeQuillmereCommand(K::ExpandAllNavigationTreeSubfolders);
    }
  }
  return std::nullopt;
}

void native_remove_back_forward_mouse_button_events(NativeInputEventList& events) {
  // Releases go along with presses, so nothing behind sees a release whose press is gone.
  remove_events(events, [](const NativeInputEvent& event) {
    return event.kind == NativeInputEventKind::PointerButton &&
           (event.button == native_back_mouse_button || event.button == native_forward_mouse_button);
  });
}

void native_remove_view_command_events(const NativeInputModifiers& modifiers, NativeInputEventList& events) {
  remove_events(events, [&](const NativeInputEvent& event) {
    // Asks the reader itself, so exactly the events that would give a view command go. Key
    // releases give none and stay.
    return native_view_command_from_input_event(modifiers, event).has_value();
  });
}

void native_remove_ctrl_mouse_wheel_events(NativeInputEventList& events) {
  // Exactly Control: a wheel with Control and Shift (or Option or Command) stays.
  remove_events(events, [](const NativeInputEvent& event) {
    return event.kind == NativeInputEventKind::Wheel &&
           event.modifiers == NativeInputModifiers{.control = true} && event.wheel_y != 0;
  });
}

void native_remove_typeahead_text_events(NativeInputEventList& events, const std::string& taken_text) {
  remove_events(events, [&](const NativeInputEvent& event) {
    // Compares the whole text, so pass what the reader returned; other text typed in the same
    // frame stays.
    return event.kind == NativeInputEventKind::Text && event.text == taken_text;
  });
}

void native_remove_asterisk_text_events(NativeInputEventList& events) {
  // Only the typed text goes; the key event of the same stroke stays in the list.
  remove_events(events,
                [](const NativeInputEvent& event) { return event.kind == NativeInputEventKind::Text && event.text == "*"; });
}

}  // namespace quillmere::native
