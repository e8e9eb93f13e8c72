/*
 * Turns the icon reference stored in Shell Link bytes into an existing local file plus at most one
 * image selector. The entry point steps over the header, ID list, link info and earlier strings in
 * file order, since each part starts where the one before it ended. The icon string found there
 * and the texts in icon environment blocks go through the same text resolver, which tries the
 * whole text as a path before splitting off an index. A text that names nothing usable gives an
 * empty optional, while malformed bytes give an error. File and environment lookups go through the
 * system object passed in.
 */
#include "native/shortcuts_drag/lnk_icon_location.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "native/shortcuts_drag/lnk_extra_data.h"
#include "native/shortcuts_drag/lnk_id_list.h"
#include "native/shortcuts_drag/lnk_link_info.h"
#include "native/shortcuts_drag/lnk_strings.h"
#include "native/shortcuts_drag/shell_link_reader.h"
#include "paths/path_parts.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// The size follows from the fields read below: 8 bytes of block header, 260 of ANSI text (offsets
// 8 to 268) and 520 of UTF-16 text (268 to 788).
constexpr std::uint64_t icon_environment_block_size = 788;

// Strips every quote at either end, paired or not. The result is a view into the caller's text and
// lives no longer than it.
std::string_view trim_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

// Trims white space and double quotes from both ends together.
std::string_view trim_space_and_quotes(std::string_view text) {
  // One pass can uncover more to trim: in `" /a.ico "` the quotes go first, then the spaces inside
  // them. The loop ends when a pass removes nothing.
  while (true) {
    const std::string_view trimmed = trim_quotes(trim_unicode_whitespace(text));
    if (trimmed.size() == text.size()) return text;
    text = trimmed;
  }
}

// A signed 32-bit decimal: an optional sign, then digits only.
std::optional<std::int32_t> parse_index(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The empty test is needed because all_of is true for no characters, so a lone "-" would
  // otherwise parse as 0.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (char c : text) {
    value = value * 10 + (c - '0');
    // The limit is one above the largest int32 so that "-2147483648" still gets through. Testing
    // after each digit also keeps the 64-bit value from overflowing on long digit runs.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  // Only an unsigned or "+" 2147483648 is stopped here; the negated one fits.
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Counts UTF-8 characters by leaving out continuation bytes (10xxxxxx).
std::size_t count_characters(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::optional<NativeLnkIconSource> candidate_source(std::string_view text, std::optional<std::int32_t> index,
                                                    const NativeLnkSystem& system) {
  if (text.empty()) return std::nullopt;
  // More than one character means at least two bytes, so text[1] is in range. The "//" form has to
  // be refused by name, because as a POSIX path it would count as absolute.
  if (count_characters(text) > 1 &&
      ((is_ascii_letter(text[0]) && text[1] == ':') || text.starts_with("\\\\") || text.starts_with("//"))) {
    return std::nullopt;
  }
  const fs::path path{std::string(text)};
  if (!path.is_absolute() || !system.is_regular_file(path)) return std::nullopt;
  const std::string extension = ascii_lower(path_extension(path).value_or(""));
  NativeLnkIconSource source{path, {}, {}, {}};
  if (extension == "ico") {
    // A negative index rejects an .ico file outright, whereas for .exe and .dll it selects a
    // resource id.
    if (index && *index < 0) return std::nullopt;
    if (index) source.ico_index = static_cast<std::size_t>(*index);
  } else if (extension == "exe" || extension == "dll") {
    if (!index) {
      source.pe_group_index = 0;
    } else if (*index >= 0) {
      // The smallest int32 has no positive counterpart, so negating it would overflow; it leaves
      // all selectors empty. An index of -101 gives resource id 101.
      source.pe_group_index = static_cast<std::size_t>(*index);
    } else if (*index != std::numeric_limits<std::int32_t>::min()) {
      source.pe_group_resource_id = static_cast<std::uint32_t>(-*index);
    }
  }
  return source;
}

// %NAME% references expanded from left to right; none when any reference
// cannot be expanded or there is none.
std::optional<std::string> expand_environment(std::string_view text, const NativeLnkSystem& system) {
  // With nothing to expand, the result would only repeat the text the caller has already tried.
  if (text.find('%') == std::string_view::npos) return std::nullopt;
  std::string out;
  while (!text.empty()) {
    const std::size_t open = text.find('%');
    if (open == std::string_view::npos) {
      out.append(text);
      break;
    }
    out.append(text.substr(0, open));
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view written = trim_unicode_whitespace(text.substr(open + 1, close - open - 1));
    const std::string name = [&] {
      std::string upper(written);
      for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      return upper;
    }();
    std::optional<std::string> value;
    if (name == "TMP" || name == "TEMP") {
      value = system.temporary_folder().native();
    } else if (name == "HOME" || name == "USERPROFILE") {
      value = system.environment_variable("HOME");
    } else if (name == "WINDIR" || name == "SYSTEMROOT") {
      // The upper-case name is asked first, then the spelling in the text, as variable names are
      // case-sensitive on Linux: "%SystemRoot%" asks for SYSTEMROOT, then SystemRoot.
      value = system.environment_variable(name);
      if (!value) value = system.environment_variable(std::string(written));
    } else {
      return std::nullopt;
    }
    if (!value) return std::nullopt;
    const std::string decoded = lossy_utf8(*value);
    if (decoded.empty() || decoded.front() != '/') return std::nullopt;
    out.append(decoded);
    // Scanning resumes after the closing '%', so a '%' inside an expanded value is copied as it is
    // and never expanded again.
    text.remove_prefix(close + 1);
  }
  return out;
}

}  // namespace

std::optional<NativeLnkIconSource> native_lnk_icon_location_existing_local_source(std::string_view text,
                                                                                  const NativeLnkSystem& system) {
  text = trim_quotes(trim_unicode_whitespace(text));
  if (text.empty()) return std::nullopt;
  // Trying the whole text first lets a file with a comma in its name, such as "/a,1.ico", be found
  // before the comma is read as an index separator.
  if (auto whole = candidate_source(text, std::nullopt, system)) return whole;
  const std::size_t comma = text.rfind(',');
  if (comma == std::string_view::npos) return std::nullopt;
  auto index = parse_index(trim_unicode_whitespace(text.substr(comma + 1)));
  if (!index) return std::nullopt;
  // For `"/p/a.exe",-101` the first trim removed only the opening quote; the closing one, now at
  // the end of the path part, goes here.
  return candidate_source(trim_space_and_quotes(text.substr(0, comma)), index, system);
}

std::optional<NativeLnkIconSource> native_lnk_icon_environment_existing_local_source_with_environment_provider(
    std::string_view text, const NativeLnkSystem& system) {
  if (auto plain = native_lnk_icon_location_existing_local_source(text, system)) return plain;
  text = trim_space_and_quotes(text);
  if (text.empty()) return std::nullopt;
  auto expanded = expand_environment(text, system);
  if (!expanded) return std::nullopt;
  // Done after expansion, so with WINDIR set to /win, `%WINDIR%\x.dll,-4` becomes "/win/x.dll,-4"
  // and resolves to resource id 4.
  std::replace(expanded->begin(), expanded->end(), '\\', '/');
  return native_lnk_icon_location_existing_local_source(*expanded, system);
}

Result<std::optional<NativeLnkIconSource>>
native_lnk_extra_data_icon_environment_existing_local_source_with_environment_provider(const NativeLeBytes& bytes,
                                                                                       std::uint64_t position,
                                                                                       const NativeLnkSystem& system) {
  std::optional<NativeLnkIconSource> found;
  auto walked = native_walk_lnk_extra_data(
      bytes, position, [&](std::uint64_t start, std::uint64_t end, std::uint32_t signature) -> Result<bool> {
        if (signature != lnk_icon_environment_block_signature) {
          if (Status valid = native_validate_lnk_extra_data_block(bytes, start, end, signature, system); !valid) {
            return std::unexpected(valid.error());
          }
          return false;
        }
        // The exact size must be settled before the fixed offsets below are used.
        if (end - start != icon_environment_block_size) {
          return native_fail_invalid("unsupported Shell Link IconEnvironmentDataBlock size");
        }
        auto unicode = native_read_lnk_utf16_null_string(bytes, start + 268, end);
        if (!unicode) return std::unexpected(unicode.error());
        found = native_lnk_icon_environment_existing_local_source_with_environment_provider(*unicode, system);
        if (found) return true;
        // The ANSI copy is read only when the UTF-16 text names no source, so a fault in it goes
        // unreported otherwise.
        auto ansi = native_read_lnk_ansi_null_string(bytes, start + 8, start + 268);
        if (!ansi) return std::unexpected(ansi.error());
        found = native_lnk_icon_environment_existing_local_source_with_environment_provider(*ansi, system);
        return found.has_value();
      });
  if (!walked) return std::unexpected(walked.error());
  return found;
}

Result<std::optional<NativeLnkIconSource>> native_windows_lnk_icon_location_source_from_bytes(
    const NativeLeBytes& bytes, const NativeLnkSystem& system) {
  auto flags = native_lnk_link_flags(bytes);
  if (!flags) return std::unexpected(flags.error());
  std::uint64_t position = 76;
  if (*flags & lnk_has_link_target_id_list) {
    auto after = native_skip_lnk_id_list(bytes, system);
    if (!after) return std::unexpected(after.error());
    position = *after;
  }
  if (*flags & lnk_has_link_info) {
    auto after = native_skip_lnk_link_info(bytes, position);
    if (!after) return std::unexpected(after.error());
    position = *after;
  }
  // These strings come before the icon location in the file; omitting one would leave the position
  // at the wrong string.
  constexpr std::array<std::uint32_t, 5> before_icon = {lnk_has_name, lnk_has_relative_path, lnk_has_working_dir,
                                                        lnk_has_arguments, 0};
  auto after_strings = native_skip_lnk_string_data(bytes, position, *flags, before_icon);
  if (!after_strings) return std::unexpected(after_strings.error());
  position = *after_strings;
  // The icon location is the last of the strings, so without it the extra data begins right here.
  if ((*flags & lnk_has_icon_location) == 0) {
    return native_lnk_extra_data_icon_environment_existing_local_source_with_environment_provider(bytes, position,
                                                                                                  system);
  }
  auto icon_location = native_read_lnk_string_data_string(bytes, position, *flags);
  if (!icon_location) return std::unexpected(icon_location.error());
  auto local = native_lnk_icon_location_existing_local_source(icon_location->text, system);
  auto environment = native_lnk_extra_data_icon_environment_existing_local_source_with_environment_provider(
      bytes, icon_location->next, system);
  // The blocks are walked even when the icon string already gave a source, and an error there
  // fails the whole call. Otherwise the icon string wins over the environment block.
  if (!environment) return environment;
  if (local) return local;
  return environment;
}

Result<std::optional<NativeLnkIconSource>> native_windows_lnk_icon_location_source_from_bytes(
    const NativeLeBytes& bytes) {
  return native_windows_lnk_icon_location_source_from_bytes(bytes, native_lnk_system());
}

}  // namespace quillmere::native
