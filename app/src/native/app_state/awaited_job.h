#pragma once
// A background job the window awaits: what it was started for, its channel
// and its cancel flag. Starting another drops (and cancels) the one before,
// so a result the window no longer awaits never arrives.

#include <optional>
#include <utility>

#include "platform/background_job.h"

namespace quillmere::native {

template <class Key, class Value>
struct NativeAwaitedJob {
  std::optional<Key> awaited;
  std::optional<platform::Receiver<Value>> receiver;
  platform::SharedCancelFlag cancel;

  bool running() const { return awaited.has_value(); }
  void stop() {
    if (cancel) cancel->store(true);
    cancel.reset();
    receiver.reset();
    awaited.reset();
  }
  // A fresh channel and flag for a job about to start for `key`.
  platform::Sender<Value> restart(Key key) {
    stop();
    auto [sender, channel] = platform::make_channel<Value>();
    receiver.emplace(std::move(channel));
    cancel = platform::make_cancel_flag();
    awaited = std::move(key);
    return std::move(sender);
  }
  // The job's result, once; none while it runs or when nothing runs.
  std::optional<Value> take() {
    if (!receiver) return std::nullopt;
    std::optional<Value> value = receiver->try_receive();
    if (value) {
      receiver.reset();
      cancel.reset();
      awaited.reset();
    }
    return value;
  }
};

}  // namespace quillmere::native
