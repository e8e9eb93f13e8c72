#pragma once
// Thumbnail requests: the constructors the views use, the cache key, the
// folder and file names of the disk cache, and the small tests that decide
// whether an item gets a request at all. Pure apart from the file probes
// named below; called on the interface thread.
//
// Disk cache layout: root/<"icon"|"preview">-<size>/<name><resource part>
// [".utf8.webkit-v1"].<16 hex digits of an FNV-1a-64 hash>.png

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/navigation/thumbnail_request.h"

namespace quillmere::native {

class NativeShortcutIconSources;
class NativeCustomFolderIconAnswers;

// The longest file name the cache writes (the common file-system limit).
inline constexpr std::size_t native_thumbnail_file_name_limit = 255;

// What identifies a picture in the service's memory: the request without its
// output paths. Paths compare component by component.
struct NativeThumbnailCacheKey {
  std::optional<NativeThumbnailSourceVersion> version;
  std::optional<NativeThumbnailResource> resource;
  std::filesystem::path source;
  std::uint32_t size = 0;
  NativeThumbnailMode mode = NativeThumbnailMode::Icon;

  static NativeThumbnailCacheKey from_request(const NativeThumbnailRequest& request);
  bool operator==(const NativeThumbnailCacheKey& other) const;
};

struct NativeThumbnailCacheKeyHash {
  std::size_t operator()(const NativeThumbnailCacheKey& key) const;
};

// "icon-64", "preview-320".
std::string native_thumbnail_folder_name(NativeThumbnailMode mode, std::uint32_t size);

// 16 lower-case hexadecimal digits of FNV-1a-64 over the path (UTF-8, invalid
// bytes replaced), the resource ("|default", "|ico:N", "|pe-index:N",
// "|pe-resource:N", "|pdf-page:N") and "|mtime:S:N" when a version is given.
std::string native_icon_thumbnail_cache_id(const std::filesystem::path& source,
                                           const std::optional<NativeThumbnailResource>& resource,
                                           const std::optional<NativeThumbnailSourceVersion>& version);

// The name part of the resource: "", ".index-N", ".pe-icon-index-N",
// ".pe-icon-resource-N" or ".pdf-page-N".
std::string native_thumbnail_resource_name_part(const std::optional<NativeThumbnailResource>& resource);

// `name` + `suffix`, the name cut at a UTF-8 boundary where the whole would
// pass the file-name limit; the suffix (which carries the id) stays whole.
std::string native_fit_file_name(std::string_view name, std::string_view suffix);

// output_dir/<name><resource part>[".utf8.webkit-v1"].<id>.png. A source
// without a file name is InvalidInput "selected file has no filename for
// icon thumbnail".
Result<std::filesystem::path> native_versioned_thumbnail_output_path(
    const std::filesystem::path& output_dir, const std::filesystem::path& source,
    const std::optional<NativeThumbnailResource>& resource, const std::optional<NativeThumbnailSourceVersion>& version);

// folder/<input name>.png, where Quick Look and the HTML renderer leave
// their picture. InvalidInput "selected file has no filename for Quick Look
// thumbnail" without a file name.
Result<std::filesystem::path> native_quicklook_thumbnail_output_path(const std::filesystem::path& folder,
                                                                     const std::filesystem::path& input);

Result<NativeThumbnailRequest> native_thumbnail_request_for_source_path_with_resource_and_version(
    const std::filesystem::path& source, const std::filesystem::path& root, NativeThumbnailMode mode,
    std::uint32_t size, std::optional<NativeThumbnailResource> resource,
    std::optional<NativeThumbnailSourceVersion> version);

// The entry's own picture, no resource, versioned by its modification time.
Result<NativeThumbnailRequest> native_thumbnail_request_for_entry(const FileEntry& entry,
                                                                  const std::filesystem::path& root,
                                                                  NativeThumbnailMode mode, std::uint32_t size);

// The icon views' request, the size clamped to 16..320: packages and
// folders with a custom icon get an Icon request, other folders none; a
// shortcut whose icon resolves gets a request for that icon; images without
// a text preview get a Preview; everything else an Icon. A folder's custom
// icon is asked of `folder_icons` when given, else of the file system.
std::optional<NativeThumbnailRequest> native_icon_thumbnail_request_for_entry(
    const FileEntry& entry, const std::filesystem::path& root, std::uint32_t size, NativeShortcutIconSources& shortcuts,
    NativeCustomFolderIconAnswers* folder_icons = nullptr);

// A Preview for a file of kind Image, Document or SourceCode without a text
// preview.
std::optional<NativeThumbnailRequest> native_preview_thumbnail_request_for_entry_at_size(
    const FileEntry& entry, const std::filesystem::path& root, std::uint32_t size);
// A Preview for an HTML file.
std::optional<NativeThumbnailRequest> native_html_preview_request_for_entry_at_size(const FileEntry& entry,
                                                                                    const std::filesystem::path& root,
                                                                                    std::uint32_t size);
// A Preview of one page of a ".pdf" file.
std::optional<NativeThumbnailRequest> native_pdf_page_preview_request_for_entry(const FileEntry& entry,
                                                                                const std::filesystem::path& root,
                                                                                std::uint32_t size,
                                                                                std::size_t page_index);

// The extension is "htm" or "html" (ASCII case ignored).
bool native_path_is_html(const std::filesystem::path& path);
// A text file by kind or extension ("md", "markdown", "txt", "log", "csv",
// "ini"), without touching the file.
bool native_text_preview_supported_for_entry(const FileEntry& entry);
// A folder with a package extension ("app", "bundle", "pkg", ...).
bool native_is_macos_package_entry(const FileEntry& entry);
// The folder holds a file "Icon\r", or its Finder information carries the
// custom-icon flag. Every failure is false.
bool native_directory_has_custom_icon(const std::filesystem::path& folder);
// Entries of a quick listing (no times) get no request, packages and
// custom-icon folders excepted (asked as above).
bool native_should_request_visible_entry_thumbnail(const FileEntry& entry,
                                                   NativeCustomFolderIconAnswers* folder_icons = nullptr);

}  // namespace quillmere::native
