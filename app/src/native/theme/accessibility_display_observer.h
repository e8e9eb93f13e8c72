#pragma once
// Notices a change of the desktop's accessibility display setting (high
// contrast): the desktop gives no notification here, so the observer polls the
// setting at most once a second and, on a change, sets the shared flag and asks
// for a repaint. The frame loop swaps the flag each frame.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace quillmere::native {

class NativeAccessibilityDisplayChangeObserver {
 public:
  using Clock = std::chrono::steady_clock;
  using SettingReader = std::function<bool()>;

  static std::unique_ptr<NativeAccessibilityDisplayChangeObserver> install(
      std::shared_ptr<std::atomic<bool>> change_flag, std::function<void()> request_repaint,
      SettingReader read_setting = nullptr);

  // Reads the setting when a second has passed since the last reading.
  void poll(Clock::time_point now);

 private:
  NativeAccessibilityDisplayChangeObserver(std::shared_ptr<std::atomic<bool>> change_flag,
                                           std::function<void()> request_repaint, SettingReader read_setting);

  std::shared_ptr<std::atomic<bool>> change_flag_;
  std::function<void()> request_repaint_;
  SettingReader read_setting_;
  bool last_value_ = false;
  Clock::time_point last_read_{};
};

// The observer the window installs and the flag it sets.
struct NativeAccessibilityDisplayState {
  std::shared_ptr<std::atomic<bool>> accessibility_display_changed = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<NativeAccessibilityDisplayChangeObserver> accessibility_observer;
};

}  // namespace quillmere::native
