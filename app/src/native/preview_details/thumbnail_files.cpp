/*
 * Keeps thumbnail files on disk whole and readable. Data reaches a cache path by way of a
 * temporary file in the same folder and one rename; on the way back the bytes must decode as a
 * picture before a caller gets them. A file that fails this test is deleted, so the next lookup
 * misses and the picture can be made again. Names of temporary files and folders join the process
 * id with a counter shared by all callers in the process.
 */
#include "native/preview_details/thumbnail_files.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "native/preview_details/capped_picture.h"
#include "platform/bounded_file.h"
#include "platform_result.h"

namespace quillmere::native {

namespace {

// Atomic, so that threads writing at once draw different numbers; the process id in the name
// separates programs sharing a cache folder.
std::atomic<std::uint64_t> next_temporary_number{0};
std::atomic<std::uint64_t> next_preview_folder_number{0};

}  // namespace

Status native_write_cache_file(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path temporary = path.parent_path() / (".tmp-" + std::to_string(::getpid()) + "-" +
                                                                std::to_string(next_temporary_number++) + ".png");
  // With "x" an existing file of this name makes the open fail instead of being truncated.
  std::FILE* file = std::fopen(temporary.c_str(), "wbx");
  if (!file) return fail_errno(errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  int error = written ? 0 : errno;
  // fclose flushes buffered bytes, so a full disk may show up only here; an earlier write error is
  // kept, being the first cause.
  if (std::fclose(file) != 0 && error == 0) error = errno;
  if (!written && error == 0) error = EIO;
  if (error != 0) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return fail_errno(error);
  }
  std::error_code renamed;
  // Both names lie in one folder, hence normally on one file system, where a rename replaces the
  // target in a single step.
  std::filesystem::rename(temporary, path, renamed);
  if (renamed) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return fail_code(renamed);
  }
  return {};
}

Status native_create_cache_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return fail_code(error);
  return {};
}

Result<std::string> native_read_source_file(const std::filesystem::path& path) {
  return from_platform(platform::read_regular_file(path, native_thumbnail_source_byte_limit));
}

std::optional<NativeColorImage> native_read_cached_thumbnail_image(const std::filesystem::path& path) {
  auto bytes = platform::read_regular_file(path, native_thumbnail_source_byte_limit);
  if (!bytes) return std::nullopt;
  auto image = native_decode_capped_picture(*bytes, 0);
  if (!image) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return std::nullopt;
  }
  return std::move(*image);
}

std::optional<std::string> native_read_valid_cached_thumbnail(const std::filesystem::path& path) {
  auto bytes = platform::read_regular_file(path, native_thumbnail_source_byte_limit);
  // A failed read deletes nothing; only bytes that were read and did not decode condemn the file.
  if (!bytes) return std::nullopt;
  if (!native_decode_capped_picture(*bytes, 0)) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return std::nullopt;
  }
  return std::move(*bytes);
}

Result<NativeThumbnailTemporaryFolder> NativeThumbnailTemporaryFolder::create(const std::filesystem::path& parent) {
  std::filesystem::path path =
      parent / (".qltmp-" + std::to_string(::getpid()) + "-" + std::to_string(next_preview_folder_number++));
  std::error_code error;
  if (!std::filesystem::create_directory(path, error)) {
    // An existing folder yields false with no error set. It must count as a failure, or this
    // object would later delete a folder it did not make.
    if (!error) error = std::make_error_code(std::errc::file_exists);
    return fail_code(error);
  }
  return NativeThumbnailTemporaryFolder(std::move(path));
}

NativeThumbnailTemporaryFolder::NativeThumbnailTemporaryFolder(NativeThumbnailTemporaryFolder&& other) noexcept
    : path_(std::move(other.path_)) {
  // A moved-from path may keep its text; clearing it stops the old object's destructor from
  // deleting the new owner's folder.
  other.path_.clear();
}

NativeThumbnailTemporaryFolder::~NativeThumbnailTemporaryFolder() { remove(); }

void NativeThumbnailTemporaryFolder::remove() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
}

}  // namespace quillmere::native
