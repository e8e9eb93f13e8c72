/*
 * Asks the probe once per folder path and keeps the answer, a "no" as much as a "yes", until
 * forget() empties the map; differently spelled paths are asked separately.
 */
#include "native/preview_details/custom_folder_icon_answers.h"

#include "native/preview_details/thumbnail_requests.h"

namespace quillmere::native {

NativeCustomFolderIconAnswers::NativeCustomFolderIconAnswers() : probe_(native_directory_has_custom_icon) {}

bool NativeCustomFolderIconAnswers::has_custom_icon(const std::filesystem::path& folder) {
  if (const auto found = answers_.find(folder.native()); found != answers_.end()) return found->second;
  const bool answer = probe_(folder);
  answers_.emplace(folder.native(), answer);
  return answer;
}

}  // namespace quillmere::native
