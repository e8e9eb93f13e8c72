#pragma once
// What a view asks the thumbnail service for, and where the picture's PNG
// lives in the disk cache.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <variant>

#include "native/navigation/thumbnail_source_version.h"

namespace quillmere::native {

// The image inside a file that a request names.
struct NativeIcoIndex {
  std::size_t index;  // an image of an ICO file
  bool operator==(const NativeIcoIndex&) const = default;
};
struct NativePeIconIndex {
  std::size_t index;  // an icon group of a PE file, by position
  bool operator==(const NativePeIconIndex&) const = default;
};
struct NativePeIconResource {
  std::uint32_t id;  // an icon group of a PE file, by resource id
  bool operator==(const NativePeIconResource&) const = default;
};
struct NativePdfPage {
  std::size_t index;  // 0-based
  bool operator==(const NativePdfPage&) const = default;
};
using NativeThumbnailResource = std::variant<NativeIcoIndex, NativePeIconIndex, NativePeIconResource, NativePdfPage>;

struct NativeThumbnailRequest {
  std::optional<NativeThumbnailSourceVersion> version;
  std::optional<NativeThumbnailResource> resource;
  std::filesystem::path source;
  std::filesystem::path output_dir;   // the cache folder of this mode and size
  std::filesystem::path output_path;  // the PNG file in it
  std::uint32_t size = 0;             // pixels: the edge of the box the picture fits
  NativeThumbnailMode mode = NativeThumbnailMode::Icon;
  bool operator==(const NativeThumbnailRequest&) const = default;
};

}  // namespace quillmere::native
