#pragma once
// What the item pictures keep between frames: the current folder's
// application-folder test (worked out again only when its listing changes)
// and the requests of the generic folder icon, one per pixel size.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_map>

#include "native/navigation/thumbnail_request.h"

namespace quillmere::native {

struct NativeItemPictureState {
  std::filesystem::path tested_folder;
  std::optional<std::uint64_t> tested_generation;
  bool application_folder = false;
  // None where the request could not be made (the folder icon is then drawn).
  std::unordered_map<std::uint32_t, std::optional<NativeThumbnailRequest>> folder_icon_requests;
};

}  // namespace quillmere::native
