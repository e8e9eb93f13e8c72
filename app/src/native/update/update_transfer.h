#pragma once
// The updater's downloads, in process with libcurl: https only, redirects
// included, with time limits and a size cap, so a hanging or hostile server
// can neither stall the job for ever nor fill the disk.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "io_error.h"

namespace quillmere::native {

struct NativeUpdateTransferLimits {
  std::chrono::seconds connect_timeout{15};
  std::chrono::seconds total_timeout{60};
  // A transfer slower than this many bytes a second for the stall time ends.
  std::uint32_t low_speed_bytes = 1024;
  std::chrono::seconds low_speed_time{30};
  std::uint64_t max_bytes = 64 * 1024;
  int max_redirects = 5;
};

inline constexpr NativeUpdateTransferLimits native_update_manifest_limits{};
inline constexpr NativeUpdateTransferLimits native_update_archive_limits{
    std::chrono::seconds(15), std::chrono::seconds(1800), 1024, std::chrono::seconds(60), 512ull << 20, 5};

// Where to look for trust: the system's certificates, and an extra
// certificate file (a setting) when one is given.
struct NativeUpdateTrust {
  std::optional<std::filesystem::path> extra_certificate;
};

// The address must begin with "https://"; anything else is refused before
// a connection is made.
bool native_update_url_allowed(std::string_view url);

// The body of the address, at most limits.max_bytes.
Result<std::string> native_update_fetch_text(const std::string& url, const NativeUpdateTransferLimits& limits,
                                             const NativeUpdateTrust& trust);

// The body written to `destination` (created or truncated); progress from 0
// to 1 as the bytes arrive; a set cancel flag ends it. A failure removes
// the file.
Status native_update_download_file(const std::string& url, const std::filesystem::path& destination,
                                   const NativeUpdateTransferLimits& limits, const NativeUpdateTrust& trust,
                                   const std::function<void(double)>& progress = {},
                                   const std::atomic<bool>* cancel = nullptr);

}  // namespace quillmere::native
