// The frame's keys to commands.

#include <gtest/gtest.h>

#include <chrono>

#include "core/support/temp_folder.h"
#include "native/app/native_quillmere_app.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Key = shell::Key;
using K = NativeCommandKind;

shell::InputEvent press(Key key, shell::Modifiers modifiers = {}, bool repeat = false) {
  shell::InputEvent event;
  event.kind = shell::InputEventKind::Key;
  event.key = key;
  event.pressed = true;
  event.repeat = repeat;
  event.modifiers = modifiers;
  return event;
}

shell::InputEvent typed(std::string text) {
  shell::InputEvent event;
  event.kind = shell::InputEventKind::Text;
  event.text = std::move(text);
  return event;
}

std::unique_ptr<NativeQuillmereApp> app_on(const fs::path& folder) {
  auto state = NativeQuillmereState::load(folder);
  EXPECT_TRUE(state.has_value());
  auto app = std::make_unique<NativeQuillmereApp>(std::move(*state), std::chrono::steady_clock::now());
  app->tab_bar.tabs.push_back(
      NativeQuillmereTab{.title = "", .path = folder, .id = 1, .location_kind = NativeLocationKind::Folder});
  return app;
}

TEST(Keyboard, KeysGiveOneCommandAndLeaveTheOtherEvents) {
  testing::TempFolder folder;
  auto app = app_on(folder.path());
  const shell::Modifiers alt{.alt = true};
  const struct {
    shell::InputEventList events;
    std::optional<NativeQuillmereCommand> command;
    std::size_t events_left;
  } cases[] = {
      {{press(Key::Left, alt)}, K::Back, 0},
      {{press(Key::Right, alt)}, K::Forward, 0},
      {{press(Key::Up, alt)}, K::Up, 0},
      {{press(Key::Enter)}, K::Open, 0},
      {{press(Key::Enter, alt)}, K::Properties, 0},  // never Open
      {{press(Key::Enter, {.control = true})}, std::nullopt, 1},
      {{press(Key::Enter, {}, true)}, std::nullopt, 1},  // a held key opens once
      // The Items view's keys come first; the other events stay for later.
      {{press(Key::Left, alt), press(Key::Down)}, K::SelectNextItem, 1},
      {{press(Key::Home, {.control = true})}, NativeQuillmereCommand::move_file_list_focus_to_edge(true), 0},
      {{press(Key::F5)}, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    shell::InputEventList events = c.events;
    std::optional<std::string> typeahead;
    EXPECT_EQ(app->handle_keyboard_shortcuts_with_context(events, false, typeahead), c.command)
        << (c.command ? native_command_debug_text(*c.command) : "none");
    EXPECT_EQ(events.size(), c.events_left) << (c.command ? native_command_debug_text(*c.command) : "none");
    EXPECT_FALSE(typeahead);
  }
}

TEST(Keyboard, TypedTextGoesToTypeaheadAndATextFieldKeepsTheKeys) {
  testing::TempFolder folder;
  auto app = app_on(folder.path());
  shell::InputEventList events = {typed("r"), press(Key::Enter)};
  std::optional<std::string> typeahead;
  EXPECT_EQ(app->handle_keyboard_shortcuts_with_context(events, false, typeahead), std::nullopt);
  EXPECT_EQ(typeahead, "r");
  ASSERT_EQ(events.size(), 1u);  // Enter waits: one result a frame

  events = {press(Key::Down), typed("r"), press(Key::Left, {.alt = true})};
  typeahead.reset();
  EXPECT_EQ(app->handle_keyboard_shortcuts_with_context(events, true, typeahead), std::nullopt);
  EXPECT_EQ(events.size(), 3u);
  EXPECT_FALSE(typeahead);
}

}  // namespace
}  // namespace quillmere::native
