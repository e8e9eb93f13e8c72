/*
 * Compares a yes-or-no setting with its last known value and reports a difference. The value read
 * at construction is the starting point, so poll() reports changes since then, not the state at
 * the start.
 */
#include "native/theme/accessibility_display_observer.h"

#include "native/theme/visuals.h"

namespace quillmere::native {

std::unique_ptr<NativeAccessibilityDisplayChangeObserver> NativeAccessibilityDisplayChangeObserver::install(
    std::shared_ptr<std::atomic<bool>> change_flag, std::function<void()> request_repaint, SettingReader read_setting) {
  // Filled in before construction, because the constructor calls the reader at once and calling an
  // empty std::function throws.
  if (!read_setting) read_setting = native_system_increase_contrast;
  return std::unique_ptr<NativeAccessibilityDisplayChangeObserver>(new NativeAccessibilityDisplayChangeObserver(
      std::move(change_flag), std::move(request_repaint), std::move(read_setting)));
}

// Members are initialised in the order of their declaration, so `read_setting_` has to stay
// declared before `last_value_`, which calls it.
NativeAccessibilityDisplayChangeObserver::NativeAccessibilityDisplayChangeObserver(
    std::shared_ptr<std::atomic<bool>> change_flag, std::function<void()> request_repaint, SettingReader read_setting)
    : change_flag_(std::move(change_flag)),
      request_repaint_(std::move(request_repaint)),
      read_setting_(std::move(read_setting)),
      last_value_(read_setting_()),
      last_read_(Clock::now()) {}

void NativeAccessibilityDisplayChangeObserver::poll(Clock::time_point now) {
  if (now - last_read_ < std::chrono::seconds(1)) return;
  last_read_ = now;
  const bool value = read_setting_();
  if (value == last_value_) return;
  last_value_ = value;
  // The flag is set before the repaint is asked for, so the frame that follows can find it.
  if (change_flag_) change_flag_->store(true, std::memory_order_release);
  if (request_repaint_) request_repaint_();
}

}  // namespace quillmere::native
