#pragma once
// The files of the thumbnail cache: written under a temporary name and
// renamed into place, so that no window ever finds (and deletes as damaged)
// half a PNG; read back only when they decode; the private temporary folders
// of the generators, always removed.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "io_error.h"
#include "native/preview_details/color_image.h"

namespace quillmere::native {

// Source files larger than this are not read for a thumbnail.
inline constexpr std::size_t native_thumbnail_source_byte_limit = 512u << 20;

// Writes `bytes` to a new file beside `path` and renames it over `path`.
// On failure nothing is left behind and `path` is unchanged.
Status native_write_cache_file(const std::filesystem::path& path, std::string_view bytes);

// The folder and its missing parents; an existing folder is no error.
Status native_create_cache_folder(const std::filesystem::path& folder);

// The whole of a regular file (links followed), up to the source limit.
Result<std::string> native_read_source_file(const std::filesystem::path& path);

// The bytes of a cached PNG when the file can be read and decodes; a file
// that reads but does not decode is deleted. None otherwise.
std::optional<std::string> native_read_valid_cached_thumbnail(const std::filesystem::path& path);
// The same check, handing out the decoded picture.
std::optional<NativeColorImage> native_read_cached_thumbnail_image(const std::filesystem::path& path);

// A fresh folder `parent`/.qltmp-<pid>-<n>, removed with its contents when
// the value goes.
class NativeThumbnailTemporaryFolder {
 public:
  static Result<NativeThumbnailTemporaryFolder> create(const std::filesystem::path& parent);
  NativeThumbnailTemporaryFolder(NativeThumbnailTemporaryFolder&& other) noexcept;
  NativeThumbnailTemporaryFolder& operator=(NativeThumbnailTemporaryFolder&&) = delete;
  NativeThumbnailTemporaryFolder(const NativeThumbnailTemporaryFolder&) = delete;
  ~NativeThumbnailTemporaryFolder();

  const std::filesystem::path& path() const { return path_; }
  // Removes the folder now (errors ignored).
  void remove();

 private:
  explicit NativeThumbnailTemporaryFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace quillmere::native
