#include "model/file_kind.h"

#include <array>
#include <string_view>

#include "paths/path_text.h"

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

}  // namespace

FileKind FileKind::from_path(const std::filesystem::path& path, bool is_folder) {
  if (is_folder) return Folder;
  const auto extension = normalized_extension(path);
  if (!extension) return Other;
  for (const auto& entry : extension_kinds) {
    if (entry.extension == *extension) return entry.kind;
  }
  return Other;
}

}  // namespace quillmere
