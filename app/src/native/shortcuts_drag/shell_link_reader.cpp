/*
 * Finds the item a shortcut points at. The bytes of a shell link are walked front to back: header,
 * optional ID list, then LinkInfo or the strings, then the extra data, each step giving the
 * position where the next one starts. link_target_from_bytes picks one target out of these without
 * asking whether it exists. The open action adds that test, while the text shown to the person
 * does without it and so can name a missing target.
 */
#include "native/shortcuts_drag/shell_link_reader.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "native/formatting_files/display_text.h"
#include "native/shortcuts_drag/finder_alias.h"
#include "native/shortcuts_drag/lnk_extra_data.h"
#include "native/shortcuts_drag/lnk_id_list.h"
#include "native/shortcuts_drag/lnk_link_info.h"
#include "native/shortcuts_drag/lnk_strings.h"
#include "paths/path_parts.h"
#include "platform/bounded_file.h"
#include "platform_result.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::uint8_t, 16> link_class_identifier = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                                0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Where a link points: the path on this machine, and the target as the
// link writes it where that differs (a Windows drive or UNC path).
struct LinkTarget {
  fs::path path;
  // Empty when the link gives no other form than the path; native_shortcut_written_target then
  // shows the path.
  std::string written;
};

// The path is known after the first step, but the strings and extra data behind it are still
// walked, so a link damaged further on is refused rather than half believed.
Result<LinkTarget> target_from_link_info(const NativeLeBytes& bytes, std::uint64_t position, std::uint32_t flags,
                                         const NativeLnkSystem& system) {
  auto link_info = native_lnk_link_info_target_path_from_bytes(bytes, position, system);
  if (!link_info) return std::unexpected(link_info.error());
  auto after_strings = native_skip_lnk_string_data(bytes, link_info->next, flags, lnk_all_string_data);
  if (!after_strings) return std::unexpected(after_strings.error());
  if (Status valid = native_validate_lnk_extra_data(bytes, *after_strings, system); !valid) {
    return std::unexpected(valid.error());
  }
  if (!link_info->path.is_absolute()) return native_fail_invalid("shortcut LinkInfo local base path must be absolute");
  return LinkTarget{std::move(link_info->path), std::move(link_info->written)};
}

// Call only with the relative path, working directory and Unicode flags all set: those two strings
// are read without a test of their flags. The strings have no index and lie in a fixed order, so
// each one present must be read, even if unused, to find the next.
Result<fs::path> target_from_relative_path(const NativeLeBytes& bytes, std::uint64_t position, std::uint32_t flags,
                                           const NativeLnkSystem& system) {
  if (flags & lnk_flags_above_unicode) return native_fail_invalid("unsupported Shell Link flags");
  if (flags & lnk_has_name) {
    auto name = native_read_lnk_utf16_string(bytes, position);
    if (!name) return std::unexpected(name.error());
    position = name->next;
  }
  auto relative = native_read_lnk_utf16_string(bytes, position);
  if (!relative) return std::unexpected(relative.error());
  auto working_dir = native_read_lnk_utf16_string(bytes, relative->next);
  if (!working_dir) return std::unexpected(working_dir.error());
  position = working_dir->next;
  if (flags & lnk_has_arguments) {
    auto arguments = native_read_lnk_utf16_string(bytes, position);
    if (!arguments) return std::unexpected(arguments.error());
    position = arguments->next;
  }
  if (flags & lnk_has_icon_location) {
    auto icon = native_read_lnk_utf16_string(bytes, position);
    if (!icon) return std::unexpected(icon.error());
    position = icon->next;
  }
  // The arguments and icon location were read only to reach this position, where the extra data
  // starts.
  if (Status valid = native_validate_lnk_extra_data(bytes, position, system); !valid) {
    return std::unexpected(valid.error());
  }
  const fs::path folder(working_dir->text);
  if (!folder.is_absolute()) return native_fail_invalid("shortcut working directory must be absolute");
  auto below = native_lnk_relative_string_to_path(relative->text);
  if (!below) return std::unexpected(below.error());
  // The base is the working directory stored in the link, not the folder the link lies in.
  return folder / *below;
}

}  // namespace

Result<std::uint32_t> native_lnk_link_flags(const NativeLeBytes& bytes) {
  if (bytes.size() < 4) return native_fail_truncated();
  if (bytes.u32_unchecked(0) != 0x4C) return native_fail_invalid("unsupported Shell Link header size");
  // 4 bytes of header size and 16 of class identifier must be there before the slice below. The
  // flags follow at byte 20.
  if (bytes.size() < 20) return native_fail_eof("Shell Link header is truncated");
  const auto identifier = bytes.slice(4, 16);
  if (!std::equal(identifier.begin(), identifier.end(), link_class_identifier.begin())) {
    return native_fail_invalid("unsupported Shell Link class identifier");
  }
  return bytes.u32(20);
}

namespace {

// The target a link's bytes name, existing or not.
Result<LinkTarget> link_target_from_bytes(const NativeLeBytes& bytes, const NativeLnkSystem& system) {
  auto flags = native_lnk_link_flags(bytes);
  if (!flags) return std::unexpected(flags.error());
  // 76 is 0x4C, the header size that native_lnk_link_flags insists on, so this is the first byte
  // after the header.
  std::uint64_t position = 76;
  std::optional<fs::path> id_list_path;
  if (*flags & lnk_has_link_target_id_list) {
    auto id_list = native_lnk_id_list_target_path_from_bytes(bytes, system);
    if (!id_list) return std::unexpected(id_list.error());
    id_list_path = std::move(id_list->path);
    // The ID list's path serves only the last branch below, but its end is where every branch goes
    // on reading.
    position = id_list->next;
  }

  Result<LinkTarget> target;
  // All three flags are needed together; a link with only two of them goes to the last branch.
  constexpr std::uint32_t relative_link = lnk_has_relative_path | lnk_has_working_dir | lnk_is_unicode;
  // LinkInfo comes first: a link with both an ID list and LinkInfo gets the path from LinkInfo,
  // and the list's path is dropped.
  if (*flags & lnk_has_link_info) {
    target = target_from_link_info(bytes, position, *flags, system);
  } else if ((*flags & relative_link) == relative_link) {
    Result<fs::path> relative = target_from_relative_path(bytes, position, *flags, system);
    if (!relative) return std::unexpected(relative.error());
    target = LinkTarget{std::move(*relative), {}};
  } else {
    if (*flags & lnk_flags_above_unicode) return native_fail_invalid("unsupported Shell Link flags");
    auto after_strings = native_skip_lnk_string_data(bytes, position, *flags, lnk_all_string_data);
    if (!after_strings) return std::unexpected(after_strings.error());
    // Read even when the ID list already gave a path, so an error in the extra data refuses the
    // link either way.
    auto extra = native_lnk_extra_data_existing_local_id_list_target(bytes, *after_strings, system);
    if (!extra) return std::unexpected(extra.error());
    // The ID list after the header wins over the one in the extra data.
    if (id_list_path) {
      target = LinkTarget{std::move(*id_list_path), {}};
    } else if (extra->path) {
      target = LinkTarget{std::move(*extra->path), {}};
    } else if ((*flags & lnk_has_link_target_id_list) || extra->saw_id_list_block) {
      return native_fail_invalid("unsupported Windows Shell namespace IDList target");
    } else {
      return native_fail_invalid("unsupported Shell Link flags");
    }
  }
  return target;
}

}  // namespace

Result<fs::path> native_lnk_target_path_from_bytes(const NativeLeBytes& bytes, const NativeLnkSystem& system) {
  Result<LinkTarget> target = link_target_from_bytes(bytes, system);
  if (!target) return std::unexpected(target.error());
  // The existence test sits here and not in link_target_from_bytes, which
  // native_shortcut_written_target also uses for targets that are gone.
  if (!system.exists(target->path)) {
    return fail(ErrorKind::NotFound, "shortcut target does not exist: " + native_path_display_text(target->path));
  }
  return std::move(target->path);
}

// Every failure, from a wrong extension to a broken link, gives the empty string, so the caller
// learns no reason.
std::string native_shortcut_written_target(const fs::path& shortcut, const NativeLnkSystem& system) {
  if (!native_is_shell_link_path(shortcut)) return {};
  Result<std::string> bytes = native_read_shell_link_file(shortcut);
  if (!bytes) return {};
  Result<LinkTarget> target = link_target_from_bytes(NativeLeBytes(*bytes), system);
  if (!target) return {};
  return target->written.empty() ? native_path_display_text(target->path) : lossy_utf8(target->written);
}

Result<std::string> native_read_shell_link_file(const fs::path& path) {
  auto bytes = platform::read_regular_file(path, native_shell_link_file_limit);
  if (bytes) return std::move(*bytes);
  // These two platform results get messages of their own. Other errors are passed on converted, so
  // that native_resolve_shortcut_target can still look for EISDIR.
  if (bytes.error() == platform::file_larger_than_limit) return native_fail_invalid("Shell Link file is too large");
  if (bytes.error() == platform::not_a_regular_file) return native_fail_invalid("Shell Link file is not a regular file");
  return std::unexpected(io_error_from_platform(bytes.error()));
}

bool native_is_shell_link_path(const fs::path& path) {
  // The extension is compared without its dot: "Game.LNK" passes, "Game.lnk2" fails on its length.
  auto extension = path_extension_view(path);
  return extension && extension->size() == 3 && is_valid_utf8(*extension) &&
         equals_ignoring_ascii_case(*extension, "lnk");
}

// A shell link is followed one step only: if its target is itself a ".lnk" file, that file's path
// is returned.
Result<fs::path> native_resolve_shortcut_target(const fs::path& path, const NativeLnkSystem& system) {
  if (native_is_shell_link_path(path)) {
    auto bytes = native_read_shell_link_file(path);
    // Must come before the general error return, or opening a folder named "x.lnk" would fail.
    if (!bytes && bytes.error().raw_os_error() == EISDIR) return path;
    if (!bytes) return std::unexpected(bytes.error());
    return native_lnk_target_path_from_bytes(NativeLeBytes(*bytes), system);
  }
  if (native_is_finder_alias_path(path)) return native_resolve_finder_alias(path);
  return path;
}

Result<fs::path> native_resolve_shortcut_target(const fs::path& path) {
  return native_resolve_shortcut_target(path, native_lnk_system());
}

}  // namespace quillmere::native
