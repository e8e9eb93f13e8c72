#pragma once
// Windows icons from ICO files and from the icon-group resources of PE
// programs and libraries (".exe", ".dll"), as PNG bytes. Pure computation on
// the bytes of one file; the "_from_path" forms map the file first.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "io_error.h"
#include "native/shortcuts_drag/lnk_bytes.h"
#include "platform/bounded_file.h"

namespace quillmere::native {

// An icon source larger than this is refused before it is mapped.
inline constexpr std::uint64_t native_icon_file_limit = 256ull * 1024 * 1024;

// The file mapped read-only: a regular file (checked on the handle, opened
// without waiting) of at most 256 MiB.
Result<platform::MappedFile> native_map_icon_file(const std::filesystem::path& path);

// [SECTION] ICO

Result<std::string> native_ico_png_bytes_for_index(const NativeLeBytes& file, std::size_t index);
Result<std::string> native_ico_png_bytes_for_index_from_path(const std::filesystem::path& path, std::size_t index);
// The image an ICO file offers for a size, picked as a PE group's image is
// (the nearest side, then the deeper, then the longer): its index.
Result<std::size_t> native_ico_image_index_for_size(const NativeLeBytes& file, std::uint32_t size);
Result<std::size_t> native_ico_image_index_for_size_from_path(const std::filesystem::path& path, std::uint32_t size);

// [SECTION] PE resources

struct NativePeSection {
  std::uint32_t virtual_address = 0;
  std::uint32_t virtual_size = 0;
  std::uint32_t size_of_raw_data = 0;
  std::uint32_t pointer_to_raw_data = 0;
};

struct NativePeResourceContext {
  std::vector<NativePeSection> sections;
  std::uint64_t root = 0;           // file offset of the root resource directory
  std::uint32_t resource_size = 0;  // the resource data directory's Size
};

// A resource name: a numeric id or a name text.
using NativePeResourceName = std::variant<std::uint32_t, std::string>;

struct NativePeResourceDirectoryEntry {
  NativePeResourceName name;
  bool is_subdirectory = false;
  std::uint32_t offset = 0;  // within the resource section
};

inline constexpr std::uint32_t native_pe_rt_icon = 3;
inline constexpr std::uint32_t native_pe_rt_group_icon = 14;

Result<NativePeResourceContext> native_pe_resource_context(const NativeLeBytes& file);
Result<std::uint64_t> native_pe_rva_to_file_offset(std::span<const NativePeSection> sections, std::uint32_t rva,
                                                   std::uint32_t size);
Result<std::vector<NativePeResourceDirectoryEntry>> native_pe_resource_directory_entries(
    const NativeLeBytes& file, const NativePeResourceContext& context, std::uint32_t offset);
Result<std::uint32_t> native_pe_resource_subdirectory_for_name(const NativeLeBytes& file,
                                                               const NativePeResourceContext& context,
                                                               std::uint32_t directory_offset,
                                                               const NativePeResourceName& name);
// The names of a directory's subdirectories, in stored order (named ones first).
Result<std::vector<NativePeResourceName>> native_pe_resource_names(const NativeLeBytes& file,
                                                                   const NativePeResourceContext& context,
                                                                   std::uint32_t directory_offset);

// The best image of one icon group for `size` pixels (0 counts as 1).
Result<std::string> native_pe_icon_png_bytes_for_group_name(const NativeLeBytes& file,
                                                            const NativePeResourceContext& context,
                                                            const NativePeResourceName& group, std::uint32_t size);
Result<std::string> native_pe_icon_png_bytes_for_group_index(const NativeLeBytes& file, std::size_t index,
                                                             std::uint32_t size);
Result<std::string> native_pe_icon_png_bytes_for_group_index_from_path(const std::filesystem::path& path,
                                                                       std::size_t index, std::uint32_t size);
Result<std::string> native_pe_icon_png_bytes_for_group_resource_id_from_path(const std::filesystem::path& path,
                                                                             std::uint32_t id, std::uint32_t size);

// The entry a group icon directory's bytes pick for a size: its index.
Result<std::size_t> native_pe_group_icon_entry_for_size(const NativeLeBytes& directory, std::uint32_t size);

}  // namespace quillmere::native
