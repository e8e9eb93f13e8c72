/*
 * Runs blocking work on a background thread and brings its Status back through a channel that the
 * frame loop can poll without waiting. The closure owns the sender, so a disconnected receiver
 * means the work is gone.
 */
#include "native/dialogs/system_request_job.h"

namespace quillmere::native {

NativeSystemRequestJob native_start_system_request(NativeSystemRequestKind kind,
                                                   std::function<Status(const std::atomic<bool>&)> work) {
  auto [sender, receiver] = platform::make_channel<Status>();
  NativeSystemRequestJob job;
  job.kind = kind;
  job.result = std::make_shared<platform::Receiver<Status>>(std::move(receiver));
  job.cancel = platform::make_cancel_flag();
  platform::spawn_background_job(
      [sender = std::move(sender), cancel = job.cancel, work = std::move(work)] { sender.send(work(*cancel)); });
  return job;
}

std::optional<Status> native_take_system_request_result(NativeSystemRequestJob& job) {
  // A job without a receiver, such as a default-constructed one, counts as unfinished, not failed.
  if (!job.result) return std::nullopt;
  if (std::optional<Status> result = job.result->try_receive()) return result;
  if (job.result->status() == platform::ReceiveStatus::Disconnected) {
    return Status(fail(ErrorKind::Other, "the request ended without an answer"));
  }
  return std::nullopt;
}

}  // namespace quillmere::native
