// The window shell's event loop.
//
// [SECTION] SDL key translation
// [SECTION] Frame state handed to the application
// [SECTION] Input-method composition
// [SECTION] Event loop

#include "shell/window_shell.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdlib>
#include <deque>
#include <thread>
#include <vector>

#include "platform/background_job.h"
#include "platform/memory_reuse.h"
#include "shell/font_atlas_texture.h"
#include "shell/font_fallback.h"
#include "shell/frame_input_split.h"
#include "shell/frame_presentation.h"
#include "shell/glyph_demand.h"
#include "shell/outside_drag_hover.h"
#include "shell/pointer_hand_off.h"
#include "shell/text_drawing.h"
#include "shell/text_field_caret.h"
#include "shell/window_fonts.h"
#include "shell/window_icon.h"
#include "shell/window_placement.h"
#include "shell/xdnd_messages.h"

namespace quillmere::shell {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kAutoSaveInterval = std::chrono::seconds(30);

std::atomic<Uint32> g_wake_event_type{0};

//-----------------------------------------------------------------------------
// [SECTION] SDL key translation
//-----------------------------------------------------------------------------

Key key_from_sdl(SDL_Keycode code) {
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
  if (code >= SDLK_F1 && code <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
  if (code >= SDLK_KP_1 && code <= SDLK_KP_9) {
    return static_cast<Key>(static_cast<int>(Key::Num1) + (code - SDLK_KP_1));
  }
  switch (code) {
    case SDLK_KP_0:
      return Key::Num0;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_PAGEUP:
      return Key::PageUp;
    case SDLK_PAGEDOWN:
      return Key::PageDown;
    case SDLK_INSERT:
      return Key::Insert;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return Key::Minus;
    case SDLK_EQUALS:
      return Key::Equals;
    case SDLK_PLUS:
    case SDLK_KP_PLUS:
      return Key::Plus;
    case SDLK_ASTERISK:
    case SDLK_KP_MULTIPLY:
      return Key::Asterisk;
    case SDLK_COMMA:
      return Key::Comma;
    case SDLK_PERIOD:
    case SDLK_KP_PERIOD:
      return Key::Period;
    case SDLK_SLASH:
    case SDLK_KP_DIVIDE:
      return Key::Slash;
    case SDLK_BACKSLASH:
      return Key::Backslash;
    case SDLK_SEMICOLON:
      return Key::Semicolon;
    case SDLK_QUOTE:
      return Key::Apostrophe;
    case SDLK_LEFTBRACKET:
      return Key::LeftBracket;
    case SDLK_RIGHTBRACKET:
      return Key::RightBracket;
    case SDLK_BACKQUOTE:
      return Key::Grave;
    case SDLK_APPLICATION:
    case SDLK_MENU:
      return Key::Menu;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return Key::Control;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return Key::Shift;
    case SDLK_LALT:
    case SDLK_RALT:
      return Key::Alt;
    case SDLK_LGUI:
    case SDLK_RGUI:
      return Key::Super;
    default:
      return Key::Unknown;
  }
}

Modifiers modifiers_from_sdl(Uint16 mod) {
  return Modifiers{.control = (mod & KMOD_CTRL) != 0,
                   .shift = (mod & KMOD_SHIFT) != 0,
                   .alt = (mod & KMOD_ALT) != 0,
                   .super = (mod & KMOD_GUI) != 0};
}

// Whether the key types a character: a key of a printable character (the
// key codes of the other keys carry SDL's scancode mark) without Control,
// Alt or Super.
bool types_character(const SDL_Keysym& key) {
  const SDL_Keycode code = key.sym;
  if ((code & SDLK_SCANCODE_MASK) != 0 || code < SDLK_SPACE || code == SDLK_DELETE) return false;
  return (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
}

bool is_modifier_key(SDL_Keycode code) {
  switch (code) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
      return true;
    default:
      return false;
  }
}

Uint8 sdl_button_from(int button) {
  switch (button) {
    case 0:
      return SDL_BUTTON_LEFT;
    case 1:
      return SDL_BUTTON_RIGHT;
    case 2:
      return SDL_BUTTON_MIDDLE;
    default:
      return static_cast<Uint8>(button + 1);
  }
}

int button_from_sdl(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return button - 1;
  }
}

//-----------------------------------------------------------------------------
// [SECTION] Frame state handed to the application
//-----------------------------------------------------------------------------

class ShellFrame final : public WindowFrame {
 public:
  explicit ShellFrame(SDL_Window* window) : window_(window) {}

  InputEventList& events() override { return events_; }
  void request_repaint() override { repaint_at_ = Clock::now(); }
  void request_repaint_after(std::chrono::milliseconds delay) override {
    Clock::time_point at = Clock::now() + delay;
    if (!repaint_at_ || at < *repaint_at_) repaint_at_ = at;
  }
  void set_title(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
  bool set_window_icon_png(std::span<const std::uint8_t> png) override {
    return set_sdl_window_icon_from_png(window_, png);
  }
  void set_fullscreen(bool fullscreen) override {
    SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  void set_maximized(bool maximized) override {
    if (maximized) {
      SDL_MaximizeWindow(window_);
    } else {
      SDL_RestoreWindow(window_);
    }
  }
  bool maximized() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0; }
  std::optional<std::pair<int, int>> position() const override {
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    return std::pair(x, y);
  }
  void close() override { close_requested_ = true; }
  std::optional<unsigned long> system_window_id() const override { return x11_window_id(window_); }
  void let_go_of_pointer() override { let_go_of_window_pointer(window_); }
  void take_back_pointer() override { take_back_window_pointer(window_); }
  std::optional<std::string> clipboard_text() override {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return std::nullopt;
    std::string copy(text);
    SDL_free(text);
    return copy;
  }
  bool set_clipboard_text(const std::string& text) override { return SDL_SetClipboardText(text.c_str()) == 0; }
  float inner_width() const override {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return static_cast<float>(width);
  }
  float inner_height() const override {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return static_cast<float>(height);
  }
  float scale_factor() const override {
    int width = 0, height = 0, pixels = 0, pixel_height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    SDL_GL_GetDrawableSize(window_, &pixels, &pixel_height);
    return width > 0 ? static_cast<float>(pixels) / static_cast<float>(width) : 1.0f;
  }

  void redraw_before_showing() override {
    held_back_ = true;
    request_repaint();
  }
  bool clear_to(std::uint32_t color) override {
    clear_color_ = color;
    return true;
  }

  std::optional<Clock::time_point> take_repaint_request() { return std::exchange(repaint_at_, std::nullopt); }
  bool take_held_back() { return std::exchange(held_back_, false); }
  bool close_requested() const { return close_requested_; }
  std::optional<std::uint32_t> take_clear_color() { return std::exchange(clear_color_, std::nullopt); }

 private:
  SDL_Window* window_;
  InputEventList events_;
  std::optional<Clock::time_point> repaint_at_;
  bool held_back_ = false;
  bool close_requested_ = false;
  std::optional<std::uint32_t> clear_color_;
};

//-----------------------------------------------------------------------------
// [SECTION] Input-method composition
//-----------------------------------------------------------------------------

// ImGui 1.86 tells where the text cursor of the active field is through a
// plain function pointer; the pre-edit text is drawn there by the shell,
// since the toolkit itself ignores SDL's composition events.
ImVec2 g_ime_position{0, 0};
std::string g_ime_composition;

void set_ime_position(int x, int y) {
  g_ime_position = ImVec2(static_cast<float>(x), static_cast<float>(y));
  SDL_Rect rect{x, y, 1, static_cast<int>(ImGui::GetFontSize())};
  SDL_SetTextInputRect(&rect);
}

void draw_ime_composition() {
  if (g_ime_composition.empty() || !ImGui::GetIO().WantTextInput) return;
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  ImVec2 size = ImGui::CalcTextSize(g_ime_composition.c_str());
  ImVec2 top_left = g_ime_position;
  ImVec2 bottom_right(top_left.x + size.x + 4, top_left.y + size.y + 2);
  draw->AddRectFilled(top_left, bottom_right, IM_COL32(255, 255, 255, 255));
  shell::draw_text(*draw, ImVec2(top_left.x + 2, top_left.y + 1), IM_COL32(0, 0, 0, 255), g_ime_composition.c_str());
  draw->AddLine(ImVec2(top_left.x + 2, bottom_right.y - 1), ImVec2(bottom_right.x - 2, bottom_right.y - 1),
                IM_COL32(0, 0, 0, 255));
}

//-----------------------------------------------------------------------------
// [SECTION] Event loop
//-----------------------------------------------------------------------------

struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool imgui = false;
  bool backends = false;
  ~SdlSession() {
    g_wake_event_type.store(0);
    if (backends) {
      release_font_atlas_texture();
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
    }
    if (imgui) ImGui::DestroyContext();
    if (gl != nullptr) SDL_GL_DeleteContext(gl);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

Status sdl_failure(const char* what) {
  std::string detail = SDL_GetError();
  return fail(ErrorKind::Other, detail.empty() ? std::string(what) : std::string(what) + ": " + detail);
}

// The modifiers of the last key event handed on: a typed text carries those
// of the key that typed it, also when it is handled a frame later.
Modifiers g_key_event_modifiers;

// Turns one SDL event into the application's terms, when it has any.
std::optional<InputEvent> translate_event(const SDL_Event& event, SDL_Window* window) {
  InputEvent out;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.kind = InputEventKind::Key;
      out.key = key_from_sdl(event.key.keysym.sym);
      out.pressed = event.type == SDL_KEYDOWN;
      out.repeat = event.key.repeat != 0;
      out.modifiers = modifiers_from_sdl(event.key.keysym.mod);
      g_key_event_modifiers = out.modifiers;
      return out;
    case SDL_TEXTINPUT:
      out.kind = InputEventKind::Text;
      out.text = event.text.text;
      out.modifiers = g_key_event_modifiers;
      return out;
    case SDL_TEXTEDITING:
      out.kind = InputEventKind::TextComposition;
      out.text = event.edit.text;
      return out;
    case SDL_MOUSEMOTION:
      out.kind = InputEventKind::PointerMoved;
      out.x = static_cast<float>(event.motion.x);
      out.y = static_cast<float>(event.motion.y);
      return out;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.kind = InputEventKind::PointerButton;
      out.pressed = event.type == SDL_MOUSEBUTTONDOWN;
      out.button = button_from_sdl(event.button.button);
      out.x = static_cast<float>(event.button.x);
      out.y = static_cast<float>(event.button.y);
      out.modifiers = modifiers_from_sdl(static_cast<Uint16>(SDL_GetModState()));
      return out;
    case SDL_MOUSEWHEEL:
      out.kind = InputEventKind::Wheel;
      out.wheel_x = event.wheel.preciseX;
      out.wheel_y = event.wheel.preciseY;
      out.modifiers = modifiers_from_sdl(static_cast<Uint16>(SDL_GetModState()));
      return out;
    case SDL_DROPFILE: {
      out.kind = InputEventKind::FileDropped;
      if (event.drop.file != nullptr) out.text = event.drop.file;
      // SDL2 drop events carry no position: take the pointer's at drop time.
      int global_x = 0, global_y = 0, window_x = 0, window_y = 0;
      SDL_GetGlobalMouseState(&global_x, &global_y);
      SDL_GetWindowPosition(window, &window_x, &window_y);
      out.x = static_cast<float>(global_x - window_x);
      out.y = static_cast<float>(global_y - window_y);
      return out;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        out.kind = InputEventKind::FocusChanged;
        out.pressed = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        return out;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// While a button is held the pointer is captured, and the toolkit's backend
// reads its position from the server's global pointer state, which some X
// servers (Xvfb driven through XTest, remote desktops) leave where the press
// was, and keep there after the release too: the pointer would then seem to
// rest on the item last clicked, which keeps its hover look while the other
// items get none. SDL's own position follows every motion event (and, while
// captured, goes past the window's edges, so a drag follows the pointer out
// of the window too): it is taken whenever the pointer is captured or over
// the window.
//
// With the pointer outside the window and no button held the toolkit gets
// no position at all: the backend would read the server's global pointer,
// which those servers leave over the item last clicked (whose hover text
// then stayed on screen after the pointer had left).
void follow_pointer_from_motion_events(SDL_Window* window) {
  if ((SDL_GetWindowFlags(window) & (SDL_WINDOW_MOUSE_CAPTURE | SDL_WINDOW_MOUSE_FOCUS)) == 0) {
    if (!ImGui::IsAnyMouseDown()) ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    return;
  }
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  ImGui::GetIO().MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
}

// The toolkit's SDL backend reads the modifier state when it handles a key,
// which is already the state after the whole batch; the event's own
// modifiers are the right ones.
void apply_event_modifiers(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
  ImGuiIO& io = ImGui::GetIO();
  Modifiers modifiers = modifiers_from_sdl(event.key.keysym.mod);
  io.KeyCtrl = modifiers.control;
  io.KeyShift = modifiers.shift;
  io.KeyAlt = modifiers.alt;
  io.KeySuper = modifiers.super;
}

}  // namespace

namespace {

// The fonts prepared on their own thread (WindowOptions::prepare_fonts), in
// an atlas of their own until the toolkit's context takes it. Waited for
// before that context exists: the toolkit counts its allocations in the
// current context, which no other thread may touch.
class FontPreparation {
 public:
  explicit FontPreparation(const std::function<void(ImFontAtlas&)>& prepare) {
    if (!prepare) return;
    atlas_ = IM_NEW(ImFontAtlas)();
    thread_ = std::thread([atlas = atlas_, prepare] { prepare(*atlas); });
  }
  FontPreparation(const FontPreparation&) = delete;
  FontPreparation& operator=(const FontPreparation&) = delete;
  ~FontPreparation() {
    wait();
    if (atlas_ != nullptr) IM_DELETE(atlas_);
  }
  // The built atlas, for the caller to own; null without a preparation.
  ImFontAtlas* take() {
    wait();
    return std::exchange(atlas_, nullptr);
  }

 private:
  void wait() {
    if (thread_.joinable()) thread_.join();
  }
  ImFontAtlas* atlas_ = nullptr;
  std::thread thread_;
};

}  // namespace

void request_window_repaint_from_any_thread() {
  Uint32 type = g_wake_event_type.load();
  if (type == 0) return;
  SDL_Event event{};
  event.type = type;
  SDL_PushEvent(&event);
}

Status run_window(const std::string& application_name, const WindowOptions& options, WindowAppCreator creator) {
  FontPreparation fonts(options.prepare_fonts);
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // With no display named and no driver asked for, SDL would fall back to a
  // console or off-screen driver and open a window nobody sees.
  auto unset = [](const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || value[0] == '\0';
  };
  if (unset("SDL_VIDEODRIVER") && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
    return fail(ErrorKind::Other, "no display available (DISPLAY is not set)");
  }
  // Only the drivers of a real display, each tried only when its display is
  // named; SDL would otherwise fall back to an off-screen driver when the
  // named display does not answer. SDL_VIDEODRIVER, when set, decides alone.
  std::string drivers;
  if (unset("SDL_VIDEODRIVER")) {
    if (!unset("DISPLAY")) drivers = "x11";
    if (!unset("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::string detail = SDL_GetError();
    SDL_Quit();
    if (!drivers.empty()) {
      const char* display = std::getenv("DISPLAY");
      std::string named = display != nullptr && display[0] != '\0' ? std::string(display) : std::string();
      return fail(ErrorKind::Other, named.empty() ? "cannot connect to the Wayland display"
                                                  : "cannot connect to the display " + named);
    }
    return fail(ErrorKind::Other, detail.empty() ? "no display available" : detail);
  }
  SdlSession session;
  // Set before anything queues: setting a filter discards what waits.
  keep_only_outside_drag_system_events();

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  // A size larger than the display would put the window's top left off
  // screen: it is cut to the usable area, keeping the minimum, and centred.
  int width = static_cast<int>(options.inner_width);
  int height = static_cast<int>(options.inner_height);
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  std::optional<DisplayArea> usable;
  if (SDL_Rect bounds; SDL_GetDisplayUsableBounds(0, &bounds) == 0) {
    usable = DisplayArea{bounds.x, bounds.y, bounds.w, bounds.h};
  }
  std::optional<std::pair<int, int>> minimum;
  if (options.min_inner_size) {
    minimum =
        std::pair(static_cast<int>(options.min_inner_size->first), static_cast<int>(options.min_inner_size->second));
  }
  if (std::optional<WindowPlacement> placed =
          place_window_in_display(width, height, minimum, usable, options.position)) {
    x = placed->x;
    y = placed->y;
    width = placed->width;
    height = placed->height;
  }
  session.window = SDL_CreateWindow(application_name.c_str(), x, y, width, height, flags);
  if (session.window == nullptr) return sdl_failure("cannot create the window");
  if (options.min_inner_size) {
    SDL_SetWindowMinimumSize(session.window, static_cast<int>(options.min_inner_size->first),
                             static_cast<int>(options.min_inner_size->second));
  }
  session.gl = SDL_GL_CreateContext(session.window);
  if (session.gl == nullptr) return sdl_failure("cannot create the OpenGL context");
  SDL_GL_MakeCurrent(session.window, session.gl);
  // The repaint schedule paces the frames; a swap never waits for a vertical blank.
  SDL_GL_SetSwapInterval(0);

  ImFontAtlas* prepared_fonts = fonts.take();
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  session.imgui = true;
  install_text_field_hooks();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  if (!ImGui_ImplSDL2_InitForOpenGL(session.window, session.gl) || !ImGui_ImplOpenGL3_Init("#version 330")) {
    return fail(ErrorKind::Other, "cannot start the interface renderer");
  }
  session.backends = true;
  // The renderer's own objects now, while the atlas holds only the small
  // built-in font; the atlas the application builds goes up as 8-bit alpha.
  ImGui_ImplOpenGL3_CreateDeviceObjects();
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  if (prepared_fonts != nullptr) {
    // The context owns its atlas and frees it at the end: the prepared one
    // takes the built-in one's place.
    IM_DELETE(io.Fonts);
    io.Fonts = prepared_fonts;
  }
  io.ImeSetInputScreenPosFn = set_ime_position;
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_StartTextInput();

  Uint32 wake_type = SDL_RegisterEvents(1);
  if (wake_type != static_cast<Uint32>(-1)) g_wake_event_type.store(wake_type);

  platform::SettingsStore store;
  std::optional<std::filesystem::path> settings_file = platform::SettingsStore::default_file();
  if (settings_file) store = platform::SettingsStore::open(*settings_file);

  ShellFrame frame(session.window);
  WindowCreationContext context{ImGui::GetCurrentContext(), settings_file ? &store : nullptr, &frame};
  std::unique_ptr<WindowApp> app = creator(context);
  upload_font_atlas_texture(*io.Fonts);
  // The font files the atlas was built from and its pixels (on the GPU now)
  // are freed: their pages go back while the first frame is made, on a
  // thread, rather than after it is shown.
  platform::return_freed_memory_to_system_in_background();

  auto save = [&] {
    if (!app) return;
    app->save(store);
    (void)store.flush();
  };
  // Every way the process ends saves first, an end on a failure included.
  platform::set_before_fatal_exit(save);

  FrameInputSplit split;
  OutsideDragHover outside_drag;
  std::deque<SDL_Event> held_key_ups;
  // Events from a frame's second key press on, in arrival order, for the next frames.
  std::deque<SDL_Event> deferred;
  Clock::time_point next_save = Clock::now() + kAutoSaveInterval;
  // time_point::max() means no repaint is due.
  Clock::time_point repaint_at = Clock::now();
  constexpr Clock::time_point kNoRepaint = Clock::time_point::max();
  bool trailing_frame = false;
  int frames_held_back = 0;
  bool first_frame = true;
  FramePresentation presentation;  // frames a timer asked for that show nothing new are not shown
  bool running = true;
  // Since when the frames wait for the font thread's answers; past the
  // limit they are shown as they are (a character's place drawn as '?').
  constexpr auto kFallbackFaceWait = std::chrono::milliseconds(400);
  Clock::time_point fallback_wait_started{};  // none while nothing is pending

  while (running) {
    InputEventList& events = frame.events();
    events.clear();
    split.begin_frame();

    // The application sees the event first and may rewrite it; the toolkit
    // then gets the event as rewritten.
    auto deliver = [&](const SDL_Event& event) {
      SDL_Event for_toolkit = event;
      std::optional<InputEvent> translated = translate_event(event, session.window);
      if (translated && app) {
        app->raw_input(frame, *translated);
        if (translated->kind == InputEventKind::PointerButton) {
          for_toolkit.button.button = sdl_button_from(translated->button);
        }
      }
      ImGui_ImplSDL2_ProcessEvent(&for_toolkit);
      apply_event_modifiers(for_toolkit);
      if (translated) events.push_back(std::move(*translated));
    };

    auto handle = [&](const SDL_Event& event) {
      // Read at once: the raw event lasts only until the next poll. Its
      // order against keys held for a later frame does not matter.
      if (event.type == SDL_SYSWMEVENT) {
        std::optional<OutsideDragMessage> message = outside_drag_message_from_system_event(event);
        if (!message) return;
        int window_x = 0, window_y = 0;
        SDL_GetWindowPosition(session.window, &window_x, &window_y);
        if (std::optional<InputEvent> hover = outside_drag.take(*message, window_x, window_y)) {
          if (app) app->raw_input(frame, *hover);
          events.push_back(std::move(*hover));
        }
        return;
      }
      // A closing window takes no more input: what waits is dropped.
      if (event.type == SDL_QUIT ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        running = false;
        return;
      }
      const bool key_event = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
      // The toolkit says at the end of each frame whether a text field has the keyboard.
      const bool types_into_field = key_event && ImGui::GetIO().WantTextInput && types_character(event.key.keysym);
      switch (split.classify(event.type == SDL_KEYDOWN, event.type == SDL_KEYUP,
                             key_event ? static_cast<int>(event.key.keysym.sym) : 0,
                             key_event && is_modifier_key(event.key.keysym.sym), types_into_field)) {
        case FrameInputDisposition::Defer:
          deferred.push_back(event);
          return;
        case FrameInputDisposition::HoldToNextFrame:
          held_key_ups.push_back(event);
          return;
        case FrameInputDisposition::Deliver:
          break;
      }
      if (event.type == SDL_TEXTEDITING) g_ime_composition = event.edit.text;
      if (event.type == SDL_TEXTINPUT) g_ime_composition.clear();
      deliver(event);
      if (event.type == SDL_DROPFILE && event.drop.file != nullptr) SDL_free(event.drop.file);
    };

    // Key-ups held back from the previous frame come first, then the events
    // that waited behind an earlier key press.
    std::deque<SDL_Event> replay = std::exchange(held_key_ups, {});
    std::deque<SDL_Event> waiting = std::exchange(deferred, {});
    bool had_input = !replay.empty() || !waiting.empty();
    for (const SDL_Event& event : replay) deliver(event);
    for (const SDL_Event& event : waiting) {
      handle(event);
      if (!running) break;
    }
    if (!running) break;

    // A worker's wake-up is no input: its frame shows only what changed,
    // and no trailing frame follows it.
    bool woken = false;
    auto note_event = [&](const SDL_Event& event) {
      const Uint32 wake_type = g_wake_event_type.load();
      (wake_type != 0 && event.type == wake_type ? woken : had_input) = true;
    };
    Clock::time_point now = Clock::now();
    bool frame_due = first_frame || had_input || trailing_frame || repaint_at <= now;
    SDL_Event event;
    if (!frame_due) {
      Clock::time_point wake = next_save;
      if (repaint_at < wake) wake = repaint_at;
      auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
      int timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60'000));
      if (SDL_WaitEventTimeout(&event, timeout) != 0) {
        note_event(event);
        handle(event);
      }
    }
    while (running && SDL_PollEvent(&event) != 0) {
      note_event(event);
      handle(event);
    }
    if (!running) break;

    now = Clock::now();
    if (now >= next_save) {
      save();
      next_save = now + kAutoSaveInterval;
    }
    frame_due = first_frame || had_input || woken || trailing_frame || repaint_at <= now;
    if (!frame_due) continue;
    const bool timer_only = !first_frame && !had_input && !trailing_frame;
    // The toolkit settles hover and release states one frame after input.
    trailing_frame = had_input;
    if (repaint_at <= now) repaint_at = kNoRepaint;

    // A new text scale, or characters the last frame drew but the atlas
    // lacked, are built into the atlas before the frame uses it.
    if (rebuild_interface_fonts_if_needed(*io.Fonts)) {
      upload_font_atlas_texture(*io.Fonts);
      // The font files and the old atlas are freed: hand their pages back,
      // on a thread, so that the frame does not wait for it.
      platform::return_freed_memory_to_system_in_background();
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    follow_pointer_from_motion_events(session.window);
    ImGui::NewFrame();
    if (app) {
      app->frame_logic(frame);
      app->draw(frame);
    }
    draw_ime_composition();
    ImGui::Render();

    // A frame whose text asked for glyphs the atlas lacks would show them
    // as '?': it is not shown, and drawn again at once with them built. So
    // is one the application holds back, but never three in a row. While
    // the font thread looks for faces of other scripts the frame waits too
    // (woken by the answers), for a moment at most.
    const std::optional<std::uint32_t> clear_color = frame.take_clear_color();
    const bool glyphs_missing = interface_glyphs_missing();
    const bool held_back = frame.take_held_back() && frames_held_back < 2;
    frames_held_back = held_back ? frames_held_back + 1 : 0;
    const bool faces_pending = fallback_lookups_pending();
    if (!faces_pending) {
      fallback_wait_started = {};
    } else if (fallback_wait_started == Clock::time_point{}) {
      fallback_wait_started = now;
    }
    const bool wait_for_faces = faces_pending && Clock::now() - fallback_wait_started < kFallbackFaceWait;
    if (!glyphs_missing && !held_back && !wait_for_faces && presentation.needs_showing(timer_only, [&] {
          // The clear colour is part of what is drawn: a background left to
          // it changes with it.
          return frame_draw_digest(*ImGui::GetDrawData(), textures_made()) ^
                 (clear_color ? 0x9E3779B97F4A7C15ull * (*clear_color + 1ull) : 0);
        })) {
      int width = 0, height = 0;
      SDL_GL_GetDrawableSize(session.window, &width, &height);
      glViewport(0, 0, width, height);
      if (clear_color) {
        // The application's background, which it then leaves undrawn: a clear
        // costs the driver far less than blending a window-sized rectangle.
        const ImVec4 color = ImGui::ColorConvertU32ToFloat4(*clear_color);
        glClearColor(color.x, color.y, color.z, 1.0f);
      } else {
        // The shell's standard clear colour; the window's own panels cover it.
        glClearColor(8.0f / 255, 8.0f / 255, 8.0f / 255, 180.0f / 255);
      }
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      SDL_GL_SwapWindow(session.window);
    }

    if (first_frame) {
      // What the first frame's making freed (its buffers, the driver's
      // compiling of its shaders): megabytes the heap would otherwise keep
      // for reuse.
      platform::return_freed_memory_to_system();
    }
    first_frame = false;
    if (std::optional<Clock::time_point> requested = frame.take_repaint_request()) {
      if (*requested < repaint_at) repaint_at = *requested;
    }
    if (!held_key_ups.empty() || !deferred.empty() || glyphs_missing) repaint_at = Clock::now();
    if (faces_pending) repaint_at = std::min(repaint_at, fallback_wait_started + kFallbackFaceWait);
    if (frame.close_requested()) running = false;
  }

  platform::set_before_fatal_exit(nullptr);
  save();
  app.reset();
  return {};
}

}  // namespace quillmere::shell
