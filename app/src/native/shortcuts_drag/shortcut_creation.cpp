/*
 * Finds a free shortcut name beside an item, builds a Windows shell link in memory and puts the
 * shortcut's three items on disk. A caller first asks for a path, which checks the base name and
 * then its numbered forms, and hands that path to create_native_shortcut. Both steps form the
 * companion names through the same helper, so the names checked are the names written. Nothing is
 * reserved between the two calls, so creation can still fail on a name that was free a moment
 * before.
 */
#include "native/shortcuts_drag/shortcut_creation.h"

#include <array>
#include <span>

#include "native/localization/localization.h"
#include "native/shortcuts_drag/finder_alias.h"
#include "native/shortcuts_drag/lnk_bytes.h"
#include "paths/path_parts.h"
#include "platform/bounded_file.h"
#include "platform/file_status.h"
#include "platform/file_system.h"
#include "platform_result.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// Copied into each link as it stands, straight after the header size, so the order here is the
// order in the file.
constexpr std::array<std::uint8_t, 16> link_class_identifier = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                                0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Low byte first whatever the host's own byte order: 0x1234 goes out as 34 12.
void push_u16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void push_u32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::unexpected<IoError> no_parent_folder() {
  return fail(ErrorKind::InvalidInput, "create shortcut source has no parent folder");
}
std::unexpected<IoError> no_file_name() {
  return fail(ErrorKind::InvalidInput, "create shortcut source has no file name");
}

struct SourceParts {
  fs::path parent;
  std::string name;
};

// The item's folder and UTF-8 file name. The folder is written into the link
// as text, so it must be UTF-8 too.
Result<SourceParts> source_parts(const fs::path& item) {
  auto parent = path_parent(item);
  if (!parent) return no_parent_folder();
  auto name = path_file_name(item);
  // A name that is not valid UTF-8 gives the same error as a missing one, because the link stores
  // the name as UTF-16 converted from UTF-8.
  if (!name || !is_valid_utf8(*name)) return no_file_name();
  return SourceParts{std::move(*parent), std::move(*name)};
}

// Appends the extension to the whole name instead of replacing one: "v1.2 - Alias" becomes "v1.2 -
// Alias.lnk", where a replacement would cut at the last dot and give "v1.lnk".
Result<fs::path> companion(const fs::path& shortcut, std::string_view extension) {
  auto parent = path_parent(shortcut);
  if (!parent) return fail(ErrorKind::InvalidInput, "create shortcut destination has no parent folder");
  auto name = path_file_name(shortcut);
  if (!name) return fail(ErrorKind::InvalidInput, "create shortcut destination has no file name");
  return *parent / (*name + std::string(extension));
}

bool taken(const fs::path& path) { return platform::link_status(path).has_value(); }

Status write_shell_link(const fs::path& path, const std::string& bytes) {
  // A failed create returns before the cleanup below, so the cleanup only removes a file that this
  // call made.
  auto file = platform::create_exclusive(path, 0666);
  if (!file) return std::unexpected(io_error_from_platform(file.error()));
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  platform::SysStatus written = platform::write_all(file->get(), data);
  // Closing counts as part of the write, since a file system may report a write error only then.
  if (written) written = file->close();
  if (!written) {
    (void)platform::remove_file(path);
    return std::unexpected(io_error_from_platform(written.error()));
  }
  return {};
}

}  // namespace

// The count is in UTF-16 units, not bytes or characters, and no terminator follows: ".\a" becomes
// 03 00 2E 00 5C 00 61 00. A character outside the basic plane takes two units of the 65535
// allowed.
Status native_push_lnk_utf16_string(std::string& buffer, std::string_view text) {
  const std::vector<std::uint16_t> units = native_utf8_to_utf16(text);
  if (units.size() >= 65536) {
    return fail(ErrorKind::InvalidInput, "shortcut string is too long for MS-SHLLINK StringData");
  }
  push_u16(buffer, static_cast<std::uint16_t>(units.size()));
  for (std::uint16_t unit : units) push_u16(buffer, unit);
  return {};
}

Result<std::string> native_shell_link_bytes_for_item(std::string_view file_name, std::string_view parent_folder,
                                                     bool is_folder, std::uint64_t size) {
  std::string bytes;
  // The header is 76 bytes, the 0x4C written first. A UTF-8 byte yields at most one two-byte unit,
  // and the last 16 cover the two counts (4), the ".\" prefix (4) and the closing zero (4).
  bytes.reserve(76 + 2 * (file_name.size() + parent_folder.size()) + 16);
  push_u32(bytes, 0x4C);
  bytes.append(reinterpret_cast<const char*>(link_class_identifier.data()), link_class_identifier.size());
  // 0x08, 0x10 and 0x80 together. A reader learns from these bits which strings follow the header,
  // so the relative path and then the working folder must be pushed below in that order.
  push_u32(bytes, 0x98);                     // HasRelativePath, HasWorkingDir, IsUnicode
  push_u32(bytes, is_folder ? 0x10 : 0x20);  // FileAttributes
  bytes.append(24, '\0');                    // creation, access and write times
  // The field has 32 bits, so a larger size is capped and does not wrap: 5368709120 bytes are
  // stored as 4294967295.
  push_u32(bytes, size < 0xFFFFFFFF ? static_cast<std::uint32_t>(size) : 0xFFFFFFFF);
  push_u32(bytes, 0);      // IconIndex
  push_u32(bytes, 1);      // ShowCommand: normal window
  bytes.append(12, '\0');  // HotKey, reserved fields
  if (Status pushed = native_push_lnk_utf16_string(bytes, ".\\" + std::string(file_name)); !pushed) {
    return std::unexpected(pushed.error());
  }
  if (Status pushed = native_push_lnk_utf16_string(bytes, parent_folder); !pushed) {
    return std::unexpected(pushed.error());
  }
  push_u32(bytes, 0);  // TerminalBlock
  return bytes;
}

Result<fs::path> native_windows_lnk_shortcut_companion_path(const fs::path& shortcut) {
  return companion(shortcut, ".lnk");
}

Result<fs::path> native_finder_alias_shortcut_companion_path(const fs::path& shortcut) {
  return companion(shortcut, ".alias");
}

bool native_shortcut_destination_available(const fs::path& shortcut) {
  auto lnk = native_windows_lnk_shortcut_companion_path(shortcut);
  auto alias = native_finder_alias_shortcut_companion_path(shortcut);
  // A path for which no companion names can be formed counts as unavailable, as this function has
  // no way to return an error.
  if (!lnk || !alias) return false;
  return !taken(shortcut) && !taken(*lnk) && !taken(*alias);
}

// Looks at what exists now and cannot tell who made it, so the result means the created items only
// after create_native_shortcut has succeeded.
std::vector<fs::path> native_shortcut_created_paths(const fs::path& shortcut) {
  std::vector<fs::path> paths;
  if (taken(shortcut)) paths.push_back(shortcut);
  for (auto companion_path :
       {native_windows_lnk_shortcut_companion_path(shortcut), native_finder_alias_shortcut_companion_path(shortcut)}) {
    if (companion_path && taken(*companion_path)) paths.push_back(std::move(*companion_path));
  }
  return paths;
}

Result<fs::path> native_next_shortcut_path_for_language(const fs::path& item, NativeLanguage language) {
  auto parts = source_parts(item);
  if (!parts) return std::unexpected(parts.error());
  const NativeTextArgument name[] = {{"source_name", parts->name}};
  const std::string base = native_format_text_for_language(language, "shortcut.base_name", name);
  const fs::path first = parts->parent / base;
  if (native_shortcut_destination_available(first)) return first;
  // The unnumbered name counts as the first, so numbers start at 2. One taken companion is enough
  // to move on: with only "x.txt - Alias.lnk" on disk the result is "x.txt - Alias (2)". The upper
  // bound makes the search end in an error.
  for (int number = 2; number <= 9999; ++number) {
    const fs::path candidate = parts->parent / (base + " (" + std::to_string(number) + ")");
    if (native_shortcut_destination_available(candidate)) return candidate;
  }
  return fail(ErrorKind::AlreadyExists, "no available shortcut name");
}

Result<fs::path> native_next_shortcut_path(const fs::path& item) {
  return native_next_shortcut_path_for_language(item, native_system_language());
}

// The checks and the link bytes come before the first write, so a failure there leaves the disk
// untouched. After that, each failing step removes what the earlier steps wrote.
Status create_native_shortcut(const fs::path& item, const fs::path& shortcut) {
  auto lnk_path = native_windows_lnk_shortcut_companion_path(shortcut);
  if (!lnk_path) return std::unexpected(lnk_path.error());
  auto alias_path = native_finder_alias_shortcut_companion_path(shortcut);
  if (!alias_path) return std::unexpected(alias_path.error());
  // Follows links, so for a link to a folder the shell link records a folder, and a dangling item
  // fails here before anything is written.
  auto status = platform::followed_status(item);
  if (!status) return std::unexpected(io_error_from_platform(status.error()));
  auto parts = source_parts(item);
  if (!parts) return std::unexpected(parts.error());
  // The folder's own path, byte for byte: its display form would name
  // another folder where names differ only in their Unicode form.
  if (!is_valid_utf8(parts->parent.native())) return no_parent_folder();
  auto bytes =
      native_shell_link_bytes_for_item(parts->name, parts->parent.native(), status->is_directory(), status->size);
  if (!bytes) return std::unexpected(bytes.error());

  // No cleanup is needed here, because write_shell_link removes its own partial file.
  if (Status written = write_shell_link(*lnk_path, *bytes); !written) return written;
  if (Status alias = native_write_finder_alias(item, *alias_path); !alias) {
    (void)platform::remove_file(*lnk_path);
    return alias;
  }
  // Comes last, so the shortcut's own name appears only once both companions are in place.
  if (auto linked = platform::make_symbolic_link(item, shortcut); !linked) {
    (void)platform::remove_file(*lnk_path);
    (void)platform::remove_file(*alias_path);
    return std::unexpected(io_error_from_platform(linked.error()));
  }
  return {};
}

}  // namespace quillmere::native
