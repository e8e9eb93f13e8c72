/*
 * Converts paths to file URL texts for clipboard and drag payloads; from_paths() fills urls
 * through finder_paths(), which keeps order and duplicates, so urls[i] belongs to paths[i].
 */
#include "clipboard/payload.h"

#include "paths/file_url.h"

namespace quillmere {

std::vector<std::string> ClipboardPayload::finder_paths(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::string> urls;
  urls.reserve(paths.size());
  for (const auto& path : paths) urls.push_back(file_url_from_path(path));
  return urls;
}

DragDropPayload DragDropPayload::from_paths(DropEffect effect, const std::vector<std::filesystem::path>& paths) {
  return DragDropPayload{.paths = paths, .urls = ClipboardPayload::finder_paths(paths), .effect = effect};
}

}  // namespace quillmere
