/*
 * Turns one icon of an ICO or PE file into a PNG that is stored in the disk cache and also given
 * back to the caller. The three public functions differ just in the decode step they hand to
 * generate, which runs it between making the output directory and storing the result. The cache is
 * not looked up here: a call decodes anew and replaces an earlier file.
 */
#include "native/preview_details/icon_decode/icon_generation.h"

#include <atomic>
#include <random>
#include <span>
#include <system_error>

#include "native/preview_details/icon_decode/icon_files.h"
#include "paths/path_parts.h"
#include "platform/bounded_file.h"
#include "platform/file_system.h"
#include "platform_result.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// The cache file appears whole or not at all: the bytes go to a new file
// beside it, which then replaces the cache file by rename. A reader of the
// cache never finds half a PNG.
Status write_cache_file(const fs::path& path, const std::string& bytes) {
  // Another window of the program may write the same cache file meanwhile.
  static const std::string process_token = std::to_string(std::random_device{}());
  // The token tells processes apart and the counter tells calls apart inside one process, so
  // threads writing at once get different names.
  static std::atomic<unsigned> counter{0};
  auto name = path_file_name(path);
  if (!name) return fail(ErrorKind::InvalidInput, "thumbnail output path has no file name");
  // The new file sits in the cache file's own directory, because a rename cannot cross file
  // systems.
  const fs::path partial =
      path.parent_path() / ("." + *name + ".partial-" + process_token + "-" + std::to_string(counter.fetch_add(1)));
  auto file = platform::create_exclusive(partial, 0666);
  if (!file) return std::unexpected(io_error_from_platform(file.error()));
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  platform::SysStatus written = platform::write_all(file->get(), data);
  // A failed close counts as a failed write; the rename waits until both went well.
  if (written) written = file->close();
  std::error_code error;
  if (written) fs::rename(partial, path, error);
  // error is set only when the writing went well and the rename failed, so it tells the two
  // failures apart. The removal's own result is dropped to keep the first failure.
  if (!written || error) {
    (void)platform::remove_file(partial);
    return written ? fail_code(error) : std::unexpected(io_error_from_platform(written.error()));
  }
  return {};
}

// Makes the directory first, so an unusable cache place fails before any decoding. A failed store
// fails the whole call, even though the PNG was decoded.
template <class Decode>
Result<std::string> generate(const NativeThumbnailRequest& request, Decode decode) {
  std::error_code error;
  fs::create_directories(request.output_dir, error);
  if (error) return fail_code(error);
  Result<std::string> png = decode();
  if (!png) return png;
  if (Status written = write_cache_file(request.output_path, *png); !written) return std::unexpected(written.error());
  return png;
}

}  // namespace

// The index alone picks the image; request.size plays no part.
Result<std::string> generate_ico_index_png(const NativeThumbnailRequest& request, std::size_t index) {
  return generate(request, [&] { return native_ico_png_bytes_for_index_from_path(request.source, index); });
}

Result<std::string> generate_pe_icon_group_png(const NativeThumbnailRequest& request, std::size_t group_index) {
  return generate(request, [&] {
    return native_pe_icon_png_bytes_for_group_index_from_path(request.source, group_index, request.size);
  });
}

Result<std::string> generate_pe_icon_group_resource_png(const NativeThumbnailRequest& request,
                                                        std::uint32_t resource_id) {
  return generate(request, [&] {
    return native_pe_icon_png_bytes_for_group_resource_id_from_path(request.source, resource_id, request.size);
  });
}

}  // namespace quillmere::native
