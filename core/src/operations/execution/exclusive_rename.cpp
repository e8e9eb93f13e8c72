#include "operations/execution/exclusive_rename.h"

#include "platform/exclusive_rename.h"
#include "platform_result.h"

namespace quillmere {

Status rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  return from_platform(platform::rename_exclusive(from, to));
}

}  // namespace quillmere
