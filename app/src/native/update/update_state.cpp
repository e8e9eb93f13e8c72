/*
 * Turns a version and the updater's state into the text shown to the user; the badge names the
 * version only when one is available and the percentage only while downloading.
 */
#include "native/update/update_state.h"

#include "native/localization/localization.h"

namespace quillmere::native {

std::string native_update_version_text(const NativeUpdateVersion& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
}

std::optional<std::string> NativeUpdateState::badge_label() const {
  switch (kind) {
    case Kind::NoActivity: return std::nullopt;
    case Kind::Available:
      return native_format_text("update.badge.available", {{"version", native_update_version_text(version)}});
    case Kind::Downloading:
      return native_format_text("update.badge.downloading", {{"percent", std::to_string(percent)}});
    case Kind::Restarting: return native_text("update.badge.restarting");
    // Failed leaves the switch for the return below, which also gives every path a value.
    case Kind::Failed: break;
  }
  return native_text("update.badge.failed");
}

}  // namespace quillmere::native
