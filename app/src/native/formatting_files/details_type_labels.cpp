/*
 * Chooses the type text of an item by trying rules in turn: link, folder, shortcut, unusable
 * extension, a table of known extensions, and last a label made from the extension itself. The
 * first rule that applies returns, so moving one changes the result for items that fit several.
 * The table holds localization keys rather than finished text, and the lookup turns a key into
 * words.
 */
#include "native/formatting_files/details_type_labels.h"

#include <array>
#include <string_view>
#include <system_error>

#include "native/formatting_files/file_type_labels.h"
#include "native/formatting_files/package_paths.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

struct ExtensionLabel {
  std::string_view extension;
  std::string_view key;
  std::string_view format;  // the {format} text, when the key takes one
};

// The extensions must be in lower case, since the lookup compares them exactly with a lowered one.
// The array size has to change with the rows: too small does not compile, and too large leaves
// empty rows at the end.
constexpr std::array<ExtensionLabel, 23> extension_labels{{
    {"txt", "file_type.text_document", ""},
    {"log", "file_type.text_document", ""},
    {"md", "file_type.markdown", ""},
    {"markdown", "file_type.markdown", ""},
    {"csv", "file_type.csv", ""},
    {"pdf", "file_type.pdf", ""},
    {"png", "file_type.image_format", "PNG"},
    {"jpg", "file_type.image_format", "JPEG"},
    {"jpeg", "file_type.image_format", "JPEG"},
    {"gif", "file_type.image_format", "GIF"},
    {"tif", "file_type.image_format", "TIFF"},
    {"tiff", "file_type.image_format", "TIFF"},
    {"bmp", "file_type.image_format", "BMP"},
    {"svg", "file_type.image_format", "SVG"},
    {"qoi", "file_type.image_format", "QOI"},
    {"heic", "file_type.image_format", "HEIC"},
    {"heif", "file_type.image_format", "HEIF"},
    {"webp", "file_type.image_format", "WebP"},
    {"zip", "file_type.archive_format", "ZIP"},
    {"tar", "file_type.archive_format", "TAR"},
    {"rar", "file_type.archive_format", "RAR"},
    {"7z", "file_type.archive_format", "7z"},
    {"gz", "file_type.compressed_archive", ""},
}};

bool is_symbolic_link(const std::filesystem::path& path) {
  std::error_code error;
  // A plain status call would follow the link and report its target, so no link would ever be
  // seen. A failed query counts as "not a link", and the label then comes from the entry's own
  // data.
  const auto status = std::filesystem::symlink_status(path, error);
  return !error && std::filesystem::is_symlink(status);
}

std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    // Only ASCII letters change, so the bytes of longer UTF-8 characters stay whole.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

std::string native_details_pane_type_label(const FileEntry& entry) {
  const std::filesystem::path path = entry.path();
  if (is_symbolic_link(path)) return native_text("common.symbolic_link");
  if (entry.is_dir) {
    return native_text(native_has_package_extension(path) ? "common.package" : "common.file_folder");
  }
  const auto extension = path_extension_view(path);
  if (extension && equals_ignoring_ascii_case(*extension, "lnk")) return native_text("common.shortcut");
  // An extension that is not valid UTF-8 could not be put into a label, so the kind decides
  // instead.
  if (!extension || !is_valid_utf8(*extension)) return native_file_type_label(entry.kind);
  const std::string lower = ascii_lower(*extension);
  if (lower == "tgz") return native_text("file_type.compressed_archive");
  for (const auto& label : extension_labels) {
    if (label.extension != lower) continue;
    if (label.format.empty()) return native_text(label.key);
    return native_format_text(label.key, {{"format", label.format}});
  }
  // An extension "foo" outside the table ends as "FOO File", and "rs" with the kind SourceCode as
  // "RS Source File".
  const std::string format = ascii_upper(*extension);
  const char* key = entry.kind == FileKind::SourceCode ? "file_type.source_file_format" : "file_type.generic_format";
  return native_format_text(key, {{"format", format}});
}

}  // namespace quillmere::native
