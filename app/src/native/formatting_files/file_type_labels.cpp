#include "native/formatting_files/file_type_labels.h"

#include <array>
#include <string_view>
#include <system_error>

#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

constexpr std::array<std::string_view, 15> package_extensions{
    "app",  "appex",   "bundle", "framework", "plugin",    "kext",        "pkg",        "mpkg",
    "pages", "numbers", "key",    "rtfd",      "xcodeproj", "xcworkspace", "playground",
};

bool is_symbolic_link(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  return !error && std::filesystem::is_symlink(status);
}

}  // namespace

std::string native_file_type_label(FileKind kind) {
  switch (kind) {
    case FileKind::Folder: return native_text("common.folder");
    case FileKind::Image: return native_text("file_type.image");
    case FileKind::Document: return native_text("file_type.document");
    case FileKind::SourceCode: return native_text("file_type.source_code");
    case FileKind::Archive: return native_text("file_type.archive");
    case FileKind::Other: break;
  }
  return native_text("common.file");
}

bool native_path_has_package_extension(const std::filesystem::path& path) {
  const auto extension = path_extension(path);
  if (!extension || extension->size() >= 16 || !is_valid_utf8(*extension)) return false;
  for (std::string_view package : package_extensions) {
    if (equals_ignoring_ascii_case(*extension, package)) return true;
  }
  return false;
}

std::string native_file_type_label_for_path(const std::filesystem::path& path, FileKind kind, bool is_folder) {
  if (is_symbolic_link(path)) return native_text("common.symbolic_link");
  if (is_folder && native_path_has_package_extension(path)) return native_text("common.package");
  if (!is_folder) {
    const auto extension = path_extension(path);
    if (extension && equals_ignoring_ascii_case(*extension, "lnk")) return native_text("common.shortcut");
  }
  return native_file_type_label(kind);
}

}  // namespace quillmere::native
