#pragma once
// The strings of a shell link: counted StringData (UTF-16 or 8-bit, chosen
// by IsUnicode) and the zero-terminated strings of the LinkInfo, each read
// inside the bounds of the structure that holds it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "io_error.h"
#include "native/shortcuts_drag/lnk_bytes.h"

namespace quillmere::native {

// LinkFlags bits.
inline constexpr std::uint32_t lnk_has_link_target_id_list = 0x1;
inline constexpr std::uint32_t lnk_has_link_info = 0x2;
inline constexpr std::uint32_t lnk_has_name = 0x4;
inline constexpr std::uint32_t lnk_has_relative_path = 0x8;
inline constexpr std::uint32_t lnk_has_working_dir = 0x10;
inline constexpr std::uint32_t lnk_has_arguments = 0x20;
inline constexpr std::uint32_t lnk_has_icon_location = 0x40;
inline constexpr std::uint32_t lnk_is_unicode = 0x80;
// Every bit above IsUnicode, taken as one group.
inline constexpr std::uint32_t lnk_flags_above_unicode = 0xFFFFFF00;

struct NativeLnkString {
  std::string text;
  std::uint64_t next = 0;  // the position after the string
};

// A u16 character count, then that many UTF-16LE units (strict).
Result<NativeLnkString> native_read_lnk_utf16_string(const NativeLeBytes& bytes, std::uint64_t position);
// A u16 count, then that many bytes, read as UTF-8 with replacement.
Result<NativeLnkString> native_read_lnk_ansi_counted_string(const NativeLeBytes& bytes, std::uint64_t position);
// UTF-16LE units up to a zero unit inside [position, end).
Result<std::string> native_read_lnk_utf16_null_string(const NativeLeBytes& bytes, std::uint64_t position,
                                                      std::uint64_t end);
// Bytes up to a zero byte inside [position, end), UTF-8 with replacement.
Result<std::string> native_read_lnk_ansi_null_string(const NativeLeBytes& bytes, std::uint64_t position,
                                                     std::uint64_t end);

// The counted string at `position` in the form IsUnicode selects.
Result<NativeLnkString> native_read_lnk_string_data_string(const NativeLeBytes& bytes, std::uint64_t position,
                                                           std::uint32_t link_flags);

// Skips one counted string for each listed bit that LinkFlags has (0 skips
// nothing), in list order; gives the position after them.
Result<std::uint64_t> native_skip_lnk_string_data(const NativeLeBytes& bytes, std::uint64_t position,
                                                  std::uint32_t link_flags, const std::array<std::uint32_t, 5>& bits);
inline constexpr std::array<std::uint32_t, 5> lnk_all_string_data = {
    lnk_has_name, lnk_has_relative_path, lnk_has_working_dir, lnk_has_arguments, lnk_has_icon_location};

// RELATIVE_PATH as a path below the working directory: backslashes become
// slashes and one leading "./" goes; the rest must be relative and made of
// names and ".".
Result<std::filesystem::path> native_lnk_relative_string_to_path(const std::string& relative);

}  // namespace quillmere::native
