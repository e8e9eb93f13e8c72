/*
 * Picks the effect in order of precedence: a modifier key first, then a comparison of devices,
 * where anything unreadable falls back to Copy.
 */
#include "native/shortcuts_drag/drop_effect.h"

#include "platform/file_status.h"

namespace quillmere::native {

DropEffect drop_effect_for_destination(const shell::Modifiers& modifiers,
                                       std::span<const std::filesystem::path> sources,
                                       const std::filesystem::path& destination) {
  // Tested before Alt, so Control wins when both are held.
  if (modifiers.control) return DropEffect::Move;
  if (modifiers.alt) return DropEffect::Copy;
  if (sources.empty()) return DropEffect::Copy;
  const platform::SysResult<platform::FileStatus> target = platform::followed_status(destination);
  if (!target) return DropEffect::Copy;
  for (const std::filesystem::path& source : sources) {
    const platform::SysResult<platform::FileStatus> status = platform::link_status(source);
    // One such source decides for the whole drag; a symbolic link counts by the device it lies on,
    // not its target's.
    if (!status || status->device != target->device) return DropEffect::Copy;
  }
  return DropEffect::Move;
}

}  // namespace quillmere::native
