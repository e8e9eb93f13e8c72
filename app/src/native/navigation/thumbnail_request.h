#pragma once
// What a view asks the thumbnail service for: which picture (mode, size,
// source, an optional icon resource or PDF page, the source's version) and
// where its PNG lives in the disk cache. The rules that build requests and
// name their files are in preview_details/thumbnail_requests.h.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <variant>

#include "native/navigation/thumbnail_source_version.h"

namespace quillmere::native {

// Which image of a Windows icon file, program or library, or which page of a
// PDF document, a request is for.
struct NativeThumbnailIcoIndex {
  std::size_t index = 0;  // image index in an .ico directory
  bool operator==(const NativeThumbnailIcoIndex&) const = default;
};
struct NativeThumbnailPeIconIndex {
  std::size_t index = 0;  // position in the list of icon groups
  bool operator==(const NativeThumbnailPeIconIndex&) const = default;
};
struct NativeThumbnailPeIconResource {
  std::uint32_t id = 0;  // icon-group resource id
  bool operator==(const NativeThumbnailPeIconResource&) const = default;
};
struct NativeThumbnailPdfPage {
  std::size_t index = 0;  // 0-based page index
  bool operator==(const NativeThumbnailPdfPage&) const = default;
};

using NativeThumbnailResource = std::variant<NativeThumbnailIcoIndex, NativeThumbnailPeIconIndex,
                                             NativeThumbnailPeIconResource, NativeThumbnailPdfPage>;

struct NativeThumbnailRequest {
  std::optional<NativeThumbnailSourceVersion> version{};
  std::optional<NativeThumbnailResource> resource{};
  std::filesystem::path source{};
  std::filesystem::path output_dir{};   // the cache folder of this mode and size
  std::filesystem::path output_path{};  // the PNG in it
  std::uint32_t size = 0;               // edge of the square box, pixels
  NativeThumbnailMode mode = NativeThumbnailMode::Icon;

  bool operator==(const NativeThumbnailRequest&) const = default;
};

}  // namespace quillmere::native
