#pragma once
// The one mechanism for background work: a short-lived thread per job, an
// unbounded channel to the window, drained with non-blocking receives, and a
// shared cancel flag (platform/job_control.h). A job owns copies of its inputs and a sender; it
// never refers to the window, so a job that outlives the window only sends
// into a channel nobody reads.
//
//   auto [sender, receiver] = make_channel<Listing>();
//   SharedCancelFlag cancel = make_cancel_flag();
//   spawn_background_job([sender, cancel, folder] { sender.send(list(folder, *cancel)); });
//   ... each frame: while (auto result = receiver.try_receive()) accept(*result);

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/job_control.h"

namespace quillmere::platform {

namespace channel_detail {
template <class T>
struct State {
  std::mutex mutex;
  std::deque<T> items;
  std::size_t senders = 0;
  bool receiver_alive = true;
};
}  // namespace channel_detail

template <class T>
class Receiver;

template <class T>
class Sender {
 public:
  Sender(const Sender& other) : state_(other.state_) { attach(); }
  Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
  Sender& operator=(Sender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Sender() { detach(); }

  // Queues the value; false (value dropped) once the receiver is gone.
  bool send(T value) const {
    std::lock_guard lock(state_->mutex);
    if (!state_->receiver_alive) return false;
    state_->items.push_back(std::move(value));
    return true;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();
  explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) { attach(); }
  void attach() {
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  void detach() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    --state_->senders;
  }
  std::shared_ptr<channel_detail::State<T>> state_;
};

enum class ReceiveStatus { Value, Empty, Disconnected };

template <class T>
class Receiver {
 public:
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  Receiver(Receiver&& other) noexcept : state_(std::move(other.state_)) {}
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Receiver() { release(); }

  // The oldest queued value, or nothing; never blocks.
  std::optional<T> try_receive() {
    std::lock_guard lock(state_->mutex);
    if (state_->items.empty()) return std::nullopt;
    T value = std::move(state_->items.front());
    state_->items.pop_front();
    return value;
  }
  // Empty while a sender may still send; Disconnected once every sender is
  // gone and nothing is queued.
  ReceiveStatus status() const {
    std::lock_guard lock(state_->mutex);
    if (!state_->items.empty()) return ReceiveStatus::Value;
    return state_->senders == 0 ? ReceiveStatus::Disconnected : ReceiveStatus::Empty;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();
  explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
  void release() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->receiver_alive = false;
    state_->items.clear();
  }
  std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto state = std::make_shared<channel_detail::State<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

// Starts `job` on a detached thread of its own. A thread that cannot be
// started ends the program with "failed to spawn thread".
void spawn_background_job(std::function<void()> job);

// Work of one call shared among a few threads that live only for that call:
// `share(0)` runs on the calling thread, each other share on a thread started
// for it (a share whose thread cannot be started runs on the calling thread
// afterwards), and the call returns once every share has returned. Shares
// that hand work to each other must therefore never wait for a share to
// start.
//
//   run_on_helper_threads(4, [&](std::size_t share) { read_range(share); });
void run_on_helper_threads(std::size_t shares, const std::function<void(std::size_t)>& share);

// Prints "failed to spawn thread" and ends the program, after the work that
// must not be lost (the window's settings) was saved by the hook below.
[[noreturn]] void fail_to_spawn_thread();

// What runs, once, before the program ends on a failure of its own (a thread
// that cannot start); none clears it. Set by the window while it runs.
void set_before_fatal_exit(std::function<void()> hook);

}  // namespace quillmere::platform
