#pragma once

#include <filesystem>
#include <vector>

#include "model/file_entry.h"

namespace quillmere {

// "/" first for a rooted path, then one segment per normal component with
// the path accumulated up to it.
std::vector<BreadcrumbSegment> breadcrumb_segments(const std::filesystem::path& path);

}  // namespace quillmere
