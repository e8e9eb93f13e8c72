#include "shell/breadcrumbs.h"

#include "paths/path_parts.h"
#include "paths/path_text.h"
#include "text/utf8.h"

namespace quillmere {

std::vector<BreadcrumbSegment> breadcrumb_segments(const std::filesystem::path& path) {
  std::vector<BreadcrumbSegment> segments;
  std::filesystem::path accumulated;
  for (const auto& part : path_components(path)) {
    switch (part.kind) {
      case PathComponentKind::Root:
        accumulated = "/";
        segments.push_back({"/", accumulated});
        break;
      case PathComponentKind::Normal:
        accumulated /= std::string(part.bytes);
        segments.push_back({lossy_utf8(part.bytes), accumulated});
        break;
      case PathComponentKind::CurrentFolder:
      case PathComponentKind::ParentFolder:
        break;
    }
  }
  if (segments.empty()) segments.push_back({path_title(path), path});
  return segments;
}

}  // namespace quillmere
