#pragma once
// A system request that waits on an outside program (mail, mount, unmount)
// runs as a background job: the dialog that asked keeps its buttons
// disabled until the result arrives, and the frame loop takes it.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "io_error.h"
#include "platform/background_job.h"

namespace quillmere::native {

enum class NativeSystemRequestKind : std::uint8_t { Email, Mount, MountWithCredentials, Unmount };

struct NativeSystemRequestJob {
  NativeSystemRequestKind kind = NativeSystemRequestKind::Email;
  std::shared_ptr<platform::Receiver<Status>> result;
  platform::SharedCancelFlag cancel;
  // What the finish needs: the items' count, the URL and drive letter, the
  // server's folder and label.
  std::size_t item_count = 0;
  std::string target;
  std::string drive;
  std::filesystem::path path;
  std::string label;
};

// Starts `work` on a thread of its own; the job carries its result.
NativeSystemRequestJob native_start_system_request(NativeSystemRequestKind kind,
                                                   std::function<Status(const std::atomic<bool>&)> work);

// The result once it came; a job whose thread ended without one gives an
// Other error.
std::optional<Status> native_take_system_request_result(NativeSystemRequestJob& job);

}  // namespace quillmere::native
