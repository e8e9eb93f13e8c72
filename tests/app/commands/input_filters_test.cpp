/*
 * Checks the filters that pick commands and typed text out of a list of input events: view changes
 * by digit or wheel, back and forward by mouse, type-ahead text, the asterisk and key bindings.
 * Each of these but the last comes as a pair, one function that reads the list and one that
 * removes the events; the reader must run first, as the removal takes away what it looks for. A
 * key binding does both in one call.
 */
#include "native/commands/input_filters.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

using K = NativeCommandKind;
using Kind = NativeInputEventKind;
constexpr NativeInputModifiers ctrl_shift{.control = true, .shift = true};

NativeInputEvent key(NativeInputKey k, NativeInputModifiers modifiers, bool pressed = true) {
  NativeInputEvent event;
  event.kind = Kind::Key;
  event.key = k;
  event.pressed = pressed;
  event.modifiers = modifiers;
  return event;
}
// Sets no modifiers on the event, so a filter has to look at those of the frame passed beside it.
NativeInputEvent text(std::string t) {
  NativeInputEvent event;
  event.kind = Kind::Text;
  event.text = std::move(t);
  return event;
}
// For text that records the modifiers held when it was typed, which may differ from the frame's.
NativeInputEvent text_with(std::string t, NativeInputModifiers modifiers) {
  NativeInputEvent event = text(std::move(t));
  event.modifiers = modifiers;
  return event;
}
NativeInputEvent button(int b, bool pressed) {
  NativeInputEvent event;
  event.kind = Kind::PointerButton;
  event.pressed = pressed;
  event.button = b;
  return event;
}
NativeInputEvent wheel(float dy, NativeInputModifiers modifiers) {
  NativeInputEvent event;
  event.kind = Kind::Wheel;
  event.modifiers = modifiers;
  event.wheel_y = dy;
  return event;
}

TEST(NativeViewCommandFromInputEvent, DigitsAndShiftedCharacters) {
  // A digit may arrive as a key press, as the digit's text or as the character Shift makes of it,
  // and all three give the same view. Text needs Control and Shift in the current modifiers: a #
  // with Shift alone is just typing. Alt on the key event does not turn it away, a release does,
  // and 9 has no view.
  const struct {
    NativeInputEvent event;
    NativeInputModifiers current;
    std::optional<NativeQuillmereCommand> expected;
  } cases[] = {
      {key(NativeInputKey::Num3, ctrl_shift), ctrl_shift, K::SetMediumIconsView},
      {text("#"), ctrl_shift, K::SetMediumIconsView},
      {text("3"), ctrl_shift, K::SetMediumIconsView},
      {key(NativeInputKey::Num3, {.control = true}), {.control = true}, std::nullopt},
      {key(NativeInputKey::Num3, {.control = true, .shift = true, .alt = true}), ctrl_shift, K::SetMediumIconsView},
      {key(NativeInputKey::Num3, ctrl_shift, false), ctrl_shift, std::nullopt},
      {key(NativeInputKey::Num9, ctrl_shift), ctrl_shift, std::nullopt},
      {key(NativeInputKey::Num1, ctrl_shift), ctrl_shift, K::SetExtraLargeIconsView},
      {text("*"), ctrl_shift, K::SetContentView},
      {text("^"), ctrl_shift, K::SetDetailsView},
      {text("#"), {.shift = true}, std::nullopt},
      {text("##"), ctrl_shift, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_view_command_from_input_event(c.current, c.event), c.expected) << c.event.text;
  }
}

TEST(NativeInputFilters, ControlShiftTwoLeavesNeitherKeyNorText) {
  // One press can give both a key event and a text event. Both are removed, or the @ would be left
  // as typed text after the view had changed; the plain a and the key's release stay, which leaves
  // 2 of 4.
  NativeInputEventList events = {key(NativeInputKey::Num2, ctrl_shift), text("@"), text("a"),
                                 key(NativeInputKey::Num2, ctrl_shift, false)};
  ASSERT_EQ(native_view_command_from_input_event(ctrl_shift, events[0]), NativeQuillmereCommand(K::SetLargeIconsView));
  ASSERT_EQ(native_view_command_from_input_event(ctrl_shift, events[1]), NativeQuillmereCommand(K::SetLargeIconsView));
  native_remove_view_command_events(ctrl_shift, events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].text, "a");
  EXPECT_FALSE(events[1].pressed);
}

TEST(NativeInputFilters, FifthMouseButtonGivesForwardOnceAndLeavesNoButtonEvent) {
  // Button 4 is forward and 3 is back. The command comes from a press, but removal takes the
  // releases of both buttons too, so 3 of the 4 events go and the one of button 0 remains.
  NativeInputEventList events = {button(4, true), button(0, true), button(4, false), button(3, false)};
  EXPECT_EQ(native_mouse_back_forward_command_from_input_events(events), NativeQuillmereCommand(K::Forward));
  native_remove_back_forward_mouse_button_events(events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].button, 0);
  EXPECT_EQ(native_mouse_back_forward_command_from_input_events(events), std::nullopt);
  EXPECT_EQ(native_mouse_back_forward_command_from_input_events({button(3, true)}), NativeQuillmereCommand(K::Back));
}

TEST(NativeInputFilters, ControlWheelZoomsAndOnlyExactControlIsRemoved) {
  // The wheel event with no movement gives no direction, so the search goes on to the next, where
  // -1 makes the view smaller.
  NativeInputEventList events = {wheel(0, {.control = true}), wheel(-1, {.control = true}),
                                 wheel(2, {.control = true, .shift = true}), wheel(1, {})};
  EXPECT_EQ(native_ctrl_mouse_wheel_view_command_from_input_events(events),
            NativeQuillmereCommand(K::DecreaseFileViewSize));
  EXPECT_EQ(native_ctrl_mouse_wheel_view_command_from_input_events({wheel(2, {.control = true, .shift = true})}),
            std::nullopt);
  // Super held beside Control still zooms, unlike Shift above.
  EXPECT_EQ(native_ctrl_mouse_wheel_view_command_from_input_events({wheel(1, {.control = true, .super = true})}),
            NativeQuillmereCommand(K::IncreaseFileViewSize));
  native_remove_ctrl_mouse_wheel_events(events);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].wheel_y, 0);      // zero delta stays
  EXPECT_EQ(events[1].wheel_y, 2);      // Control+Shift stays
  EXPECT_FALSE(events[2].modifiers.control);
}

TEST(NativeInputFilters, TypeAheadTextAndAsterisk) {
  // The first event that qualifies wins: - is passed over and b is taken. Letters and digits
  // outside ASCII count too, but a control character rejects the whole text it stands in, and
  // Control in the frame's modifiers means that the text is no type-ahead.
  const struct {
    NativeInputEventList events;
    NativeInputModifiers modifiers;
    std::optional<std::string> expected;
  } cases[] = {
      {{text("-"), text("b")}, {}, "b"},
      {{text("가")}, {.shift = true}, "가"},
      {{text("٣")}, {}, "٣"},
      {{text("a\x01")}, {}, std::nullopt},
      {{text("a")}, {.control = true}, std::nullopt},
      {{text("*")}, {}, std::nullopt},
      // Alt+P: the text it typed carries Alt, whatever the frame's modifiers
      // say by now; the next plain letter still counts.
      {{text_with("p", {.alt = true}), text("q")}, {}, "q"},
      {{text_with("p", {.super = true})}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_navigation_tree_typeahead_text_from_input_events(c.modifiers, c.events), c.expected);
  }

  NativeInputEventList events = {text("b"), text("*"), text("b"), text("c")};
  // Removes each event whose text is b, not just the first, and leaves the asterisk for its own
  // filter.
  native_remove_typeahead_text_events(events, "b");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(native_navigation_tree_asterisk_command_from_input_events({}, events),
            NativeQuillmereCommand(K::ExpandAllNavigationTreeSubfolders));
  EXPECT_EQ(native_navigation_tree_asterisk_command_from_input_events({.shift = true}, events), std::nullopt);
  native_remove_asterisk_text_events(events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "c");
}

TEST(NativeInputFilters, KeyTestsMatchModifiersExactly) {
  using Key = NativeInputKey;
  // The command flag is met by Control here and mac_command by Super, while option stands for Alt.
  // Modifiers must match exactly, held or not held; any_shift lifts this for Shift alone, so
  // Control+Shift passes for the plus key but Control+Shift+Alt does not.
  const NativeKeyTest option_left{.key = Key::Left, .option = true};
  const NativeKeyTest left{.key = Key::Left};
  const NativeKeyTest enter{.key = Key::Enter};
  const NativeKeyTest command_t{.key = Key::T, .command = true};
  const NativeKeyTest control_plus{.key = Key::Plus, .control = true, .any_shift = true};
  const NativeKeyTest mac_command_z{.key = Key::Z, .mac_command = true};
  const NativeKeyTest shift_mac_command_z{.key = Key::Z, .shift = true, .mac_command = true};
  const struct {
    NativeKeyTest test;
    NativeInputModifiers held;
    bool matches;
  } cases[] = {
      {option_left, {.alt = true}, true},
      {option_left, {.shift = true, .alt = true}, false},
      {option_left, {}, false},
      {option_left, {.control = true, .alt = true}, false},
      {option_left, {.alt = true, .super = true}, false},
      // A binding without modifiers is not taken with any held: the tree's
      // Left is no Alt+Left.
      {left, {}, true},
      {left, {.alt = true}, false},
      {left, {.control = true}, false},
      {left, {.super = true}, false},
      {left, {.shift = true}, false},
      {enter, {}, true},
      {enter, {.shift = true}, false},
      {enter, {.control = true}, false},
      {command_t, {.control = true}, true},
      {command_t, {.control = true, .shift = true}, false},
      {command_t, {.control = true, .alt = true}, false},
      {command_t, {}, false},
      {control_plus, {.control = true}, true},
      {control_plus, {.control = true, .shift = true}, true},  // a layout's + may need Shift
      {control_plus, {.control = true, .shift = true, .alt = true}, false},
      {mac_command_z, {.super = true}, true},
      {mac_command_z, {.control = true, .super = true}, false},
      {mac_command_z, {.control = true}, false},
      {shift_mac_command_z, {.super = true}, false},
      {shift_mac_command_z, {.shift = true, .super = true}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_key_test_modifiers_match(c.test, c.held), c.matches)
        << static_cast<int>(c.test.key) << " " << c.held.control << c.held.shift << c.held.alt << c.held.super;
  }

  // Every matching press goes; a repeat, a release, another key or other
  // modifiers stay.
  NativeInputEvent repeat = key(Key::Left, {.alt = true});
  // The key builder has no argument for repeats.
  repeat.repeat = true;
  NativeInputEventList events = {key(Key::Left, {.alt = true}),
                                 key(Key::Left, {}),
                                 repeat,
                                 key(Key::Left, {.alt = true}, false),
                                 key(Key::Right, {.alt = true}),
                                 key(Key::Left, {.shift = true, .alt = true})};
  // Of the six events just the first fits, and the other five keep their order, which the checks
  // by index below rely on.
  EXPECT_TRUE(native_take_key_test(events, option_left));
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].modifiers, NativeInputModifiers{});
  EXPECT_TRUE(events[1].repeat);
  EXPECT_FALSE(events[2].pressed);
  EXPECT_EQ(events[3].key, Key::Right);
  EXPECT_TRUE(events[4].modifiers.shift);
  // The repeated Alt+Left is still in the list, yet it does not count as a new press.
  EXPECT_FALSE(native_take_key_test(events, option_left));
}

}  // namespace
}  // namespace quillmere::native
