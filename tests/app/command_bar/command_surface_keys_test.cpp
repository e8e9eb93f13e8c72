/*
 * Checks how the command bar and its menus are worked from the keyboard. One function takes the
 * keys a surface owns out of a frame's events and reports at most one of them; a second turns such
 * a key and the current row into the next row; a third finds a row for the keyboard when the
 * current one is disabled or gone. Rows are plain pairs of an enabled state and a line number, so
 * no window is needed.
 */
#include "native/command_bar/command_surface_keys.h"

#include <gtest/gtest.h>

#include "app/app/window_test_support.h"

namespace quillmere::native {
namespace {

using Key = shell::Key;
using SK = NativeSurfaceKey;
using testing::press;
using testing::release;

// What the bar and a menu take from a frame's events, and what they leave
// to the window.
TEST(CommandSurfaceKeys, TheKeysTheyOwnAreTakenWithTheirRepeatsAndReleases) {
  const shell::Modifiers shift{.shift = true};
  // The first key that acts is the answer, even when more are taken: Shift+Tab before Tab gives
  // Previous, and both events go. An arrow's repeat acts again, whereas a repeat of Enter is taken
  // without acting, so holding it does not run a command over and over. The text typed by Space is
  // left in the list, which is why one event remains there.
  const struct Case {
    const char* name;
    shell::InputEventList events;
    std::optional<SK> taken;
    std::size_t left;
  } cases[] = {
      {"Down, held and let go", {press(Key::Down), press(Key::Down, {}, true), release(Key::Down)}, SK::Down, 0},
      {"a repeat moves on", {press(Key::Up, {}, true)}, SK::Up, 0},
      {"Enter held presses once", {press(Key::Enter, {}, true), release(Key::Enter)}, std::nullopt, 0},
      {"Space", {press(Key::Space), testing::typed(" ")}, SK::Activate, 1},
      {"Tab and Shift+Tab", {press(Key::Tab, shift), press(Key::Tab)}, SK::Previous, 0},
      {"Shift with an arrow is the arrow", {press(Key::Right, shift)}, SK::Right, 0},
      {"Home and End", {press(Key::End), press(Key::Home)}, SK::End, 0},
      {"Control, Alt and Super leave the key to the window",
       {press(Key::Down, {.control = true}), press(Key::Left, {.alt = true}), press(Key::Enter, {.super = true})},
       std::nullopt,
       3},
      {"the window's other keys stay", {press(Key::F6), press(Key::Escape), press(Key::Left)}, SK::Left, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call removes events from the list it is given, so each case works on a copy.
    shell::InputEventList events = c.events;
    EXPECT_EQ(native_take_command_surface_keys(events), c.taken);
    EXPECT_EQ(events.size(), c.left);
  }
}

// A menu like the items' one: a strip of five buttons (Cut and Copy
// disabled), then five rows, the second and the last disabled.
std::vector<NativeKeyboardRow> items_menu() {
  // Rows with the same second number stand on one line: Left and Right move within a line, Up and
  // Down between lines.
  return {{false, 0}, {false, 0}, {true, 0}, {true, 0}, {true, 0},
          {true, 1},  {false, 2}, {true, 3}, {true, 4}, {false, 5}};
}

TEST(CommandSurfaceKeys, AMenusRowsAreWalkedSkippingDisabledOnesAndWrapping) {
  const std::vector<NativeKeyboardRow> rows = items_menu();
  const std::optional<std::size_t> none;
  const struct Case {
    const char* name;
    std::optional<std::size_t> from;
    SK key;
    std::optional<std::size_t> to;
  } cases[] = {
      {"Down from nowhere: the first enabled", none, SK::Down, 2},
      {"Up from nowhere: the last enabled", none, SK::Up, 8},
      {"Activate from nowhere moves nothing", none, SK::Activate, none},
      {"Down leaves the strip for the first row", 3, SK::Down, 5},
      {"Down skips a disabled row", 5, SK::Down, 7},
      {"Down from the last enabled row wraps to the strip", 8, SK::Down, 2},
      {"Up from the first row goes to the strip's first enabled button", 5, SK::Up, 2},
      {"Up from the strip wraps to the last enabled row", 3, SK::Up, 8},
      {"Up skips a disabled row", 7, SK::Up, 5},
      {"Right within the strip", 2, SK::Right, 3},
      {"Right stops at the strip's end", 4, SK::Right, 4},
      {"Left stops at the first enabled button", 2, SK::Left, 2},
      {"Left on a row of its own stays", 7, SK::Left, 7},
      {"Home", 8, SK::Home, 2},
      {"End", 2, SK::End, 8},
      {"Tab moves nothing in a menu", 7, SK::Next, 7},
      {"a row beyond the list counts as nowhere", 40, SK::Down, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(native_keyboard_row_after(rows, c.from, c.key), c.to);
  }
  const std::vector<NativeKeyboardRow> all_disabled{{false, 0}, {false, 1}};
  // With nothing enabled there is no row to go to, even from a start within the list.
  EXPECT_EQ(native_keyboard_row_after(all_disabled, 0, SK::Down), none);
  EXPECT_EQ(native_keyboard_row_after({}, none, SK::Down), none);
  // A menu with one enabled row stays on it.
  const std::vector<NativeKeyboardRow> single{{false, 0}, {true, 1}, {false, 2}};
  EXPECT_EQ(native_keyboard_row_after(single, 1, SK::Down), 1u);
  EXPECT_EQ(native_keyboard_row_after(single, 1, SK::Up), 1u);
}

// The bar is one line: Left and Right stop at its ends.
TEST(CommandSurfaceKeys, TheBarsButtonsAreOneLineWithoutWrapping) {
  // New, Cut ... Delete disabled but Paste, then View, Filter, More.
  const std::vector<NativeKeyboardRow> bar{{true, 0},  {false, 0}, {false, 0}, {true, 0}, {false, 0},
                                           {false, 0}, {false, 0}, {true, 0},  {true, 0}, {true, 0}};
  // Disabled buttons are passed over: from New at 0, Right skips 1 and 2 and stops at Paste, 3.
  EXPECT_EQ(native_keyboard_row_after(bar, 0, SK::Right), 3u);
  EXPECT_EQ(native_keyboard_row_after(bar, 3, SK::Right), 7u);
  EXPECT_EQ(native_keyboard_row_after(bar, 9, SK::Right), 9u);
  EXPECT_EQ(native_keyboard_row_after(bar, 7, SK::Left), 3u);
  EXPECT_EQ(native_keyboard_row_after(bar, 0, SK::Left), 0u);
  EXPECT_EQ(native_keyboard_row_after(bar, 3, SK::Down), 3u);
  EXPECT_EQ(native_keyboard_row_after(bar, 3, SK::End), 9u);
}

// The next enabled row is preferred and the last enabled one is the fallback. An index beyond the
// list therefore settles on 8 here, while native_keyboard_row_after treats such an index as no row
// at all.
TEST(CommandSurfaceKeys, ARowThatCanNoLongerHoldTheKeyboardHandsItOn) {
  const std::vector<NativeKeyboardRow> rows = items_menu();
  EXPECT_EQ(native_keyboard_row_settled(rows, 7), 7u);
  EXPECT_EQ(native_keyboard_row_settled(rows, 6), 7u);
  // The last row disabled: back to the one before.
  EXPECT_EQ(native_keyboard_row_settled(rows, 9), 8u);
  // The list got shorter.
  EXPECT_EQ(native_keyboard_row_settled(rows, 25), 8u);
  EXPECT_EQ(native_keyboard_row_settled(rows, std::nullopt), std::nullopt);
  EXPECT_EQ(native_keyboard_row_settled({{false, 0}}, 0), std::nullopt);
}

}  // namespace
}  // namespace quillmere::native
