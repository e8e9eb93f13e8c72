#include "shell/protected_names.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

constexpr std::array<std::string_view, 15> protected_names{
    "bootmgr",      "bootnxt",      ".trashes",        "recovery",        ".ds_store",
    "thumbs.db",    ".fseventsd",   "desktop.ini",     "$recycle.bin",    "pagefile.sys",
    "hiberfil.sys", "swapfile.sys", ".spotlight-v100", ".temporaryitems", "system volume information",
};

// The lengths the names have, one bit each: most names have none of them.
static_assert(std::ranges::all_of(protected_names, [](std::string_view name) { return name.size() < 64; }));
constexpr std::uint64_t protected_name_lengths = [] {
  std::uint64_t lengths = 0;
  for (const std::string_view name : protected_names) lengths |= std::uint64_t{1} << name.size();
  return lengths;
}();

bool has_a_protected_length(std::size_t size) { return size < 64 && ((protected_name_lengths >> size) & 1) != 0; }

}  // namespace

bool is_protected_operating_system_file_name(std::string_view name) {
  // Asked of every entry of a folder each time its view is worked out: a
  // name that starts and ends with a visible ASCII character has no
  // whitespace to trim, most have none of the list's lengths, and none is
  // lower-cased into a copy.
  const auto visible = [](char c) { return c > ' ' && static_cast<unsigned char>(c) < 0x7f; };
  const bool untrimmed = !name.empty() && visible(name.front()) && visible(name.back());
  if (untrimmed && !has_a_protected_length(name.size())) return false;
  const std::string_view trimmed = untrimmed ? name : trim_unicode_whitespace(name);
  if (trimmed.empty()) return false;
  for (const auto& candidate : protected_names) {
    if (candidate.size() == trimmed.size() && equals_ignoring_ascii_case(trimmed, candidate)) return true;
  }
  return false;
}

}  // namespace quillmere
