#pragma once
// What the updater is doing, as the title bar's badge shows it. Only the
// state lives here; checking, downloading and restarting are the updater's.

#include <cstdint>
#include <optional>
#include <string>

namespace quillmere::native {

struct NativeUpdateVersion {
  std::uint32_t major = 0, minor = 0, patch = 0;
  bool operator==(const NativeUpdateVersion&) const = default;
};

// "1.2.33".
std::string native_update_version_text(const NativeUpdateVersion& version);

struct NativeUpdateState {
  enum class Kind : std::uint8_t { NoActivity, Available, Downloading, Restarting, Failed };
  Kind kind = Kind::NoActivity;
  NativeUpdateVersion version;  // Available and Failed
  std::uint32_t percent = 0;    // Downloading

  // "Update to 1.2.33", "Downloading update 40%", "Restarting…",
  // "Update failed — retry"; nothing without activity.
  std::optional<std::string> badge_label() const;
  // A click starts the download while one is offered or after a failure.
  bool badge_clickable() const { return kind == Kind::Available || kind == Kind::Failed; }
};

}  // namespace quillmere::native
