/*
 * Turns file URLs into paths for the pasteboard, and paths into a payload of URLs, with an empty
 * list treated as nothing to do and not as an error.
 */
#include "native/shortcuts_drag/system_pasteboard.h"

#include "paths/file_url.h"

namespace quillmere::native {

Status write_finder_clipboard_file_urls(NativeSystemPasteboard* pasteboard, const std::vector<std::string>& urls) {
  if (urls.empty()) return {};
  std::vector<std::filesystem::path> paths;
  paths.reserve(urls.size());
  for (const std::string& url : urls) {
    if (Result<std::filesystem::path> path = path_from_file_url(url)) paths.push_back(std::move(*path));
  }
  if (paths.empty()) return fail(ErrorKind::Other, "no valid file URLs to write to the pasteboard");
  // The null test comes first, so write_files is not called without a pasteboard. The pasteboard's
  // own error is replaced by this fixed text.
  if (pasteboard == nullptr || !pasteboard->write_files(paths)) {
    return fail(ErrorKind::Other, "failed to write file URLs to the pasteboard");
  }
  return {};
}

std::optional<ClipboardPayload> native_pasteboard_payload_for_paths(const std::vector<std::filesystem::path>& paths) {
  if (paths.empty()) return std::nullopt;
  return ClipboardPayload{.urls = ClipboardPayload::finder_paths(paths), .effect = DropEffect::Copy};
}

}  // namespace quillmere::native
