#pragma once
// A window on a temporary folder for the file-operation tests: the real
// application object, a frame that records what the window asked of the
// shell, and the frame steps run until a condition holds.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "core/support/temp_folder.h"
#include "native/app/native_quillmere_app.h"

namespace quillmere::native::testing_support {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RecordingFrame final : public shell::WindowFrame {
 public:
  shell::InputEventList& events() override { return events_; }
  void request_repaint() override { repaint_after = std::chrono::milliseconds(0); }
  void request_repaint_after(std::chrono::milliseconds delay) override {
    if (!repaint_after || delay < *repaint_after) repaint_after = delay;
  }
  void set_title(const std::string&) override {}
  void set_fullscreen(bool) override {}
  void set_maximized(bool) override {}
  void close() override {}
  std::optional<std::string> clipboard_text() override { return std::nullopt; }
  bool set_clipboard_text(const std::string&) override { return true; }
  float inner_width() const override { return 1200; }
  float inner_height() const override { return 800; }
  float scale_factor() const override { return 1; }

  std::optional<std::chrono::milliseconds> repaint_after;
  shell::InputEventList events_;
};

// The window on `folder`, with its Trash inside the temporary folder.
inline std::unique_ptr<NativeQuillmereApp> window_on(const fs::path& folder, const fs::path& trash) {
  auto state = NativeQuillmereState::load(folder);
  EXPECT_TRUE(state.has_value());
  auto app = std::make_unique<NativeQuillmereApp>(std::move(*state), std::chrono::steady_clock::now());
  app->tab_bar.tabs.push_back(
      NativeQuillmereTab{.title = "", .path = folder, .id = 1, .location_kind = NativeLocationKind::Folder});
  app->trash_folder = trash;
  return app;
}

// Runs the file-operation frame steps until `done` holds or 10 seconds
// passed. The folder listings they start are left unread.
template <class Done>
bool run_frames_until(NativeQuillmereApp& app, Done done) {
  RecordingFrame frame;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    app.run_file_operation_frame_steps(frame, std::chrono::steady_clock::now());
    if (done()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

// Runs the frame steps for a while, for what must not happen.
inline void run_frames_for(NativeQuillmereApp& app, std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  run_frames_until(app, [&] { return std::chrono::steady_clock::now() >= until; });
}

// Runs frames until no file work is left: nothing running, nothing open.
inline bool run_until_idle(NativeQuillmereApp& app) {
  return run_frames_until(app, [&] { return !app.file_work_is_running() && app.state.open_operation_count() == 0; });
}

// An executor that lets each operation finish only when the test opens the
// gate once for it, and reports the order it ran them in.
class GatedExecutor {
 public:
  NativeFileOperationExecutor executor() {
    return [this](const FileOperation& operation, const fs::path& trash, const CancelFlag& cancel,
                  const ProgressCallback& progress) -> Result<FileOperationOutcome> {
      std::unique_lock lock(mutex_);
      started_.push_back(operation);
      changed_.notify_all();
      while (open_ == 0 && !cancel.load()) changed_.wait_for(lock, 2ms);
      if (cancel.load() && open_ == 0) return fail_cancelled();
      --open_;
      lock.unlock();
      return native_engine_file_operation_executor()(operation, trash, cancel, progress);
    };
  }
  void open_once() {
    std::lock_guard lock(mutex_);
    ++open_;
    changed_.notify_all();
  }
  // Waits until `count` operations have started.
  bool wait_started(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return started_.size() >= count; });
  }
  std::vector<FileOperation> started() {
    std::lock_guard lock(mutex_);
    return started_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<FileOperation> started_;
  int open_ = 0;
};

}  // namespace quillmere::native::testing_support
