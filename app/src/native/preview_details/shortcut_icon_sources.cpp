/*
 * Answers which icon a shortcut file names, by reading the file and handing its bytes to the
 * plugged-in resolver. Each answer is stored under path, modification time and size, and a failure
 * is stored too, so a broken link is not read again while its key stays cached. The cache is
 * changed without a lock.
 */
#include "native/preview_details/shortcut_icon_sources.h"

#include <fstream>
#include <system_error>
#include <utility>

#include "paths/path_parts.h"
#include "platform/file_status.h"

namespace quillmere::native {

namespace {

std::string cache_key(const std::filesystem::path& shortcut, std::optional<FileTime> modified, std::uint32_t size) {
  // The NUL bytes keep the parts from running together, and a missing time leaves the middle part
  // empty, which differs from a time of 0.
  std::string key = normalized_path_key(shortcut);
  key.push_back('\0');
  if (modified) key += std::to_string(modified->time_since_epoch().count());
  key.push_back('\0');
  key += std::to_string(size);
  return key;
}

std::optional<std::string> read_small_file(const std::filesystem::path& path, std::size_t limit) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const auto length = std::filesystem::file_size(path, error);
  if (error || length > limit) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // If the file became shorter after its size was taken, only the bytes really read are kept.
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

std::optional<NativeThumbnailSourceVersion> modification_version(const std::filesystem::path& path) {
  const auto status = platform::followed_status(path);
  if (!status) return std::nullopt;
  return NativeThumbnailSourceVersion{status->modified.seconds,
                                      static_cast<std::uint32_t>(status->modified.nanoseconds)};
}

}  // namespace

NativeShortcutIconSources::NativeShortcutIconSources(NativeShortcutIconResolver resolver)
    : resolver_(std::move(resolver)) {}

std::optional<NativeShortcutIcon> NativeShortcutIconSources::icon_for(const std::filesystem::path& shortcut,
                                                                      std::optional<FileTime> modified,
                                                                      std::uint32_t size) {
  if (!resolver_) return std::nullopt;
  std::string key = cache_key(shortcut, modified, size);
  if (auto found = answers_.find(key); found != answers_.end()) return found->second;

  std::optional<NativeShortcutIcon> answer;
  ++resolutions_;
  if (auto bytes = read_small_file(shortcut, byte_limit)) {
    if (auto choice = resolver_(shortcut, *bytes, size); choice && path_file_name(choice->icon_file)) {
      answer = NativeShortcutIcon{std::move(*choice), std::nullopt};
      // The choice has been moved into the answer by now, so the icon's path must be read from
      // there.
      answer->icon_version = modification_version(answer->choice.icon_file);
    }
  }
  // A full cache is emptied as a whole rather than entry by entry. Callers hold copies, so this
  // does not disturb them.
  if (answers_.size() >= entry_limit) answers_.clear();
  answers_.emplace(std::move(key), answer);
  return answer;
}

}  // namespace quillmere::native
