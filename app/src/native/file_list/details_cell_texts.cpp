#include "native/file_list/details_cell_texts.h"

#include "native/file_list/cell_labels.h"
#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/file_type_labels.h"
#include "native/formatting_files/size_and_time_text.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

void append_code_point(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The next code point of valid UTF-8 at `i` and its length; 0 when the
// bytes there are not one (overlong forms and surrogates included).
std::size_t decode_at(std::string_view text, std::size_t i, char32_t& c) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  std::size_t length = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string native_visible_name_text(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    char32_t c = 0;
    const std::size_t length = decode_at(name, i, c);
    if (length == 0) {
      append_code_point(out, 0xFFFD);
      ++i;
      continue;
    }
    if (c < 0x20) {
      append_code_point(out, 0x2400 + c);
    } else if (c == 0x7F) {
      append_code_point(out, 0x2421);
    } else if (c >= 0x80 && c <= 0x9F) {
      append_code_point(out, 0xFFFD);
    } else {
      out.append(name.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string native_details_name_cell_text(const FileEntry& entry, const NativeViewOptions& options) {
  return native_visible_name_text(native_display_name_for_entry(entry, options));
}

std::string native_details_location_cell_text(const fs::path& entry_path, const fs::path& current_folder) {
  const std::optional<fs::path> parent = path_parent(entry_path);
  if (!parent) return {};
  if (!current_folder.empty() && path_starts_with(*parent, current_folder)) {
    const std::size_t skip = path_components(current_folder).size();
    fs::path below;
    std::size_t index = 0;
    for (const PathComponent& component : path_components(*parent)) {
      if (index++ < skip) continue;
      below /= std::string(component.bytes);
    }
    return native_visible_name_text(native_path_display_text(below));
  }
  return native_visible_name_text(native_path_display_text(*parent));
}

std::string native_details_fit_text(NativeDetailsColumnKey key, const FileEntry& entry,
                                    const NativeViewOptions& options, const fs::path& current_folder) {
  switch (key) {
    case NativeDetailsColumnKey::Name:
      return native_details_name_cell_text(entry, options);
    case NativeDetailsColumnKey::DateModified:
      return native_modified_date_cell_label(entry.modified);
    case NativeDetailsColumnKey::Type:
      return native_file_type_label_for_entry(entry);
    case NativeDetailsColumnKey::Size:
      return entry.size ? format_optional_size(entry.size) : std::string();
    case NativeDetailsColumnKey::Location:
      return native_details_location_cell_text(entry.path(), current_folder);
  }
  return {};
}

}  // namespace quillmere::native
