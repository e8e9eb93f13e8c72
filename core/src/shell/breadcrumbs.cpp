#include "shell/breadcrumbs.h"

#include <memory>

#include "paths/path_parts.h"
#include "paths/path_text.h"
#include "text/utf8.h"

namespace quillmere {

// Every segment's path is a prefix of the one accumulated text, so a path of
// N components takes time and memory linear in its length.
std::vector<BreadcrumbSegment> breadcrumb_segments(const std::filesystem::path& path) {
  std::vector<BreadcrumbSegment> segments;
  auto accumulated = std::make_shared<std::string>();
  accumulated->reserve(path.native().size());
  for (const auto& part : path_components(path)) {
    switch (part.kind) {
      case PathComponentKind::Root:
        accumulated->clear();
        accumulated->push_back('/');
        segments.push_back({"/", SharedPath(accumulated, accumulated->size())});
        break;
      case PathComponentKind::Normal:
        if (!accumulated->empty() && accumulated->back() != '/') accumulated->push_back('/');
        accumulated->append(part.bytes);
        segments.push_back({lossy_utf8(part.bytes), SharedPath(accumulated, accumulated->size())});
        break;
      case PathComponentKind::CurrentFolder:
      case PathComponentKind::ParentFolder: break;
    }
  }
  if (segments.empty()) segments.push_back({path_title(path), SharedPath(path)});
  return segments;
}

}  // namespace quillmere
