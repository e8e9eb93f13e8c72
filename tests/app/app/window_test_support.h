#pragma once
// What the window's tests share: an application object on a real folder,
// input events as the shell makes them, and a window shell that records what
// it was asked (title, repaints, close, full screen, clipboard, icon).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "native/app/native_quillmere_app.h"

namespace quillmere::native::testing {

inline std::unique_ptr<NativeQuillmereApp> app_on(const std::filesystem::path& folder) {
  auto state = NativeQuillmereState::load(folder);
  if (!state) state = NativeQuillmereState::from_entries(folder, {});
  auto app = std::make_unique<NativeQuillmereApp>(std::move(*state), std::chrono::steady_clock::now());
  app->tab_bar.tabs.push_back(
      NativeQuillmereTab{.title = "", .path = folder, .id = 1, .location_kind = NativeLocationKind::Folder});
  return app;
}

// Makes a listed folder one of the window's Git placeholders: gone from the
// disk, listed by the current folder's snapshot of a sparse checkout, with
// the option on.
inline void make_git_placeholder_folder(NativeQuillmereApp& app, const std::filesystem::path& path) {
  std::filesystem::remove_all(path);
  FileEntry entry;
  entry.name = path.filename().string();
  entry.set_path(path);
  entry.is_dir = true;
  app.folder_options.folder_options_view.show_git_checkout_excluded = true;
  app.git_checkout_excluded.store({.folder = app.state.current_path,
                                   .entries = {entry},
                                   .repository = NativeGitCheckoutExcludedRepositoryCache{},
                                   .in_sparse_checkout = true},
                                  true);
}

inline shell::InputEvent press(shell::Key key, shell::Modifiers modifiers = {}, bool repeat = false) {
  shell::InputEvent event;
  event.kind = shell::InputEventKind::Key;
  event.key = key;
  event.pressed = true;
  event.repeat = repeat;
  event.modifiers = modifiers;
  return event;
}

inline shell::InputEvent release(shell::Key key, shell::Modifiers modifiers = {}) {
  shell::InputEvent event = press(key, modifiers);
  event.pressed = false;
  return event;
}

inline shell::InputEvent typed(std::string text, shell::Modifiers modifiers = {}) {
  shell::InputEvent event;
  event.kind = shell::InputEventKind::Text;
  event.text = std::move(text);
  event.modifiers = modifiers;
  return event;
}

inline shell::InputEvent button(int number, bool pressed, shell::Modifiers modifiers = {}) {
  shell::InputEvent event;
  event.kind = shell::InputEventKind::PointerButton;
  event.button = number;
  event.pressed = pressed;
  event.modifiers = modifiers;
  return event;
}

inline shell::InputEvent wheel(float dy, shell::Modifiers modifiers) {
  shell::InputEvent event;
  event.kind = shell::InputEventKind::Wheel;
  event.wheel_y = dy;
  event.modifiers = modifiers;
  return event;
}

class RecordingFrame final : public shell::WindowFrame {
 public:
  shell::InputEventList list;
  std::vector<std::string> titles;
  int immediate_repaints = 0;
  int held_back = 0;  // frames asked to be drawn again before they are shown
  std::vector<std::chrono::milliseconds> delayed_repaints;
  std::vector<bool> fullscreen_calls;
  int closes = 0;
  int icon_calls = 0;
  bool icon_accepted = true;
  std::optional<std::pair<int, int>> reported_position;
  std::optional<unsigned long> window_id;  // none: not on X11
  int pointer_let_go = 0;
  int pointer_taken_back = 0;
  bool clears = false;  // whether the frame is cleared to the colour asked
  std::vector<std::uint32_t> clear_colors;

  shell::InputEventList& events() override { return list; }
  void request_repaint() override { ++immediate_repaints; }
  void request_repaint_after(std::chrono::milliseconds delay) override { delayed_repaints.push_back(delay); }
  void redraw_before_showing() override { ++held_back; }
  void set_title(const std::string& title) override { titles.push_back(title); }
  bool set_window_icon_png(std::span<const std::uint8_t>) override {
    ++icon_calls;
    return icon_accepted;
  }
  void set_fullscreen(bool fullscreen) override { fullscreen_calls.push_back(fullscreen); }
  void set_maximized(bool) override {}
  std::optional<std::pair<int, int>> position() const override { return reported_position; }
  void close() override { ++closes; }
  std::optional<unsigned long> system_window_id() const override { return window_id; }
  void let_go_of_pointer() override { ++pointer_let_go; }
  void take_back_pointer() override { ++pointer_taken_back; }
  bool clear_to(std::uint32_t color) override {
    clear_colors.push_back(color);
    return clears;
  }
  std::optional<std::string> clipboard_text() override { return std::nullopt; }
  bool set_clipboard_text(const std::string&) override { return true; }
  float width = 1200;
  float height = 800;

  float inner_width() const override { return width; }
  float inner_height() const override { return height; }
  float scale_factor() const override { return 1; }

  // The earliest repaint asked for after a delay, if any.
  std::optional<std::chrono::milliseconds> earliest_delayed_repaint() const {
    if (delayed_repaints.empty()) return std::nullopt;
    return *std::min_element(delayed_repaints.begin(), delayed_repaints.end());
  }
  void forget_requests() {
    immediate_repaints = 0;
    delayed_repaints.clear();
  }
};

}  // namespace quillmere::native::testing
