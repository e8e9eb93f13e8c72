/*
 * Checks how key presses in the items view become selection or focus commands, and which typed
 * text is passed on to type-ahead. A key, its modifiers and whether the view is a grid go in, and
 * a command or nothing comes out. Typed characters take a separate path through text events, so
 * letters and a plain Space give no command here and are left for type-ahead.
 */
#include "native/file_list/items_view_keys.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillmere::native {
namespace {

using shell::Key;
using shell::Modifiers;

constexpr Modifiers none{};
// The fields are filled by position as control, shift, alt, super, so reordering them in Modifiers
// would silently change what these constants mean.
constexpr Modifiers shift{false, true, false, false};
constexpr Modifiers control{true, false, false, false};
constexpr Modifiers control_shift{true, true, false, false};
constexpr Modifiers alt{false, false, true, false};
constexpr Modifiers super{false, false, false, true};

TEST(ItemsViewKeysTest, KeysGiveTheirCommands) {
  struct Case {
    Key key;
    Modifiers modifiers;
    bool grid;
    std::optional<NativeQuillmereCommand> command;
  };
  // Plain keys move the selection, Shift extends a range, Control moves the focus or toggles the
  // focused item, and both together extend a range from the focus. The grid flag matters only for
  // plain Up and Down, which then move by a row. The bool of the focus commands is true for moving
  // down or to the first item. Combinations with Alt or Super give nothing.
  const Case cases[] = {
      {Key::Right, none, false, NativeCommandKind::SelectNextItem},
      {Key::Left, none, true, NativeCommandKind::SelectPreviousItem},
      {Key::Down, none, false, NativeCommandKind::SelectNextItem},
      {Key::Up, none, false, NativeCommandKind::SelectPreviousItem},
      {Key::Down, none, true, NativeCommandKind::SelectNextGridRowItem},
      {Key::Up, none, true, NativeCommandKind::SelectPreviousGridRowItem},
      {Key::Down, shift, true, NativeCommandKind::SelectNextRangeItem},  // always one item
      {Key::Up, shift, false, NativeCommandKind::SelectPreviousRangeItem},
      {Key::PageDown, none, false, NativeCommandKind::SelectNextPageItem},
      {Key::PageUp, none, false, NativeCommandKind::SelectPreviousPageItem},
      {Key::PageDown, shift, false, NativeCommandKind::SelectNextPageRangeItem},
      {Key::PageUp, shift, false, NativeCommandKind::SelectPreviousPageRangeItem},
      {Key::Home, none, false, NativeCommandKind::SelectFirstItem},
      {Key::End, none, false, NativeCommandKind::SelectLastItem},
      {Key::Home, shift, false, NativeCommandKind::SelectFirstRangeItem},
      {Key::End, shift, false, NativeCommandKind::SelectLastRangeItem},
      {Key::Down, control_shift, false, NativeCommandKind::SelectNextFocusedRangeItem},
      {Key::Up, control_shift, false, NativeCommandKind::SelectPreviousFocusedRangeItem},
      {Key::Home, control_shift, false, NativeCommandKind::SelectFirstFocusedRangeItem},
      {Key::End, control_shift, false, NativeCommandKind::SelectLastFocusedRangeItem},
      {Key::Down, control, true, NativeQuillmereCommand::move_file_list_focus(true)},
      {Key::Up, control, false, NativeQuillmereCommand::move_file_list_focus(false)},
      {Key::Home, control, false, NativeQuillmereCommand::move_file_list_focus_to_edge(true)},
      {Key::End, control, false, NativeQuillmereCommand::move_file_list_focus_to_edge(false)},
      {Key::Space, control, false, NativeCommandKind::ToggleFocusedItemSelection},
      {Key::Space, none, false, std::nullopt},
      {Key::Right, shift, false, std::nullopt},
      {Key::PageDown, control, false, std::nullopt},
      {Key::Down, alt, false, std::nullopt},
      {Key::Down, super, false, std::nullopt},
      {Key::A, none, false, std::nullopt},
      {Key::Enter, none, false, std::nullopt},
  };
  for (const auto& c : cases) {
    // A key without a command must return nullopt, not some neutral command, so comparing the
    // optionals covers both outcomes.
    const auto command = native_items_view_key_command(c.key, c.modifiers, c.grid);
    EXPECT_EQ(command, c.command) << static_cast<int>(c.key) << " control=" << c.modifiers.control
                                  << " shift=" << c.modifiers.shift << " grid=" << c.grid;
  }
}

TEST(ItemsViewKeysTest, TypeaheadTextIsTheFirstUsableTypedText) {
  // Makes a text event with no modifiers unless some are given, so each check below shows only
  // what sets it apart.
  const auto text = [](std::string value, Modifiers modifiers = {}) {
    shell::InputEvent event;
    event.kind = shell::InputEventKind::Text;
    event.text = std::move(value);
    event.modifiers = modifiers;
    return event;
  };
  // A pressed B as a key event, not as text. It must be skipped even when it comes first, and
  // alone it yields nothing.
  shell::InputEvent key;
  key.kind = shell::InputEventKind::Key;
  key.key = Key::B;
  key.pressed = true;

  // The scan stops at the first usable text, so " " wins and the later letters are dropped. A
  // space counts as usable here.
  EXPECT_EQ(native_items_view_typeahead_text({key, text(" "), text("b"), text("c")}), " ");
  EXPECT_EQ(native_items_view_typeahead_text({text("B", shift)}), "B");
  EXPECT_EQ(native_items_view_typeahead_text({text("\uD55C")}), "\uD55C");
  // One control character rejects the whole text; the letters around it are not kept.
  EXPECT_EQ(native_items_view_typeahead_text({text("a\tb")}), std::nullopt);  // a control character
  // Control and Alt mark a shortcut rather than typing, whereas Shift is allowed, as the capital B
  // above shows.
  EXPECT_EQ(native_items_view_typeahead_text({text("c", control)}), std::nullopt);
  EXPECT_EQ(native_items_view_typeahead_text({text("c", alt)}), std::nullopt);
  // Type-ahead decides whether punctuation goes on a word.
  EXPECT_EQ(native_items_view_typeahead_text({text("-")}), "-");
  EXPECT_EQ(native_items_view_typeahead_text({text("")}), std::nullopt);
  EXPECT_EQ(native_items_view_typeahead_text({key}), std::nullopt);
}

}  // namespace
}  // namespace quillmere::native
