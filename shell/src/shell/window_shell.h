#pragma once
// The native window shell: an SDL2 window with an OpenGL 3 context and Dear
// ImGui, the event loop, the repaint schedule and the settings store.
//
// The application plugs in through WindowApp. Per frame, in order: the raw
// input callback for each arriving event, frame logic, drawing. The save
// callback runs every 30 seconds and when the window closes. The shell sleeps
// in SDL_WaitEventTimeout until input arrives or the application's requested
// repaint is due, so an idle window uses no processor time.
//
// ImGui 1.86 reads key state once per frame, so a key pressed and released
// between two frames would be lost: the shell holds such a key-up back to the
// next frame. For the same reason a frame carries at most one key press
// (modifier keys aside): a second press, and everything after it, waits for
// the next frame, which follows at once. So no key is lost or merged with
// another however quickly keys come, and each press acts in its own frame.
//
// The window opens only on a real display: X11 when DISPLAY is set, Wayland
// when WAYLAND_DISPLAY is, unless SDL_VIDEODRIVER asks for another driver. A
// display that does not answer is an error, never an invisible window.

#include <chrono>
#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "io_error.h"
#include "platform/settings_store.h"
#include "shell/window_input.h"

struct ImFontAtlas;

struct ImGuiContext;

namespace quillmere::shell {

struct WindowOptions {
  float inner_width = 800;  // points
  float inner_height = 600;
  std::optional<std::pair<float, float>> min_inner_size;
  // The window's top left on the screen; none: centred on the display.
  std::optional<std::pair<int, int>> position;
  bool maximized = false;
  // Builds the interface fonts into the atlas given. Run on a thread of its
  // own from the start, beside the display, window and GL context being
  // made (mostly the graphics driver's loading); the toolkit's context takes
  // the atlas once both are done, before the creator runs. None: the creator
  // builds the fonts itself.
  std::function<void(ImFontAtlas&)> prepare_fonts;
};

class WindowFrame {
 public:
  virtual ~WindowFrame() = default;

  // This frame's events, oldest first. Remove what a shortcut consumed.
  virtual InputEventList& events() = 0;
  // Ask for another frame as soon as possible / after `delay`. The earliest
  // request made during a frame wins; without one the shell waits for input.
  virtual void request_repaint() = 0;
  virtual void request_repaint_after(std::chrono::milliseconds delay) = 0;
  // The frame being drawn is not shown, and another is drawn at once (a
  // dialog whose size changes in this frame would show its buttons cut
  // off). Of frames held back in a row, the third is shown all the same.
  virtual void redraw_before_showing() { request_repaint(); }

  virtual void set_title(const std::string& title) = 0;
  // The window's icon from a PNG image; false when the image cannot be read
  // or the window system takes no icon.
  virtual bool set_window_icon_png(std::span<const std::uint8_t> png) {
    (void)png;
    return false;
  }
  virtual void set_fullscreen(bool fullscreen) = 0;
  virtual void set_maximized(bool maximized) = 0;
  // Whether the window manager shows the window maximized.
  virtual bool maximized() const { return false; }
  // The window's top left on the screen, when the window system tells it.
  virtual std::optional<std::pair<int, int>> position() const { return std::nullopt; }
  // Ends the event loop after this frame (the save callback still runs).
  virtual void close() = 0;

  // The window system's id of the window (an X11 window), for drags out
  // of it; none off X11.
  virtual std::optional<unsigned long> system_window_id() const { return std::nullopt; }
  // A drag out of the window takes the pointer from another connection:
  // the window lets go of it first, and takes it back if the drag returns
  // while the button is still down (pointer_hand_off.h).
  virtual void let_go_of_pointer() {}
  virtual void take_back_pointer() {}

  virtual std::optional<std::string> clipboard_text() = 0;
  virtual bool set_clipboard_text(const std::string& text) = 0;

  // This frame is cleared to `color` (opaque, packed as the toolkit packs
  // it) instead of the shell's own colour, so that a window background of
  // that colour need not be drawn: asked anew in every frame. False where
  // the frame is not cleared by the shell (a test's frame).
  virtual bool clear_to(std::uint32_t color) {
    (void)color;
    return false;
  }

  // The inner size in points and the physical pixels per point.
  virtual float inner_width() const = 0;
  virtual float inner_height() const = 0;
  virtual float scale_factor() const = 0;
};

class WindowApp {
 public:
  virtual ~WindowApp() = default;
  // Each event as it arrives, before the toolkit sees it; the application
  // may rewrite it (a rewritten pointer button reaches the toolkit too).
  virtual void raw_input(WindowFrame& frame, InputEvent& event) {
    (void)frame;
    (void)event;
  }
  virtual void frame_logic(WindowFrame& frame) = 0;
  virtual void draw(WindowFrame& frame) = 0;
  virtual void save(platform::SettingsStore& store) = 0;
};

// What the creator gets: the interface context, the store (absent when no
// settings folder could be found) and the frame for repaint requests.
struct WindowCreationContext {
  ImGuiContext* interface_context = nullptr;
  platform::SettingsStore* store = nullptr;
  WindowFrame* frame = nullptr;
};

using WindowAppCreator = std::move_only_function<std::unique_ptr<WindowApp>(WindowCreationContext&)>;

// Opens the window, runs it until it closes, then tears everything down.
// A window or graphics context that cannot be made is an error of kind Other
// whose message comes from SDL.
Status run_window(const std::string& application_name, const WindowOptions& options, WindowAppCreator creator);

// Wakes the window's event loop for a repaint; callable from any thread.
// Does nothing while no window runs.
void request_window_repaint_from_any_thread();

}  // namespace quillmere::shell
