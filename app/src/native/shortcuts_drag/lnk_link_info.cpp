/*
 * Turns the LinkInfo block of a Windows shell link into a path on this machine, and keeps the
 * target as the link spells it. The reader checks the block's size and header first, because the
 * unchecked field reads further down rely on those tests. It takes the local branch when that flag
 * is set and the network branch otherwise. A local path that is absolute here is used directly,
 * while a drive path has its letter replaced by the volume whose label the block stores. A network
 * path is split into server, share and remainder and looked up among the mounted volumes that
 * NativeLnkSystem reports.
 */
#include "native/shortcuts_drag/lnk_link_info.h"

#include <algorithm>

#include "native/shortcuts_drag/lnk_strings.h"
#include "paths/path_parts.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// Bits of the flags field at offset 8 of the LinkInfo. Both may be set, and the local one then
// wins.
constexpr std::uint32_t link_info_local = 0x1;
constexpr std::uint32_t link_info_network = 0x2;

std::string with_slashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A base path and its suffix as Windows writes them joined: one backslash
// between ("D:\" and "x" give "D:\x").
std::string windows_path_text(std::string base, const std::string& suffix) {
  // suffix.front() below needs a non-empty suffix, so this return has to come first. An empty base
  // gets no backslash either.
  if (suffix.empty()) return base;
  if (!base.empty() && base.back() != '\\' && base.back() != '/' && suffix.front() != '\\') base += '\\';
  return base + suffix;
}

// The mounted volume whose folder carries the label, else the label's place
// in the volumes folder (which then fails the existence test).
fs::path volume_for_label(const std::string& label, const NativeLnkSystem& system) {
  // The comparison is exact, including case, and the first root in the system's order wins when
  // two volumes share a label.
  for (const fs::path& root : system.volume_roots()) {
    if (path_file_name(root) == label) return root;
  }
  return system.volumes_folder() / label;
}

// Both strings are decoded but still have their backslashes. The suffix is empty when the block
// gives no offset for it.
struct LocalStrings {
  std::string base;
  std::string suffix;
};

Result<LocalStrings> read_unicode_local_base_and_suffix(const NativeLeBytes& bytes, std::uint64_t start,
                                                        std::uint64_t end) {
  // Offsets 28 and 32 exist only in a header of at least 36 bytes, which the caller tests before
  // choosing this function.
  const std::uint32_t base_offset = bytes.u32_unchecked(start + 28);
  const std::uint32_t suffix_offset = bytes.u32_unchecked(start + 32);
  auto base_at = native_lnk_link_info_offset(start, base_offset, end);
  if (!base_at) return std::unexpected(base_at.error());
  auto base = native_read_lnk_utf16_null_string(bytes, *base_at, end);
  if (!base) return std::unexpected(base.error());
  LocalStrings strings{std::move(*base), {}};
  // Only the suffix is optional: a zero offset leaves it empty, while a zero base offset has
  // already failed above.
  if (suffix_offset != 0) {
    auto suffix_at = native_lnk_link_info_offset(start, suffix_offset, end);
    if (!suffix_at) return std::unexpected(suffix_at.error());
    auto suffix = native_read_lnk_utf16_null_string(bytes, *suffix_at, end);
    if (!suffix) return std::unexpected(suffix.error());
    strings.suffix = std::move(*suffix);
  }
  return strings;
}

Result<LocalStrings> native_read_lnk_ansi_local_base_and_suffix(const NativeLeBytes& bytes, std::uint64_t start,
                                                                std::uint64_t end) {
  auto base_at = native_lnk_link_info_offset(start, bytes.u32_unchecked(start + 16), end);
  if (!base_at) return std::unexpected(base_at.error());
  auto base = native_read_lnk_ansi_null_string(bytes, *base_at, end);
  if (!base) return std::unexpected(base.error());
  LocalStrings strings{std::move(*base), {}};
  // The 8-bit offsets lie at 16 and 24, inside the 28 bytes that each accepted LinkInfo has, so no
  // header size test is needed here.
  if (const std::uint32_t suffix_offset = bytes.u32_unchecked(start + 24); suffix_offset != 0) {
    auto suffix_at = native_lnk_link_info_offset(start, suffix_offset, end);
    if (!suffix_at) return std::unexpected(suffix_at.error());
    auto suffix = native_read_lnk_ansi_null_string(bytes, *suffix_at, end);
    if (!suffix) return std::unexpected(suffix.error());
    strings.suffix = std::move(*suffix);
  }
  return strings;
}

// Reads the label of the volume the link was made on, from the VolumeID structure nested in the
// LinkInfo. The offsets in that structure count from its own start, not from the LinkInfo's.
Result<std::string> read_volume_label(const NativeLeBytes& bytes, std::uint64_t link_info_start,
                                      std::uint64_t link_info_end) {
  const std::uint32_t volume_offset = bytes.u32_unchecked(link_info_start + 12);
  if (volume_offset == 0) return native_fail_invalid("Shell Link LinkInfo offset is missing");
  // The sum is taken in 64 bits, so a large 32-bit offset cannot wrap round to a small position
  // and pass the bounds test.
  const std::uint64_t start = link_info_start + volume_offset;
  if (start >= link_info_end || !bytes.fits(start, 4)) return native_fail_truncated();
  const std::uint32_t volume_size = bytes.u32_unchecked(start);
  // The fixed fields read here fill 16 bytes, so a size of 16 or less leaves no room for a label.
  if (volume_size <= 16) return native_fail_invalid("unsupported Shell Link VolumeID size");
  const std::uint64_t end = start + volume_size;
  if (!bytes.fits(start, 16) || end > link_info_end) return native_fail_truncated();
  const std::uint32_t label_offset = bytes.u32_unchecked(start + 12);
  if (label_offset == 0) return native_fail_invalid("shortcut Windows drive volume label is missing");
  // The value 0x14 is a marker and not the label's position. The real offset is then the next
  // field, at 16, and the label is UTF-16. With any other value the label is 8-bit text at that
  // offset.
  if (label_offset == 0x14) {
    if (volume_size < 20 || !bytes.fits(start, 20)) return native_fail_truncated();
    auto at = native_lnk_link_info_offset(start, bytes.u32_unchecked(start + 16), end);
    if (!at) return std::unexpected(at.error());
    return native_read_lnk_utf16_null_string(bytes, *at, end);
  }
  auto at = native_lnk_link_info_offset(start, label_offset, end);
  if (!at) return std::unexpected(at.error());
  return native_read_lnk_ansi_null_string(bytes, *at, end);
}

// Finds the net name, such as "\\NAS\Media", in the nested network structure and the common suffix
// in the LinkInfo itself, then maps the two together onto a mounted volume. The written form is
// built from the same two strings before any mapping.
Result<NativeLnkLinkInfoTarget> network_target(const NativeLeBytes& bytes, std::uint64_t start, std::uint64_t end,
                                               std::uint32_t header_size, const NativeLnkSystem& system) {
  const std::uint32_t link_offset = bytes.u32_unchecked(start + 20);
  if (link_offset == 0) return native_fail_invalid("Shell Link LinkInfo offset is missing");
  const std::uint64_t link_start = start + link_offset;
  // Four bytes must be present before the size can be read. The remaining fields are tested once
  // that size is known.
  if (link_start >= end || !bytes.fits(link_start, 4)) return native_fail_truncated();
  const std::uint32_t link_size = bytes.u32_unchecked(link_start);
  if (link_size < 20) return native_fail_invalid("unsupported Shell Link CommonNetworkRelativeLink size");
  const std::uint64_t link_end = link_start + link_size;
  if (link_end > end || !bytes.fits(link_start, 12)) return native_fail_truncated();
  const std::uint32_t net_name_offset = bytes.u32_unchecked(link_start + 8);
  std::uint32_t net_name_offset_unicode = 0;
  // A net name at offset 20 begins right after the fixed fields, so bytes 20 to 23 are already its
  // text. Only a larger offset leaves room there for the offset of a UTF-16 name, which is
  // preferred when it is not zero.
  if (net_name_offset > 20) {
    if (!bytes.fits(link_start, 24)) return native_fail_truncated();
    net_name_offset_unicode = bytes.u32_unchecked(link_start + 20);
  }
  Result<std::string> net_name;
  if (net_name_offset_unicode != 0) {
    auto at = native_lnk_link_info_offset(link_start, net_name_offset_unicode, link_end);
    if (!at) return std::unexpected(at.error());
    net_name = native_read_lnk_utf16_null_string(bytes, *at, link_end);
  } else {
    auto at = native_lnk_link_info_offset(link_start, net_name_offset, link_end);
    if (!at) return std::unexpected(at.error());
    net_name = native_read_lnk_ansi_null_string(bytes, *at, link_end);
  }
  if (!net_name) return std::unexpected(net_name.error());

  std::string suffix;
  // The UTF-16 suffix offset exists only in a header of 36 bytes or more. When it is absent or
  // zero the 8-bit offset is used, and when both are zero the suffix stays empty.
  const std::uint32_t suffix_unicode = header_size >= 36 ? bytes.u32_unchecked(start + 32) : 0;
  const std::uint32_t suffix_ansi = bytes.u32_unchecked(start + 24);
  if (suffix_unicode != 0 || suffix_ansi != 0) {
    // Unlike the net name, the suffix is placed relative to the start of the LinkInfo, so start
    // and end are used here and not link_start and link_end.
    auto at = native_lnk_link_info_offset(start, suffix_unicode != 0 ? suffix_unicode : suffix_ansi, end);
    if (!at) return std::unexpected(at.error());
    auto read = suffix_unicode != 0 ? native_read_lnk_utf16_null_string(bytes, *at, end)
                                    : native_read_lnk_ansi_null_string(bytes, *at, end);
    if (!read) return std::unexpected(read.error());
    suffix = std::move(*read);
  }
  auto path = native_lnk_unc_to_mounted_path(*net_name, suffix, system);
  if (!path) return std::unexpected(path.error());
  return NativeLnkLinkInfoTarget{std::move(*path), end, windows_path_text(*net_name, suffix)};
}

// The size tests shared by the reader and the skip: the LinkInfo's size.
Result<std::uint32_t> link_info_size(const NativeLeBytes& bytes, std::uint64_t position) {
  // The size field itself is read with a bounds check, since nothing is known about the position
  // yet.
  auto size = bytes.u32(position);
  if (!size) return size;
  // The fixed fields up to offset 24 take 28 bytes. Together with the fits test below, this keeps
  // the unchecked reads at offsets 4 to 24 within the data.
  if (*size < 28) return native_fail_invalid("unsupported Shell Link LinkInfo size");
  if (!bytes.fits(position, *size)) return native_fail_truncated();
  return size;
}

}  // namespace

// The 64-bit parameters keep the sum of a position and a 32-bit offset from wrapping. Only the
// first byte is tested: with start 100 and end 128, offset 27 gives 127 and offset 28 fails. The
// string readers check the rest up to the terminator.
Result<std::uint64_t> native_lnk_link_info_offset(std::uint64_t start, std::uint64_t offset, std::uint64_t end) {
  if (offset == 0) return native_fail_invalid("Shell Link LinkInfo offset is missing");
  if (start + offset >= end) return native_fail_truncated();
  return start + offset;
}

Result<NativeLnkLinkInfoTarget> native_lnk_link_info_target_path_from_bytes(const NativeLeBytes& bytes,
                                                                            std::uint64_t position,
                                                                            const NativeLnkSystem& system) {
  auto size = link_info_size(bytes, position);
  if (!size) return std::unexpected(size.error());
  const std::uint64_t end = position + *size;
  const std::uint32_t header_size = bytes.u32_unchecked(position + 4);
  // A header no larger than the block means that a header size of 36 also proves the fields at 28
  // and 32 to be present.
  if (header_size < 28 || header_size > *size) {
    return native_fail_invalid("unsupported Shell Link LinkInfo header size");
  }
  const std::uint32_t flags = bytes.u32_unchecked(position + 8);
  if ((flags & (link_info_local | link_info_network)) == 0) {
    return native_fail_invalid("unsupported Shell Link LinkInfo without LocalBasePath");
  }
  // Local comes first, so a link with both flags set does not reach the network branch, even if
  // its local path fails.
  if (flags & link_info_local) {
    // The UTF-16 strings are chosen by the base offset alone. The suffix is then taken in the same
    // form as the base.
    const bool unicode = header_size >= 36 && bytes.u32_unchecked(position + 28) != 0;
    auto strings = unicode ? read_unicode_local_base_and_suffix(bytes, position, end)
                           : native_read_lnk_ansi_local_base_and_suffix(bytes, position, end);
    if (!strings) return std::unexpected(strings.error());
    auto path = native_lnk_local_link_info_target_path(bytes, position, end, strings->base, strings->suffix, system);
    if (!path) return std::unexpected(path.error());
    return NativeLnkLinkInfoTarget{std::move(*path), end, windows_path_text(strings->base, strings->suffix)};
  }
  return network_target(bytes, position, end, header_size, system);
}

// Header size and flags are not looked at, so a block whose target cannot be resolved can still be
// stepped over.
Result<std::uint64_t> native_skip_lnk_link_info(const NativeLeBytes& bytes, std::uint64_t position) {
  auto size = link_info_size(bytes, position);
  if (!size) return std::unexpected(size.error());
  return position + *size;
}

// Tries the joined path as one of this machine first, and only then as a drive path. For example,
// "D:\Reports" with suffix "x.txt" and label "Data" becomes the Data volume's folder followed by
// Reports/x.txt.
Result<fs::path> native_lnk_local_link_info_target_path(const NativeLeBytes& bytes, std::uint64_t link_info_start,
                                                        std::uint64_t link_info_end, const std::string& base_path,
                                                        const std::string& suffix, const NativeLnkSystem& system) {
  const std::string base_copy = with_slashes(base_path);
  const std::string suffix_copy = with_slashes(suffix);
  fs::path joined(base_copy);
  // Leading slashes are cut because appending an absolute path with /= would replace the base:
  // "/home" and "/x" would give "/x". A suffix made only of slashes adds nothing.
  if (suffix_copy.find_first_not_of('/') != std::string::npos) {
    joined /= suffix_copy.substr(suffix_copy.find_first_not_of('/'));
  }
  // A drive path such as "D:/Reports" is relative under POSIX rules, so it passes on to the drive
  // branch below.
  if (joined.is_absolute()) return joined;

  if (base_path.size() >= 2 && is_ascii_letter(base_path[0]) && base_path[1] == ':') {
    auto label = read_volume_label(bytes, link_info_start, link_info_end);
    if (!label) return std::unexpected(label.error());
    // Trimming serves only the test for emptiness. The label is matched below with its spaces
    // kept.
    if (trim_unicode_whitespace(*label).empty()) {
      return native_fail_invalid("shortcut Windows drive volume label is missing");
    }
    // The label becomes a single folder name below the volumes folder when no volume matches. A
    // separator or a dot name would make it point to another folder.
    if (*label == "." || *label == ".." || label->find_first_of("\\/") != std::string::npos) {
      return native_fail_invalid("shortcut Windows drive volume label is invalid");
    }
    fs::path target = volume_for_label(*label, system);
    // The first two characters, the drive letter and colon, are dropped. A bare "D:" therefore
    // gives the volume's root.
    if (Status pushed = native_lnk_push_windows_path_segments(target, std::string_view(base_path).substr(2)); !pushed) {
      return std::unexpected(pushed.error());
    }
    if (Status pushed = native_lnk_push_windows_path_segments(target, suffix); !pushed) {
      return std::unexpected(pushed.error());
    }
    if (!target.is_absolute()) return native_fail_invalid("shortcut Windows drive target path must be absolute");
    return target;
  }
  return native_fail_invalid("shortcut LinkInfo local base path must be absolute");
}

// Segments appended before a ".." is met stay in the path, so a caller must discard the path on
// failure.
Status native_lnk_push_windows_path_segments(fs::path& path, std::string_view text) {
  const std::string slashed = with_slashes(std::string(text));
  std::string_view rest(slashed);
  while (!rest.empty()) {
    const std::size_t cut = std::min(rest.find('/'), rest.size());
    const std::string_view segment = rest.substr(0, cut);
    // The last segment has no slash after it, so cut + 1 would exceed the length. The minimum
    // keeps remove_prefix within its precondition and ends the loop.
    rest.remove_prefix(std::min(cut + 1, rest.size()));
    // Skipping empty segments makes leading, doubled and trailing slashes harmless: "\a\\b\"
    // appends a and b.
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") return native_fail_invalid("shortcut Windows drive path escapes mounted volume");
    path /= std::string(segment);
  }
  return {};
}

// Leading slashes vanish with the empty segments, so "\\NAS\Media\x" gives NAS, Media and x, with
// the server first and the share second.
std::vector<std::string> native_lnk_path_segments(std::string_view text) {
  const std::string slashed = with_slashes(std::string(text));
  std::vector<std::string> segments;
  std::string_view rest(slashed);
  while (!rest.empty()) {
    const std::size_t cut = std::min(rest.find('/'), rest.size());
    const std::string_view segment = rest.substr(0, cut);
    rest.remove_prefix(std::min(cut + 1, rest.size()));
    if (!trim_unicode_whitespace(segment).empty()) segments.emplace_back(segment);
  }
  return segments;
}

// The order of the steps matters: the port goes before the trailing dots, since the dots stand in
// front of the colon. "ann@NAS.:445" becomes "NAS.:445", then "NAS.", "NAS" and "nas".
std::string native_lnk_normalize_network_server(std::string_view text) {
  if (const std::size_t at = text.rfind('@'); at != std::string_view::npos) text.remove_prefix(at + 1);
  text = text.substr(0, std::min(text.find(':'), text.size()));
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  return ascii_lower(text);
}

Result<NativeLnkUncTargetParts> native_lnk_unc_target_parts(std::string_view net_name) {
  std::vector<std::string> segments = native_lnk_path_segments(net_name);
  // Server and share are both required, because the volume lookup compares the two.
  if (segments.size() < 2) return native_fail_invalid("unsupported Shell Link UNC network path");
  NativeLnkUncTargetParts parts{
      native_lnk_normalize_network_server(segments[0]), ascii_lower(segments[1]), segments[1], {}};
  // The first two segments were copied into parts above, so only the later ones are moved out
  // here.
  parts.rest.assign(std::make_move_iterator(segments.begin() + 2), std::make_move_iterator(segments.end()));
  return parts;
}

Result<fs::path> native_lnk_unc_to_mounted_path(std::string_view net_name, std::string_view suffix,
                                                const NativeLnkSystem& system) {
  const std::vector<NativeLnkMountedVolumeIdentity> volumes = system.network_volumes();
  auto parts = native_lnk_unc_target_parts(net_name);
  if (!parts) return std::unexpected(parts.error());
  // Both outcomes below share this step: folders from the net name come before the segments of the
  // suffix.
  const auto append = [&](fs::path target) {
    for (const std::string& segment : parts->rest) target /= segment;
    for (const std::string& segment : native_lnk_path_segments(suffix)) target /= segment;
    return target;
  };
  std::optional<fs::path> target;
  for (const NativeLnkMountedVolumeIdentity& volume : volumes) {
    std::string_view source = trim_unicode_whitespace(volume.source);
    // Without this step "smb:" would be taken for the server. At most one scheme is removed.
    for (std::string_view scheme : {"smb://", "afp://", "webdav://", "http://", "https://"}) {
      if (source.starts_with(scheme)) {
        source.remove_prefix(scheme.size());
        break;
      }
    }
    const std::vector<std::string> segments = native_lnk_path_segments(source);
    // A source such as "nas:/export" also matches, as its first segment "nas:" loses the colon in
    // normalization. Sources with fewer than two segments are passed over.
    if (segments.size() >= 2 && native_lnk_normalize_network_server(segments[0]) == parts->server &&
        ascii_lower(segments[1]) == parts->share_key) {
      target = append(volume.mount_path);
      break;
    }
  }
  // The share keeps its written case here, because it becomes a folder name: "\\NAS\Media" falls
  // back to Media in the volumes folder.
  if (!target) target = append(system.volumes_folder() / parts->share);
  if (!target->is_absolute()) return native_fail_invalid("shortcut network LinkInfo target path must be absolute");
  return std::move(*target);
}

}  // namespace quillmere::native
