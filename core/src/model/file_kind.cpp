#include "model/file_kind.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstddef>
#include <string_view>

#include "paths/path_parts.h"

namespace quillmere {
namespace {

struct ExtensionKind {
  std::string_view extension;
  FileKind::Value kind;
};

constexpr std::array<ExtensionKind, 52> extension_kinds{{
    {"png", FileKind::Image},       {"jpg", FileKind::Image},        {"gif", FileKind::Image},
    {"tif", FileKind::Image},       {"bmp", FileKind::Image},        {"svg", FileKind::Image},
    {"qoi", FileKind::Image},       {"jpeg", FileKind::Image},       {"tiff", FileKind::Image},
    {"heic", FileKind::Image},      {"heif", FileKind::Image},       {"webp", FileKind::Image},
    {"md", FileKind::Document},     {"pdf", FileKind::Document},     {"txt", FileKind::Document},
    {"rtf", FileKind::Document},    {"doc", FileKind::Document},     {"xls", FileKind::Document},
    {"ppt", FileKind::Document},    {"key", FileKind::Document},     {"docx", FileKind::Document},
    {"xlsx", FileKind::Document},   {"pptx", FileKind::Document},    {"pages", FileKind::Document},
    {"numbers", FileKind::Document}, {"markdown", FileKind::Document}, {"rs", FileKind::SourceCode},
    {"js", FileKind::SourceCode},   {"ts", FileKind::SourceCode},    {"py", FileKind::SourceCode},
    {"sh", FileKind::SourceCode},   {"jsx", FileKind::SourceCode},   {"tsx", FileKind::SourceCode},
    {"xml", FileKind::SourceCode},  {"htm", FileKind::SourceCode},   {"css", FileKind::SourceCode},
    {"zsh", FileKind::SourceCode},  {"yml", FileKind::SourceCode},   {"json", FileKind::SourceCode},
    {"html", FileKind::SourceCode}, {"toml", FileKind::SourceCode},  {"yaml", FileKind::SourceCode},
    {"7z", FileKind::Archive},      {"gz", FileKind::Archive},       {"uu", FileKind::Archive},
    {"zip", FileKind::Archive},     {"tar", FileKind::Archive},      {"tgz", FileKind::Archive},
    {"rar", FileKind::Archive},     {"xar", FileKind::Archive},      {"cpio", FileKind::Archive},
    {"nupkg", FileKind::Archive},
}};

constexpr std::size_t longest_extension = [] {
  std::size_t longest = 0;
  for (const auto& entry : extension_kinds) longest = entry.extension.size() > longest ? entry.extension.size() : longest;
  return longest;
}();
static_assert(longest_extension <= 8, "an extension is looked up as one 64-bit number");

// An extension of up to eight bytes as one number, with its size beside it
// (so that a NUL byte is not taken for the end), for a binary search over
// the known ones: the kind is asked of every entry of a listing.
struct PackedExtension {
  std::uint64_t bytes;
  std::size_t size;
  FileKind::Value kind;
  constexpr bool operator<(const PackedExtension& other) const {
    return bytes != other.bytes ? bytes < other.bytes : size < other.size;
  }
};

constexpr std::uint64_t packed_bytes(std::string_view text) {
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) bytes |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  return bytes;
}

constexpr auto packed_extension_kinds = [] {
  std::array<PackedExtension, extension_kinds.size()> packed{};
  for (std::size_t i = 0; i < extension_kinds.size(); ++i) {
    packed[i] = {packed_bytes(extension_kinds[i].extension), extension_kinds[i].extension.size(), extension_kinds[i].kind};
  }
  std::sort(packed.begin(), packed.end());
  return packed;
}();

}  // namespace

FileKind FileKind::from_path(const std::filesystem::path& path, bool is_folder) {
  if (is_folder) return Folder;
  return from_extension(path_extension_view(path), false);
}

FileKind FileKind::from_extension(std::optional<std::string_view> extension, bool is_folder) {
  if (is_folder) return Folder;
  // The normalised extension, lowered in place: the text after the last dot
  // holds no dot, and an extension longer than the longest known one, or one
  // that is not ASCII, is none of the known ones.
  if (!extension || extension->empty() || extension->size() > longest_extension) return Other;
  char lowered[longest_extension];
  for (std::size_t i = 0; i < extension->size(); ++i) {
    const char c = (*extension)[i];
    lowered[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  }
  const PackedExtension key{packed_bytes(std::string_view(lowered, extension->size())), extension->size(), Other};
  const auto found = std::lower_bound(packed_extension_kinds.begin(), packed_extension_kinds.end(), key);
  if (found != packed_extension_kinds.end() && found->bytes == key.bytes && found->size == key.size) return found->kind;
  return Other;
}

}  // namespace quillmere
