/*
 * Builds the parts of a shell link as byte strings, which a caller joins in file order: header, ID
 * list, LinkInfo, counted strings, extra blocks and the terminal. Each builder finishes its
 * variable data first, then writes the sizes and offsets that depend on it. The header flags are
 * chosen by the caller and not checked against the parts that follow. The set functions overwrite
 * fields of finished bytes, so a test can damage one value and keep the rest.
 */
#pragma once
// Shell-link bytes built by hand for tests and fuzz seeds: the header,
// item ID lists, LinkInfo (local and network), StringData and ExtraData
// blocks, each with the fields the reader looks at and plausible values in
// the others, so that outside tools read the same files.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::testing::lnk {

// Low byte first, as in all numbers of the format: 0x014C becomes 4C 01. Higher bits are dropped,
// so sizes passed here must fit in 16 bits.
inline void put_u16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Overwrites four bytes in place and leaves the length alone; at + 4 must not pass the end of
// bytes.
inline void set_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

inline void set_u16(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// UTF-16LE code units of a UTF-8 text (no terminator).
inline std::string utf16(std::string_view text) {
  // Expects well-formed UTF-8, since the lead byte alone decides how many bytes are read.
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t c = b;
    std::size_t length = 1;
    if (b >= 0xF0) {
      c = b & 0x07;
      length = 4;
    } else if (b >= 0xE0) {
      c = b & 0x0F;
      length = 3;
    } else if (b >= 0xC0) {
      c = b & 0x1F;
      length = 2;
    }
    // Each following byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    if (c >= 0x10000) {
      // Code points above 0xFFFF need two units. For U+1F600 the rest is 0xF600, whose upper bits
      // give D83D and lower ten bits DE00.
      c -= 0x10000;
      put_u16(out, 0xD800 + (c >> 10));
      put_u16(out, 0xDC00 + (c & 0x3FF));
    } else {
      put_u16(out, c);
    }
  }
  return out;
}

// The terminator is one UTF-16 unit, hence two zero bytes.
inline std::string utf16z(std::string_view text) { return utf16(text) + std::string(2, '\0'); }

// StringData: a count of characters, then the characters.
inline std::string counted_utf16(std::string_view text) {
  std::string units = utf16(text);
  std::string out;
  // Counts UTF-16 units rather than letters, so a surrogate pair counts as two.
  put_u16(out, static_cast<std::uint32_t>(units.size() / 2));
  return out + units;
}

// The single-byte form, for links without the is_unicode flag. The bytes are copied without
// conversion.
inline std::string counted_ansi(std::string_view text) {
  std::string out;
  put_u16(out, static_cast<std::uint32_t>(text.size()));
  return out + std::string(text);
}

// Each bit but the last announces one part after the header, and the parts follow in the order of
// the bits. is_unicode tells how the counted strings are stored.
inline constexpr std::uint32_t has_id_list = 0x1, has_link_info = 0x2, has_name = 0x4, has_relative_path = 0x8,
                               has_working_dir = 0x10, has_arguments = 0x20, has_icon_location = 0x40,
                               is_unicode = 0x80;

// The 76-byte ShellLinkHeader.
inline std::string header(std::uint32_t flags, std::uint32_t attributes = 0x20, std::uint32_t file_size = 0) {
  std::string out;
  put_u32(out, 0x4C);
  // The explicit length is needed because the class identifier contains zero bytes, which would
  // otherwise end the literal early.
  out += std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
  put_u32(out, flags);
  put_u32(out, attributes);
  // Three 8-byte times, left at zero.
  out.append(24, '\0');
  put_u32(out, file_size);
  put_u32(out, 0);  // IconIndex
  put_u32(out, 1);  // ShowCommand
  out.append(12, '\0');
  return out;
}

// One ItemID: its size, then the payload.
inline std::string item(std::string_view payload) {
  std::string out;
  // The size includes its own two bytes: a payload of 3 gives 5. An empty payload gives 2, which
  // stays distinct from the 0 that ends a list.
  put_u16(out, static_cast<std::uint32_t>(payload.size() + 2));
  return out + std::string(payload);
}

// The items, then a TerminalID (no IDListSize in front).
inline std::string items(std::initializer_list<std::string> payloads) {
  std::string out;
  for (const std::string& payload : payloads) out += item(payload);
  put_u16(out, 0);
  return out;
}

// A LinkTargetIDList: IDListSize, the items, a TerminalID.
inline std::string id_list(std::initializer_list<std::string> payloads) {
  const std::string list = items(payloads);
  std::string out;
  // Counts the items and the terminator but not this field itself: one item with a payload of 3
  // gives 5 + 2 = 7.
  put_u16(out, static_cast<std::uint32_t>(list.size()));
  return out + list;
}

struct LocalLinkInfo {
  std::string base_path = {};  // "C:\\Users\\ann\\doc.txt"
  std::string suffix = {};
  std::string label = "Data";
  bool unicode_label = false;
  bool unicode_paths = false;  // a 36-byte header with the Unicode offsets
};

inline std::string volume_id(const LocalLinkInfo& info) {
  std::string out;
  const std::string label = info.unicode_label ? utf16z(info.label) : info.label + std::string(1, '\0');
  // The fixed part grows from 16 to 20 bytes when a second offset, for the Unicode label, is
  // present.
  const std::uint32_t fixed = info.unicode_label ? 20 : 16;
  put_u32(out, fixed + static_cast<std::uint32_t>(label.size()));
  put_u32(out, 3);           // DriveType: fixed disk
  put_u32(out, 0x1234ABCD);  // DriveSerialNumber
  if (info.unicode_label) {
    // An offset of 0x14 in the first field tells the reader to take the label from the Unicode
    // offset that follows.
    put_u32(out, 0x14);
    put_u32(out, fixed);
  } else {
    put_u32(out, fixed);
  }
  return out + label;
}

// Offsets count from the start of LinkInfo. With the default label the volume takes 16 + 5 = 21
// bytes, so the base path starts at 28 + 21 = 49. A base path of 4 characters and its zero put the
// suffix at 54, and an empty suffix brings the total to 55.
inline std::string local_link_info(const LocalLinkInfo& info) {
  const std::uint32_t header_size = info.unicode_paths ? 36 : 28;
  const std::string volume = volume_id(info);
  const std::string base = info.base_path + std::string(1, '\0');
  const std::string suffix = info.suffix + std::string(1, '\0');
  const std::uint32_t volume_at = header_size;
  const std::uint32_t base_at = volume_at + static_cast<std::uint32_t>(volume.size());
  const std::uint32_t suffix_at = base_at + static_cast<std::uint32_t>(base.size());
  // The order here must match the offsets worked out above; the Unicode copies go behind it, so
  // the single-byte offsets stay the same.
  std::string tail = volume + base + suffix;
  std::uint32_t base_unicode_at = 0, suffix_unicode_at = 0;
  if (info.unicode_paths) {
    base_unicode_at = suffix_at + static_cast<std::uint32_t>(suffix.size());
    const std::string base16 = utf16z(info.base_path);
    suffix_unicode_at = base_unicode_at + static_cast<std::uint32_t>(base16.size());
    tail += base16 + utf16z(info.suffix);
  }
  std::string out;
  put_u32(out, header_size + static_cast<std::uint32_t>(tail.size()));
  put_u32(out, header_size);
  put_u32(out, 0x1);  // VolumeIDAndLocalBasePath
  put_u32(out, volume_at);
  put_u32(out, base_at);
  // The network link offset stays zero, as this form has none.
  put_u32(out, 0);
  put_u32(out, suffix_at);
  if (info.unicode_paths) {
    put_u32(out, base_unicode_at);
    put_u32(out, suffix_unicode_at);
  }
  return out + tail;
}

struct NetworkLinkInfo {
  std::string net_name = {};  // "\\\\NAS\\Media"
  std::string suffix = {};
  bool unicode = false;  // Unicode net name and suffix as well
};

inline std::string network_link_info(const NetworkLinkInfo& info) {
  const std::uint32_t header_size = info.unicode ? 36 : 28;
  // CommonNetworkRelativeLink: size, flags, NetNameOffset, DeviceNameOffset,
  // NetworkProviderType (SMB), [NetNameOffsetUnicode, DeviceNameOffsetUnicode].
  const std::uint32_t fixed = info.unicode ? 28 : 20;
  std::string names = info.net_name + std::string(1, '\0');
  std::uint32_t net_unicode_at = 0;
  if (info.unicode) {
    // Counted from the start of the network link, not of LinkInfo, unlike the suffix offsets
    // below.
    net_unicode_at = fixed + static_cast<std::uint32_t>(names.size());
    names += utf16z(info.net_name);
  }
  std::string link;
  put_u32(link, fixed + static_cast<std::uint32_t>(names.size()));
  put_u32(link, 0x2);  // ValidNetType
  // The name follows the fixed fields. An offset above 0x14, as in the 28-byte form, is what
  // announces the Unicode offsets.
  put_u32(link, fixed);
  put_u32(link, 0);
  put_u32(link, 0x00020000);  // WNNC_NET_LANMAN
  if (info.unicode) {
    put_u32(link, net_unicode_at);
    put_u32(link, 0);
  }
  link += names;
  const std::uint32_t link_at = header_size;
  const std::uint32_t suffix_at = link_at + static_cast<std::uint32_t>(link.size());
  const std::string suffix = info.suffix + std::string(1, '\0');
  std::string tail = link + suffix;
  std::uint32_t suffix_unicode_at = 0;
  if (info.unicode) {
    suffix_unicode_at = suffix_at + static_cast<std::uint32_t>(suffix.size());
    tail += utf16z(info.suffix);
  }
  std::string out;
  put_u32(out, header_size + static_cast<std::uint32_t>(tail.size()));
  put_u32(out, header_size);
  put_u32(out, 0x2);  // CommonNetworkRelativeLinkAndPathSuffix
  // The volume and local base path offsets are zero, since the flag above announces just the
  // network form.
  put_u32(out, 0);
  put_u32(out, 0);
  put_u32(out, link_at);
  put_u32(out, suffix_at);
  if (info.unicode) {
    put_u32(out, 0);
    put_u32(out, suffix_unicode_at);
  }
  return out + tail;
}

// A block size of zero ends the extra data.
inline std::string terminal() { return std::string(4, '\0'); }

inline std::string block(std::uint32_t signature, std::string_view body) {
  std::string out;
  // The size covers itself and the signature, 8 bytes in all, besides the body.
  put_u32(out, static_cast<std::uint32_t>(8 + body.size()));
  put_u32(out, signature);
  return out + std::string(body);
}

// The list carries no size of its own here; the block size bounds it.
inline std::string vista_id_list_block(std::initializer_list<std::string> payloads) {
  return block(0xA000000C, items(payloads));
}

// The default 88 is the real body size: 4 + 4 + 16 + 64. Another length changes just the stored
// number, so a test can make the field disagree with the body.
inline std::string tracker_block(std::uint32_t length = 88, std::uint32_t version = 0) {
  std::string body;
  put_u32(body, length);
  put_u32(body, version);
  std::string machine = "quillmere";
  machine.resize(16, '\0');
  body += machine;
  body.append(64, '\x5A');  // droid identifiers
  return block(0xA0000003, body);
}

// IconEnvironmentDataBlock: TargetAnsi (260 bytes) and TargetUnicode (520).
inline std::string icon_environment_block(std::string_view ansi, std::string_view unicode) {
  std::string target_ansi(ansi);
  // resize pads short text with zeros and cuts long text, so the block keeps its fixed 8 + 260 +
  // 520 = 788 bytes.
  target_ansi.resize(260, '\0');
  std::string target_unicode = utf16(unicode);
  target_unicode.resize(520, '\0');
  return block(0xA0000007, target_ansi + target_unicode);
}

// EnvironmentVariableDataBlock: the same layout, signature 0xA0000001.
inline std::string environment_block(std::string_view ansi) {
  std::string target_ansi(ansi);
  target_ansi.resize(260, '\0');
  // Both fields come from the one argument, so they can't disagree as the two icon texts can.
  std::string target_unicode = utf16(ansi);
  target_unicode.resize(520, '\0');
  return block(0xA0000001, target_ansi + target_unicode);
}

}  // namespace quillmere::testing::lnk
