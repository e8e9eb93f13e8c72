#include "operations/execution/exclusive_rename.h"

#include "platform/exclusive_rename.h"
#include "platform_result.h"

namespace quillmere {

Status rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  auto renamed = from_platform(platform::rename_exclusive(from, to));
  if (renamed) return renamed;
  // A name already taken is the destination's; anything else (a busy mount
  // point, a missing item, no right to move it) is the item's own.
  return std::unexpected(error_concerning(renamed.error(), renamed.error().raw_os_error() == EEXIST ? to : from));
}

}  // namespace quillmere
