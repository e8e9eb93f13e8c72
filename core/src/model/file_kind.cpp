#include "model/file_kind.h"

#include <array>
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
  const std::string_view key(lowered, extension->size());
  for (const auto& entry : extension_kinds) {
    if (entry.extension == key) return entry.kind;
  }
  return Other;
}

}  // namespace quillmere
