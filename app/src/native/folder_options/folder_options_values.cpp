/*
 * Turns the folder options into their stored texts and back. Each reader trims its input and
 * returns nothing for a text it does not know, which leaves the fallback to the caller. The
 * writers use one fixed spelling per value, and the readers accept it, so a written value reads
 * back the same. The privacy and search forms are semicolon lists of named switches that share the
 * prefix and flag helpers.
 */
#include "native/folder_options/folder_options_values.h"

#include <vector>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

// The parts are views into `text`, which must outlive them. Empty parts are kept: "a; b;" gives
// "a", "b" and "", and an empty text gives one empty part.
std::vector<std::string_view> split_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(';', start);
    std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    parts.push_back(trim_unicode_whitespace(part));
    if (end == std::string_view::npos) return parts;
    // After a final semicolon `start` equals the length; the next search then finds nothing and
    // substr yields an empty part.
    start = end + 1;
  }
}

// A part that starts with the prefix ("compressed="): whether the rest,
// trimmed, is "true" in any letter case; nothing for any other part.
std::optional<bool> switch_after_prefix(std::string_view part, std::string_view prefix) {
  if (!part.starts_with(prefix)) return std::nullopt;
  // Any other value reads as false, not as missing: "compressed= TRUE" is true, "compressed=yes"
  // is false.
  return ascii_lower(trim_unicode_whitespace(part.substr(prefix.size()))) == "true";
}

const char* flag_text(bool value) { return value ? "true" : "false"; }

}  // namespace

// Case counts here: " true " is read, "True" gives nothing.
std::optional<bool> native_storage_flag(std::string_view text) {
  std::string_view value = trim_unicode_whitespace(text);
  if (value == "true") return true;
  if (value == "false") return false;
  return std::nullopt;
}

std::optional<bool> native_storage_flag_ignoring_case(std::string_view text) {
  // The lowered text lives until this statement ends, and the returned flag holds no view of it.
  return native_storage_flag(ascii_lower(trim_unicode_whitespace(text)));
}

// Only the listed spellings count, in exactly that case: "Home" is read, "HOME" is not.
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
    case NativeFolderOptionsStartLocation::Home: return "home";
    case NativeFolderOptionsStartLocation::ThisPc: return "this-pc";
    case NativeFolderOptionsStartLocation::LastFolder: return "last-folder";
  }
  // Reached only by a value outside the enum, such as one cast from a number.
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
  // Everything but OwnWindow is written as "same-window".
  return value == NativeFolderOptionsBrowseFoldersMode::OwnWindow ? "own-window" : "same-window";
}

// A switch the text does not name stays on: "frequent-folders=false" gives recent files on and
// frequent folders off. Unknown parts are passed over, and of a repeated switch the last one
// counts.
std::optional<NativeFolderOptionsPrivacyOptions> NativeFolderOptionsPrivacyOptions::from_storage_value(
    std::string_view text) {
  const std::string_view value = trim_unicode_whitespace(text);
  // The older form: one switch, which governed the recent files only.
  if (value == "true") return NativeFolderOptionsPrivacyOptions{true, true};
  if (value == "false") return NativeFolderOptionsPrivacyOptions{false, true};
  NativeFolderOptionsPrivacyOptions options{true, true};
  // Tells a text that names a switch from one that names none; without it an unknown text would
  // read as both switches on.
  bool named = false;
  for (std::string_view part : split_parts(value)) {
    // The condition asks whether the part is this switch, not whether it is on, so
    // "recent-files=false" enters the branch as well.
    if (std::optional<bool> recent = switch_after_prefix(part, "recent-files=")) {
      options.recent_files = *recent;
      named = true;
    } else if (std::optional<bool> frequent = switch_after_prefix(part, "frequent-folders=")) {
      options.frequent_folders = *frequent;
      named = true;
    }
  }
  if (!named) return std::nullopt;
  return options;
}

std::string NativeFolderOptionsPrivacyOptions::storage_value() const {
  return std::string("recent-files=") + flag_text(recent_files) + ";frequent-folders=" + flag_text(frequent_folders);
}

// The mode is required and must come first: "compressed=true" alone gives nothing. The switches
// may be missing and are then off.
std::optional<NativeFolderOptionsSearchOptions> NativeFolderOptionsSearchOptions::from_storage_value(
    std::string_view text) {
  const std::string_view value = trim_unicode_whitespace(text);
  const std::size_t first_end = value.find(';');
  // Without a semicolon `first_end` is npos and substr takes the whole text, so a bare "indexed"
  // is valid.
  const std::string_view mode = trim_unicode_whitespace(value.substr(0, first_end));
  NativeFolderOptionsSearchOptions options;
  if (mode == "indexed") {
    options.mode = NativeFolderOptionsSearchMode::Indexed;
  } else if (mode == "always-contents") {
    options.mode = NativeFolderOptionsSearchMode::AlwaysContents;
  } else {
    return std::nullopt;
  }
  if (first_end == std::string_view::npos) return options;
  // The switches are read as written: a part that starts with a blank names
  // neither.
  std::string_view rest = value.substr(first_end + 1);
  while (true) {
    const std::size_t end = rest.find(';');
    const std::string_view part = rest.substr(0, end);
    // "indexed; compressed=true" leaves the switch off because of the blank before the name, while
    // a blank after the equals sign is trimmed.
    if (std::optional<bool> system = switch_after_prefix(part, "system-directories=")) {
      options.system_directories = *system;
    } else if (std::optional<bool> compressed = switch_after_prefix(part, "compressed=")) {
      options.compressed_files = *compressed;
    }
    if (end == std::string_view::npos) return options;
    rest = rest.substr(end + 1);
  }
}

// Writes the mode first and no blanks after the semicolons, as the reader needs it.
std::string NativeFolderOptionsSearchOptions::storage_value() const {
  return std::string(mode == NativeFolderOptionsSearchMode::AlwaysContents ? "always-contents" : "indexed") +
         ";system-directories=" + flag_text(system_directories) + ";compressed=" + flag_text(compressed_files);
}

}  // namespace quillmere::native
