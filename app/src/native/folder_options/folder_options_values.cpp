#include "native/folder_options/folder_options_values.h"

#include <vector>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

std::vector<std::string_view> split_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(';', start);
    std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    parts.push_back(trim_unicode_whitespace(part));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// "name=true" or "name=false" for the expected name.
std::optional<bool> named_flag(std::string_view part, std::string_view name) {
  std::size_t equals = part.find('=');
  if (equals == std::string_view::npos || trim_unicode_whitespace(part.substr(0, equals)) != name) return std::nullopt;
  return native_storage_flag(part.substr(equals + 1));
}

const char* flag_text(bool value) { return value ? "true" : "false"; }

}  // namespace

std::optional<bool> native_storage_flag(std::string_view text) {
  std::string_view value = trim_unicode_whitespace(text);
  if (value == "true") return true;
  if (value == "false") return false;
  return std::nullopt;
}

std::optional<bool> native_storage_flag_ignoring_case(std::string_view text) {
  return native_storage_flag(ascii_lower(trim_unicode_whitespace(text)));
}

std::optional<NativeFolderOptionsStartLocation> native_folder_options_start_location_from_storage_value(
    std::string_view text) {
  std::string_view value = trim_unicode_whitespace(text);
  if (value == "home" || value == "Home") return NativeFolderOptionsStartLocation::Home;
  if (value == "thispc" || value == "this-pc" || value == "This PC") return NativeFolderOptionsStartLocation::ThisPc;
  if (value == "lastfolder" || value == "last-folder" || value == "Last folder") {
    return NativeFolderOptionsStartLocation::LastFolder;
  }
  return std::nullopt;
}

std::string_view native_folder_options_start_location_storage_value(NativeFolderOptionsStartLocation value) {
  switch (value) {
    case NativeFolderOptionsStartLocation::Home:
      return "home";
    case NativeFolderOptionsStartLocation::ThisPc:
      return "this-pc";
    case NativeFolderOptionsStartLocation::LastFolder:
      return "last-folder";
  }
  return "last-folder";
}

std::optional<NativeFolderOptionsBrowseFoldersMode> native_folder_options_browse_folders_from_storage_value(
    std::string_view text) {
  std::string_view value = trim_unicode_whitespace(text);
  if (value == "same" || value == "same-window" || value == "Open each folder in the same window") {
    return NativeFolderOptionsBrowseFoldersMode::SameWindow;
  }
  if (value == "own" || value == "new" || value == "own-window" || value == "new-window" ||
      value == "Open each folder in its own window") {
    return NativeFolderOptionsBrowseFoldersMode::OwnWindow;
  }
  return std::nullopt;
}

std::string_view native_folder_options_browse_folders_storage_value(NativeFolderOptionsBrowseFoldersMode value) {
  return value == NativeFolderOptionsBrowseFoldersMode::OwnWindow ? "own-window" : "same-window";
}

std::optional<NativeFolderOptionsPrivacyOptions> NativeFolderOptionsPrivacyOptions::from_storage_value(
    std::string_view text) {
  std::vector<std::string_view> parts = split_parts(text);
  if (parts.size() != 2) return std::nullopt;
  std::optional<bool> recent = named_flag(parts[0], "recent-files");
  std::optional<bool> frequent = named_flag(parts[1], "frequent-folders");
  if (!recent || !frequent) return std::nullopt;
  return NativeFolderOptionsPrivacyOptions{*recent, *frequent};
}

std::string NativeFolderOptionsPrivacyOptions::storage_value() const {
  return std::string("recent-files=") + flag_text(recent_files) + ";frequent-folders=" + flag_text(frequent_folders);
}

std::optional<NativeFolderOptionsSearchOptions> NativeFolderOptionsSearchOptions::from_storage_value(
    std::string_view text) {
  std::vector<std::string_view> parts = split_parts(text);
  if (parts.size() != 3) return std::nullopt;
  NativeFolderOptionsSearchOptions options;
  if (parts[0] == "indexed") {
    options.mode = NativeFolderOptionsSearchMode::Indexed;
  } else if (parts[0] == "always-contents") {
    options.mode = NativeFolderOptionsSearchMode::AlwaysContents;
  } else {
    return std::nullopt;
  }
  std::optional<bool> system = named_flag(parts[1], "system-directories");
  std::optional<bool> compressed = named_flag(parts[2], "compressed");
  if (!system || !compressed) return std::nullopt;
  options.system_directories = *system;
  options.compressed_files = *compressed;
  return options;
}

std::string NativeFolderOptionsSearchOptions::storage_value() const {
  return std::string(mode == NativeFolderOptionsSearchMode::AlwaysContents ? "always-contents" : "indexed") +
         ";system-directories=" + flag_text(system_directories) + ";compressed=" + flag_text(compressed_files);
}

}  // namespace quillmere::native
