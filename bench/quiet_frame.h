#pragma once
// A window frame that draws nothing and asks for nothing, for benchmarks that
// run the window's frame steps without a window.

#include <chrono>
#include <optional>
#include <string>

#include "shell/window_shell.h"

namespace quillmere::bench {

class QuietFrame final : public shell::WindowFrame {
 public:
  shell::InputEventList& events() override { return events_; }
  void request_repaint() override {}
  void request_repaint_after(std::chrono::milliseconds) override {}
  void set_title(const std::string&) override {}
  void set_fullscreen(bool) override {}
  void set_maximized(bool) override {}
  void close() override {}
  std::optional<std::string> clipboard_text() override { return std::nullopt; }
  bool set_clipboard_text(const std::string&) override { return true; }
  float inner_width() const override { return 1200; }
  float inner_height() const override { return 800; }
  float scale_factor() const override { return 1; }

 private:
  shell::InputEventList events_;
};

}  // namespace quillmere::bench
