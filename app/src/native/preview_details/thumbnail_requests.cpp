/*
 * Decides which file entries get a thumbnail, and from which source, mode and size, and works out
 * where each PNG is cached. The folder under the root comes from mode and size; the file name
 * joins the source's name, a readable resource part and a hash of path, resource and modification
 * time. A changed file therefore gets a new name instead of matching its old thumbnail. The
 * in-memory cache key is built from the same facts, without the output paths. The functions that
 * answer for an entry return nothing both when it should have no thumbnail and when no output path
 * can be formed.
 */
#include "native/preview_details/thumbnail_requests.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "native/formatting_files/package_paths.h"
#include "native/preview_details/custom_folder_icon_answers.h"
#include "native/preview_details/shortcut_icon_sources.h"
#include "paths/path_parts.h"
#include "platform/extended_attributes.h"
#include "platform/system_result.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

// Part of the name of every cached HTML thumbnail. Changing this text makes the ones already on
// disk unreachable, so they are drawn afresh.
constexpr std::string_view html_name_part = ".utf8.webkit-v1";

// std::to_string has no overload for this type. For -42 the remainders are -2 and -4, giving the
// digits '2' and '4'; the sign is added last and the reversal yields "-42".
std::string int128_text(__int128 value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  // Digits of the magnitude, taken from the negative side so the smallest
  // value has no positive counterpart to overflow into.
  std::string digits;
  __int128 rest = negative ? value : -value;
  while (rest != 0) {
    digits.push_back(static_cast<char>('0' - static_cast<int>(rest % 10)));
    rest /= 10;
  }
  if (negative) digits.push_back('-');
  std::reverse(digits.begin(), digits.end());
  return digits;
}

// The label keeps equal numbers of different kinds apart: icon 3 gives "|ico:3" and page 3 gives
// "|pdf-page:3". These texts feed the file name hash, so altering one orphans the thumbnails
// stored under it.
std::string resource_hash_part(const std::optional<NativeThumbnailResource>& resource) {
  if (!resource) return "|default";
  return std::visit(
      [](const auto& value) -> std::string {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, NativeThumbnailIcoIndex>) return "|ico:" + std::to_string(value.index);
        if constexpr (std::is_same_v<T, NativeThumbnailPeIconIndex>) return "|pe-index:" + std::to_string(value.index);
        if constexpr (std::is_same_v<T, NativeThumbnailPeIconResource>)
          return "|pe-resource:" + std::to_string(value.id);
        if constexpr (std::is_same_v<T, NativeThumbnailPdfPage>) return "|pdf-page:" + std::to_string(value.index);
      },
      *resource);
}

// Without a modification time there is no version, and the cached name then stays the same when
// the content changes.
std::optional<NativeThumbnailSourceVersion> entry_version(const FileEntry& entry) {
  if (!entry.modified) return std::nullopt;
  return NativeThumbnailSourceVersion::from_system_time(*entry.modified);
}

// The names are given without a dot. Case is ignored for ASCII letters only, so "PDF" matches
// "pdf"; a missing extension or one that is not UTF-8 matches nothing.
bool extension_is(const std::filesystem::path& path, std::initializer_list<std::string_view> names) {
  const auto extension = path_extension_view(path);
  if (!extension || !is_valid_utf8(*extension)) return false;
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view name) { return equals_ignoring_ascii_case(*extension, name); });
}

// Without an answers object the disk is asked on each call.
bool folder_has_custom_icon(const FileEntry& folder, NativeCustomFolderIconAnswers* answers) {
  return answers != nullptr ? answers->has_custom_icon(folder.path()) : native_directory_has_custom_icon(folder.path());
}

}  // namespace

// The values are given by position, so their order must follow the key's declaration. Requests
// that differ only in their cache root get equal keys.
NativeThumbnailCacheKey NativeThumbnailCacheKey::from_request(const NativeThumbnailRequest& request) {
  return {request.version, request.resource, request.source, request.size, request.mode};
}

bool NativeThumbnailCacheKey::operator==(const NativeThumbnailCacheKey& other) const {
  return size == other.size && mode == other.mode && resource == other.resource && version == other.version &&
         paths_equal(source, other.source);
}

// Equal keys must hash alike. Since equality uses paths_equal rather than comparing bytes, the
// hash starts from the normalized path; any two paths that paths_equal accepts must share that
// normalized form.
std::size_t NativeThumbnailCacheKeyHash::operator()(const NativeThumbnailCacheKey& key) const {
  std::size_t hash = std::hash<std::string>()(normalized_path_key(key.source));
  // The shifts of the running hash make the order of the calls count, so two values that trade
  // places usually give another result.
  const auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2); };
  mix(key.size);
  mix(static_cast<std::size_t>(key.mode));
  if (key.resource) {
    // Mixes in the kind as well as the number, so that icon 3 and PDF page 3 tend to land apart.
    mix(key.resource->index() + 1);
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, NativeThumbnailPeIconResource>) {
            mix(value.id);
          } else {
            mix(value.index);
          }
        },
        *key.resource);
  }
  if (key.version) {
    // Keeps the low 64 bits of the seconds, negative times included. Losing the rest can only
    // cause a collision, because equality compares the full version.
    mix(static_cast<std::size_t>(static_cast<unsigned __int128>(key.version->seconds)));
    mix(key.version->nanoseconds);
  }
  return hash;
}

// Size 64 gives "icon-64" or "preview-64", so one source can be cached in several sizes and both
// modes under the same file name.
std::string native_thumbnail_folder_name(NativeThumbnailMode mode, std::uint32_t size) {
  return std::string(mode == NativeThumbnailMode::Icon ? "icon-" : "preview-") + std::to_string(size);
}

// The hashed text looks like "/a/b.png|default|mtime:12:5". The loop is 64-bit FNV-1a, which gives
// the same id in every run; std::hash does not promise that, and later runs must find the file by
// this name.
std::string native_icon_thumbnail_cache_id(const std::filesystem::path& source,
                                           const std::optional<NativeThumbnailResource>& resource,
                                           const std::optional<NativeThumbnailSourceVersion>& version) {
  std::string text = lossy_utf8(source.native());
  text += resource_hash_part(resource);
  if (version) text += "|mtime:" + int128_text(version->seconds) + ":" + std::to_string(version->nanoseconds);

  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char byte : text) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  static constexpr char digits[] = "0123456789abcdef";
  // Filled from the right, one hex digit for each four bits, with leading zeros kept: 0x2f becomes
  // "000000000000002f".
  std::string id(16, '0');
  for (int i = 15; i >= 0; --i) {
    id[static_cast<std::size_t>(i)] = digits[hash & 0xf];
    hash >>= 4;
  }
  return id;
}

std::string native_thumbnail_resource_name_part(const std::optional<NativeThumbnailResource>& resource) {
  if (!resource) return "";
  return std::visit(
      [](const auto& value) -> std::string {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, NativeThumbnailIcoIndex>) return ".index-" + std::to_string(value.index);
        if constexpr (std::is_same_v<T, NativeThumbnailPeIconIndex>) {
          return ".pe-icon-index-" + std::to_string(value.index);
        }
        if constexpr (std::is_same_v<T, NativeThumbnailPeIconResource>) {
          return ".pe-icon-resource-" + std::to_string(value.id);
        }
        if constexpr (std::is_same_v<T, NativeThumbnailPdfPage>) return ".pdf-page-" + std::to_string(value.index);
      },
      *resource);
}

// Shortens only the name and keeps the suffix whole, because the suffix carries the id and the
// file type. If the limit were 20, a 30-byte name with ".png" would keep its first 16 bytes. When
// the suffix alone fills the limit, the name is dropped and the suffix is returned uncut.
std::string native_fit_file_name(std::string_view name, std::string_view suffix) {
  if (name.size() + suffix.size() <= native_thumbnail_file_name_limit) {
    return std::string(name).append(suffix);
  }
  // The comparison prevents an unsigned subtraction from wrapping. A cut above zero is smaller
  // than name.size(), because both lengths together exceed the limit, so name[cut] below stays in
  // range. If that byte continues a character, the cut moves back to its first byte and the whole
  // character is left out.
  std::size_t cut =
      native_thumbnail_file_name_limit > suffix.size() ? native_thumbnail_file_name_limit - suffix.size() : 0;
  // Never keep the start of a character without its continuation bytes.
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return std::string(name.substr(0, cut)).append(suffix);
}

// Page index 2 of "a.pdf" becomes "a.pdf.pdf-page-2.<id>.png" and "x.html" becomes
// "x.html.utf8.webkit-v1.<id>.png". Sources cut to the same visible name still differ by their id.
// A source without a file name is an error.
Result<std::filesystem::path> native_versioned_thumbnail_output_path(
    const std::filesystem::path& output_dir, const std::filesystem::path& source,
    const std::optional<NativeThumbnailResource>& resource,
    const std::optional<NativeThumbnailSourceVersion>& version) {
  const auto name = path_file_name_view(source);
  if (!name) return fail(ErrorKind::InvalidInput, "selected file has no filename for icon thumbnail");
  std::string suffix = native_thumbnail_resource_name_part(resource);
  if (native_path_is_html(source)) suffix += html_name_part;
  suffix += "." + native_icon_thumbnail_cache_id(source, resource, version) + ".png";
  return output_dir / native_fit_file_name(*name, suffix);
}

// Has to give the name the generator uses inside its folder. No id is needed, as the folder
// belongs to one request.
Result<std::filesystem::path> native_quicklook_thumbnail_output_path(const std::filesystem::path& folder,
                                                                     const std::filesystem::path& input) {
  const auto name = path_file_name_view(input);
  if (!name) return fail(ErrorKind::InvalidInput, "selected file has no filename for a thumbnail");
  return folder / native_fit_file_name(*name, ".png");
}

Result<NativeThumbnailRequest> native_thumbnail_request_for_source_path_with_resource_and_version(
    const std::filesystem::path& source, const std::filesystem::path& root, NativeThumbnailMode mode,
    std::uint32_t size, std::optional<NativeThumbnailResource> resource,
    std::optional<NativeThumbnailSourceVersion> version) {
  // The output path is derived from this folder before the folder is moved into the request, so
  // the two always agree.
  std::filesystem::path output_dir = root / native_thumbnail_folder_name(mode, size);
  auto output_path = native_versioned_thumbnail_output_path(output_dir, source, resource, version);
  if (!output_path) return std::unexpected(output_path.error());
  return NativeThumbnailRequest{.version = version,
                                .resource = resource,
                                .source = source,
                                .output_dir = std::move(output_dir),
                                .output_path = std::move(*output_path),
                                .size = size,
                                .mode = mode};
}

Result<NativeThumbnailRequest> native_thumbnail_request_for_entry(const FileEntry& entry,
                                                                  const std::filesystem::path& root,
                                                                  NativeThumbnailMode mode, std::uint32_t size) {
  return native_thumbnail_request_for_source_path_with_resource_and_version(entry.path(), root, mode, size, std::nullopt,
                                                                            entry_version(entry));
}

std::optional<NativeThumbnailRequest> native_icon_thumbnail_request_for_entry(
    const FileEntry& entry, const std::filesystem::path& root, std::uint32_t size, NativeShortcutIconSources& shortcuts,
    NativeCustomFolderIconAnswers* folder_icons) {
  // Clamped before any path is built, so a request for 8 is cached as 16 and one for 1000 as 320.
  size = std::clamp<std::uint32_t>(size, 16, 320);
  if (entry.is_dir) {
    // Ordinary folders get no thumbnail; only packages and folders with an icon of their own do.
    if (!native_is_macos_package_entry(entry) && !folder_has_custom_icon(entry, folder_icons)) return std::nullopt;
    auto request = native_thumbnail_request_for_entry(entry, root, NativeThumbnailMode::Icon, size);
    return request ? std::optional(std::move(*request)) : std::nullopt;
  }
  if (extension_is(entry.path(), {"lnk"})) {
    if (auto icon = shortcuts.icon_for(entry.path(), entry.modified, size)) {
      // The request names the icon file and that file's version, not the shortcut's, so shortcuts
      // that resolve to the same icon share one cached PNG. Without a usable icon the shortcut is
      // handled like any other file below.
      auto request = native_thumbnail_request_for_source_path_with_resource_and_version(
          icon->choice.icon_file, root, NativeThumbnailMode::Icon, size, icon->choice.resource, icon->icon_version);
      if (request) return std::move(*request);
    }
  }
  // Images show their content even at icon size. One whose extension counts as text falls through
  // to the icon of its type.
  if (entry.kind == FileKind::Image && !native_text_preview_supported_for_entry(entry)) {
    auto request = native_thumbnail_request_for_entry(entry, root, NativeThumbnailMode::Preview, size);
    return request ? std::optional(std::move(*request)) : std::nullopt;
  }
  auto request = native_thumbnail_request_for_entry(entry, root, NativeThumbnailMode::Icon, size);
  return request ? std::optional(std::move(*request)) : std::nullopt;
}

// Files that can be shown as text get no picture, for example a document ending in ".md". The size
// is used as given, without the clamping done for icons.
std::optional<NativeThumbnailRequest> native_preview_thumbnail_request_for_entry_at_size(
    const FileEntry& entry, const std::filesystem::path& root, std::uint32_t size) {
  if (entry.is_dir || native_text_preview_supported_for_entry(entry)) return std::nullopt;
  if (entry.kind != FileKind::Image && entry.kind != FileKind::Document && entry.kind != FileKind::SourceCode) {
    return std::nullopt;
  }
  auto request = native_thumbnail_request_for_entry(entry, root, NativeThumbnailMode::Preview, size);
  return request ? std::optional(std::move(*request)) : std::nullopt;
}

// Ignores the entry's kind, so an HTML file classed as source code gets a picture here although
// the general preview request turns it down.
std::optional<NativeThumbnailRequest> native_html_preview_request_for_entry_at_size(const FileEntry& entry,
                                                                                    const std::filesystem::path& root,
                                                                                    std::uint32_t size) {
  if (entry.is_dir || !native_path_is_html(entry.path())) return std::nullopt;
  auto request = native_thumbnail_request_for_entry(entry, root, NativeThumbnailMode::Preview, size);
  return request ? std::optional(std::move(*request)) : std::nullopt;
}

// The page index enters both the readable name and the hash, so each page has its own cached file.
// The document is not opened here; the index is passed on as given.
std::optional<NativeThumbnailRequest> native_pdf_page_preview_request_for_entry(const FileEntry& entry,
                                                                                const std::filesystem::path& root,
                                                                                std::uint32_t size,
                                                                                std::size_t page_index) {
  if (entry.is_dir || !extension_is(entry.path(), {"pdf"})) return std::nullopt;
  auto request = native_thumbnail_request_for_source_path_with_resource_and_version(
      entry.path(), root, NativeThumbnailMode::Preview, size, NativeThumbnailPdfPage{page_index}, entry_version(entry));
  return request ? std::optional(std::move(*request)) : std::nullopt;
}

bool native_path_is_html(const std::filesystem::path& path) { return extension_is(path, {"htm", "html"}); }

// Source code qualifies whatever its extension; other files are judged by extension alone, without
// a look at their content.
bool native_text_preview_supported_for_entry(const FileEntry& entry) {
  if (entry.is_dir) return false;
  if (entry.kind == FileKind::SourceCode) return true;
  return extension_is(entry.path(), {"md", "markdown", "txt", "log", "csv", "ini"});
}

bool native_is_macos_package_entry(const FileEntry& entry) {
  if (!native_has_package_extension(entry.path())) return false;
  if (entry.is_dir) return true;
  std::error_code error;
  // is_directory follows links, so a link to a package folder counts too. A failed check gives
  // false.
  return std::filesystem::is_directory(entry.path(), error);
}

bool native_directory_has_custom_icon(const std::filesystem::path& folder) {
  // System calls end a path at its first zero byte and would examine a different folder.
  if (platform::has_zero_byte(folder)) return false;
  std::error_code error;
  // The Finder keeps a folder's custom icon in a file whose name ends in a carriage return.
  // Finding it settles the answer; otherwise, or on an error, the attribute decides.
  if (std::filesystem::exists(folder / "Icon\r", error)) return true;
  const auto finder_info = platform::read_attribute(folder, "com.apple.FinderInfo");
  // Two separate cases: the attribute could not be read, or the folder has none.
  if (!finder_info || !*finder_info) return false;
  const std::string& bytes = **finder_info;
  // The Finder flags are big-endian in bytes 8 and 9; kHasCustomIcon is bit
  // 10 of them, bit 2 of byte 8.
  return bytes.size() >= 10 && (static_cast<unsigned char>(bytes[8]) & 0x04) != 0;
}

// A cheap filter ahead of the real request: a known modification time answers at once without
// touching the disk. True is no promise of a thumbnail, since an ordinary folder with a time
// passes here and is still refused by the icon request.
bool native_should_request_visible_entry_thumbnail(const FileEntry& entry, NativeCustomFolderIconAnswers* folder_icons) {
  if (entry.modified) return true;
  if (native_is_macos_package_entry(entry)) return true;
  if (entry.is_dir) return folder_has_custom_icon(entry, folder_icons);
  return false;
}

}  // namespace quillmere::native
