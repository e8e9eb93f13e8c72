#pragma once
// The updater's side of the window: the manual-check status, the job flag,
// the time of the last check, the manifest on offer, the channel the update
// threads send on, and the settings that say where updates come from. The
// checks and the download run on threads of their own; the frame loop takes
// their messages.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "native/app_state/instant.h"
#include "native/update/update_manifest.h"
#include "native/update/update_state.h"
#include "native/update/update_transfer.h"
#include "platform/background_job.h"

namespace quillmere::native {

enum class NativeManualCheckStatus : std::uint8_t { None = 0, Checking = 1, UpToDate = 2, CheckFailed = 3 };

enum class NativeManualCheckResult : std::uint8_t { UpToDate, CheckFailed, Newer };

namespace update_message {
struct CheckFinished {
  std::optional<NativeUpdateManifest> newer;
};
struct DownloadProgress {
  std::uint8_t percent = 0;
};
struct Staged {
  std::filesystem::path bundle;
  std::filesystem::path workdir;
  NativeUpdateManifest manifest;
};
struct DownloadFailed {
  NativeUpdateManifest manifest;
};
struct ManualCheckFinished {
  NativeManualCheckResult result = NativeManualCheckResult::CheckFailed;
  std::optional<NativeUpdateManifest> newer;
};
}  // namespace update_message

using NativeUpdateMessage =
    std::variant<update_message::CheckFinished, update_message::DownloadProgress, update_message::Staged,
                 update_message::DownloadFailed, update_message::ManualCheckFinished>;

inline constexpr std::chrono::seconds native_update_check_interval{21600};

struct NativeUpdateSettings {
  // "https://host[:port]"; empty: the build names none and nothing is checked.
  std::string host;
  std::optional<std::filesystem::path> extra_certificate;
  // The product's web site, linked from About.
  std::string website = "https://quillmere.app";
};

struct NativeUpdateRuntime {
  NativeManualCheckStatus manual_check = NativeManualCheckStatus::None;
  bool job_running = false;
  std::optional<NativeInstant> last_check;
  std::optional<NativeUpdateManifest> offered;  // Available, Downloading and Failed
  NativeUpdateSettings settings;
  std::string public_key{};  // the built-in key; tests give their own
  std::shared_ptr<platform::Receiver<NativeUpdateMessage>> receiver;
  std::shared_ptr<platform::Sender<NativeUpdateMessage>> sender;

  NativeUpdateRuntime();
};

// The host the build was given (QUILLMERE_UPDATE_HOST), else empty.
std::string_view native_update_default_host();
// host + "/downloads/latest.json".
std::string native_update_manifest_url(const std::string& host);

// The line under the version in About.
std::optional<std::string> native_about_update_status_line(const NativeUpdateState& state,
                                                           NativeManualCheckStatus manual);
// Never without an update host: a check could only fail.
bool native_update_check_enabled(const NativeUpdateState& state, bool job_running, bool host_known);
bool native_update_install_offered(const NativeUpdateState& state);
// Why this build can install no update (no update host, or no key to check
// a manifest's signature with), in the language of the moment; none when it
// can. Such a build offers no update in the title bar.
std::optional<std::string> native_update_install_unavailable_reason(const NativeUpdateSettings& settings,
                                                                    std::string_view public_key);

// The manifest at the URL when it is newer than `current` (and, with a key,
// signed by it).
std::optional<NativeUpdateManifest> native_check_for_update(const NativeUpdateVersion& current, const std::string& url,
                                                            const NativeUpdateTrust& trust,
                                                            const std::string& public_key);
update_message::ManualCheckFinished native_manual_check_for_update(const NativeUpdateVersion& current,
                                                                   const std::string& url,
                                                                   const NativeUpdateTrust& trust,
                                                                   const std::string& public_key);

}  // namespace quillmere::native
