/*
 * Gathers the facts about a folder or application that need no walk through its contents. The
 * target, chosen from the path's extension, decides whether the basic details also call the bundle
 * reader or the desktop entry reader after permissions, owner and birth time are read. The bundle
 * reader takes the property list as XML text, looks up each key by text search, and gives the
 * first bytes of the named executable to the Mach-O header parser. The facts are independent: a
 * failed read leaves its own field unset and the others are still tried.
 */
#include "native/preview_details/folder_info/app_bundle_details.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "native/localization/language.h"
#include "paths/path_parts.h"
#include "platform/desktop_entry.h"
#include "platform/file_birth_time.h"
#include "platform/file_head.h"
#include "platform/file_status.h"
#include "platform/property_list.h"
#include "platform/user_names.h"
#include "text/hangul.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace fs = std::filesystem;

namespace {

// Enough for the largest header the parser looks at: 8 bytes and 16 entries of 32 bytes are 520
// bytes.
constexpr std::size_t kExecutableHeadBytes = 4096;
constexpr std::size_t kMostFatEntries = 16;

// The caller must make sure that four bytes exist at the offset, as nothing is checked here.
// Reading through unsigned char keeps bytes from 0x80 up from being sign-extended into the higher
// bits.
std::uint32_t big_endian_at(std::string_view bytes, std::size_t offset) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

// Has the same precondition as the big-endian reader. The bytes 07 00 00 01 give 0x01000007.
std::uint32_t little_endian_at(std::string_view bytes, std::size_t offset) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
  return (std::uint32_t{b[3]} << 24) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[1]} << 8) | b[0];
}

// These are Mach-O CPU types, where 0x01000000 marks the 64-bit variant: 7 is i386 and 0x01000007
// is x86_64. Null for other types, which the caller leaves out of its list.
const char* architecture_name(std::uint32_t cpu_type) {
  switch (cpu_type) {
    case 7: return "i386";
    case 18: return "ppc";
    case 0x0100000C: return "arm64";
    case 0x01000007: return "x86_64";
    default: return nullptr;
  }
}

// The search goes on behind the inserted text, so a replacement is never itself replaced. The text
// searched for must not be empty, because an empty one matches at each position and the loop would
// not end.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

std::string upper_first_character(std::string_view part) {
  const std::string valid = is_valid_utf8(part) ? std::string(part) : lossy_utf8(part);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(valid);
  if (text.isEmpty()) return {};
  // The first character is measured in UTF-16 units, so one outside the basic plane is taken as
  // its whole surrogate pair and not cut in half.
  const int32_t first_length = U16_LENGTH(text.char32At(0));
  icu::UnicodeString first = text.tempSubString(0, first_length);
  // The root locale keeps the result independent of the user's language; under Turkish rules "i"
  // would become a dotted capital.
  first.toUpper(icu::Locale::getRoot());
  std::string out;
  first.toUTF8String(out);
  text.tempSubString(first_length).toUTF8String(out);
  return out;
}

FileTime file_time_of(const timespec& stamp) {
  return FileTime(std::chrono::duration_cast<FileTime::duration>(std::chrono::seconds(stamp.tv_sec) +
                                                                 std::chrono::nanoseconds(stamp.tv_nsec)));
}

// The name of the executable inside Contents/MacOS: a plain name, so that a
// bundle cannot make us read a file elsewhere.
bool is_plain_file_name(std::string_view name) {
  // The zero byte is refused because a path handed to the system ends there, so the file opened
  // would not be the one whose name was checked.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// English has no case value of its own and leaves the switch for "C", the locale without
// translations, which also serves a value outside the enumeration.
const char* desktop_locale_for(NativeLanguage language) {
  switch (language) {
    case NativeLanguage::Korean: return "ko";
    case NativeLanguage::Japanese: return "ja";
    case NativeLanguage::SimplifiedChinese: return "zh_CN";
    case NativeLanguage::English: break;
  }
  return "C";
}

}  // namespace

// Only the name is looked at, so the answer is a candidate: a directory called "x.desktop" is
// still sorted out later, when the basic details know whether the path is a folder.
NativeFolderDetailsTarget native_folder_details_target(const fs::path& path) {
  const auto extension = path_extension_view(path);
  if (!extension) return NativeFolderDetailsTarget::Folder;
  if (equals_ignoring_ascii_case(*extension, "app")) return NativeFolderDetailsTarget::AppBundle;
  if (equals_ignoring_ascii_case(*extension, "desktop")) return NativeFolderDetailsTarget::DesktopEntry;
  return NativeFolderDetailsTarget::Folder;
}

std::string native_permission_mode_label(std::uint32_t mode) {
  static constexpr std::array<std::pair<std::uint32_t, char>, 9> bits{{
      {0400, 'r'},
      {0200, 'w'},
      {0100, 'x'},
      {0040, 'r'},
      {0020, 'w'},
      {0010, 'x'},
      {0004, 'r'},
      {0002, 'w'},
      {0001, 'x'},
  }};
  std::string label;
  // The table's order is the order of the letters, so 0750 gives rwxr-x---. The set-id and sticky
  // bits have no letter here and show only in the octal text.
  for (const auto& [bit, letter] : bits) label.push_back((mode & bit) != 0 ? letter : '-');
  return label;
}

std::string native_permissions_text(std::uint32_t mode) {
  char octal[16];
  // The mask drops the file type bits that a status mode carries: 040755 prints as 0755.
  std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode & 07777));
  return native_permission_mode_label(mode) + " (" + octal + ")";
}

std::optional<std::string> native_info_plist_string_value(std::string_view xml, std::string_view key) {
  const std::string marker = "<key>" + std::string(key) + "</key>";
  // The first match in the text wins, whatever dictionary it stands in, since the nesting of the
  // list is not followed.
  const std::size_t found = xml.find(marker);
  if (found == std::string_view::npos) return std::nullopt;
  std::string_view rest = xml.substr(found + marker.size());
  while (!rest.empty()) {
    const unsigned char c = static_cast<unsigned char>(rest.front());
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') break;
    rest.remove_prefix(1);
  }
  constexpr std::string_view open = "<string>";
  constexpr std::string_view close = "</string>";
  // The string must follow the key directly, apart from white space. Otherwise a key with a value
  // such as <true/> would pick up the string of a later key.
  if (!rest.starts_with(open)) return std::nullopt;
  rest.remove_prefix(open.size());
  const std::size_t end = rest.find(close);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view value = trim_unicode_whitespace(rest.substr(0, end));
  if (value.empty()) return std::nullopt;
  std::string text(value);
  text = replace_all(std::move(text), "&lt;", "<");
  text = replace_all(std::move(text), "&gt;", ">");
  text = replace_all(std::move(text), "&quot;", "\"");
  text = replace_all(std::move(text), "&apos;", "'");
  // The ampersand has to come last. "&amp;lt;" stands for the text "&lt;"; replacing the ampersand
  // first would turn it into "<".
  text = replace_all(std::move(text), "&amp;", "&");
  return precompose_hangul_syllables(text);
}

std::string native_app_category_label(std::string_view identifier) {
  constexpr std::string_view prefix = "public.app-category.";
  if (!identifier.starts_with(prefix)) return std::string(identifier);
  std::string_view rest = identifier.substr(prefix.size());
  std::string label;
  while (!rest.empty()) {
    // Without a further hyphen the part runs to the end, and the clamp below then removes just
    // what is left. For "developer-tools" the ends are 9 and 5, removing 10 and then 5 characters.
    // Empty parts are skipped, so doubled hyphens add no extra space.
    const std::size_t end = std::min(rest.find('-'), rest.size());
    const std::string_view part = rest.substr(0, end);
    if (!part.empty()) {
      if (!label.empty()) label.push_back(' ');
      label += upper_first_character(part);
    }
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return label;
}

std::vector<std::string> native_mach_o_architectures(std::string_view bytes) {
  std::vector<std::string> names;
  if (bytes.size() < 4) return names;
  // Read as big-endian, a universal header shows its magic as written, while a little-endian file
  // for one architecture shows it reversed. That is why the second branch compares with swapped
  // values and reads its CPU type as little-endian.
  const std::uint32_t magic = big_endian_at(bytes, 0);
  std::vector<std::uint32_t> types;
  if (magic == 0xCAFEBABE || magic == 0xCAFEBABF) {
    if (bytes.size() < 8) return names;
    const std::size_t entry_size = magic == 0xCAFEBABE ? 20 : 32;
    // The count comes from the file, so it is capped here, and the loop also stops where the bytes
    // end. Each entry begins with its CPU type; the third one of 20 bytes is at 8 + 2 * 20 = 48.
    const std::size_t count = std::min<std::size_t>(big_endian_at(bytes, 4), kMostFatEntries);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = 8 + i * entry_size;
      if (at + 4 > bytes.size()) break;
      types.push_back(big_endian_at(bytes, at));
    }
  } else if (magic == 0xCEFAEDFE || magic == 0xCFFAEDFE) {
    if (bytes.size() < 8) return names;
    types.push_back(little_endian_at(bytes, 4));
  }
  for (std::size_t i = 0; i < types.size(); ++i) {
    // Types are compared before naming, so variants that share a CPU type, such as arm64 and
    // arm64e, appear once.
    if (i > 0 && types[i] == types[i - 1]) continue;
    if (const char* name = architecture_name(types[i])) names.emplace_back(name);
  }
  return names;
}

NativeAppBundleDetails native_app_bundle_details(const fs::path& bundle) {
  NativeAppBundleDetails app;
  const fs::path contents = bundle / "Contents";
  // An unreadable list becomes empty text, in which each lookup finds nothing, so no separate
  // failure path is needed.
  auto xml = platform::read_property_list_xml(contents / "Info.plist");
  const std::string text = xml ? lossy_utf8(*xml) : std::string();

  app.executable = native_info_plist_string_value(text, "CFBundleExecutable");
  // The name is kept for display even when it is not a plain file name; only the reading of the
  // executable is skipped, which leaves the architectures empty.
  if (app.executable && is_plain_file_name(*app.executable)) {
    if (auto head = platform::read_regular_file_head(contents / "MacOS" / *app.executable, kExecutableHeadBytes)) {
      app.architectures = native_mach_o_architectures(*head);
    }
  }
  app.name = native_info_plist_string_value(text, "CFBundleDisplayName");
  if (!app.name) app.name = native_info_plist_string_value(text, "CFBundleName");
  app.version = native_info_plist_string_value(text, "CFBundleShortVersionString");
  app.build = native_info_plist_string_value(text, "CFBundleVersion");
  app.bundle_identifier = native_info_plist_string_value(text, "CFBundleIdentifier");
  app.minimum_system_version = native_info_plist_string_value(text, "LSMinimumSystemVersion");
  app.copyright = native_info_plist_string_value(text, "NSHumanReadableCopyright");
  if (auto category = native_info_plist_string_value(text, "LSApplicationCategoryType")) {
    app.category = native_app_category_label(*category);
  }
  return app;
}

std::optional<NativeAppBundleDetails> native_desktop_application_details(const fs::path& file) {
  auto entry = platform::read_desktop_entry_application(file, desktop_locale_for(native_system_language()));
  if (!entry) return std::nullopt;
  NativeAppBundleDetails app;
  app.kind = NativeApplicationKind::DesktopEntry;
  // Empty texts stay unset, so that they make no blank row. The name is composed as the property
  // list values are, since Hangul can arrive as separate letters.
  if (!entry->name.empty()) app.name = precompose_hangul_syllables(lossy_utf8(entry->name));
  if (!entry->desktop_file_id.empty()) app.bundle_identifier = lossy_utf8(entry->desktop_file_id);
  if (entry->executable) app.executable = lossy_utf8(*entry->executable);
  if (entry->category) app.category = lossy_utf8(*entry->category);
  return app;
}

NativeFolderBasicDetails native_folder_basic_details(const fs::path& path, NativeFolderDetailsTarget target) {
  NativeFolderBasicDetails details;
  if (auto status = platform::followed_status(path)) {
    details.is_folder = status->is_directory();
    details.permissions = native_permissions_text(status->mode);
    const auto user = platform::user_name_of(status->owner);
    const auto group = platform::group_name_of(status->group);
    // An id without a known name is shown as its number, each side on its own: "501:staff" is
    // possible.
    details.owner = (user ? lossy_utf8(*user) : std::to_string(status->owner)) + ":" +
                    (group ? lossy_utf8(*group) : std::to_string(status->group));
  }
  // c_str() would end at the zero byte and name a different file, so the birth time and the
  // application record are both left out for such a path.
  if (platform::has_zero_byte(path)) return details;
  if (auto born = platform::file_birth_time(path.c_str())) details.date_added = file_time_of(*born);

  switch (target) {
    case NativeFolderDetailsTarget::Folder: break;
    case NativeFolderDetailsTarget::AppBundle: details.app = native_app_bundle_details(path); break;
    case NativeFolderDetailsTarget::DesktopEntry:
      if (!details.is_folder) details.app = native_desktop_application_details(path);
      break;
  }
  return details;
}

}  // namespace quillmere::native
