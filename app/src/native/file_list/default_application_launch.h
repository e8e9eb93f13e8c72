#pragma once
// Opening a file in its default application without holding up the window:
// the launcher runs on a helper thread, the frame loop takes its answer, and
// a launcher that has not answered within the time limit is given up with
// an error (its thread finishes on its own; its late answer is dropped).

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "io_error.h"
#include "native/app_state/instant.h"
#include "platform/background_job.h"

namespace quillmere::native {

inline constexpr std::chrono::seconds native_default_application_time_limit{10};

using NativeDefaultApplicationOpener = std::function<Status(const std::filesystem::path&)>;

struct NativeDefaultApplicationLaunchState {
  // The launch being waited for; a new one replaces it.
  std::optional<platform::Receiver<Status>> receiver;
  std::filesystem::path target;
  NativeInstant started{};
  // How files are opened; the desktop's default application when unset.
  NativeDefaultApplicationOpener opener;
};

// "failed to open {path}: the default application did not answer in time"
IoError native_default_application_timeout_error(const std::filesystem::path& path);

}  // namespace quillmere::native
