#include "shell/protected_names.h"

#include <array>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

constexpr std::array<std::string_view, 15> protected_names{
    "bootmgr",      "bootnxt",      ".trashes",        "recovery",        ".ds_store",
    "thumbs.db",    ".fseventsd",   "desktop.ini",     "$recycle.bin",    "pagefile.sys",
    "hiberfil.sys", "swapfile.sys", ".spotlight-v100", ".temporaryitems", "system volume information",
};

}  // namespace

bool is_protected_operating_system_file_name(std::string_view name) {
  // Asked of every entry of a folder each time its view is worked out: a
  // name that starts and ends with a visible ASCII character has no
  // whitespace to trim, and none is lower-cased into a copy.
  const auto visible = [](char c) { return c > ' ' && static_cast<unsigned char>(c) < 0x7f; };
  const std::string_view trimmed =
      !name.empty() && visible(name.front()) && visible(name.back()) ? name : trim_unicode_whitespace(name);
  if (trimmed.empty()) return false;
  for (const auto& candidate : protected_names) {
    if (candidate.size() == trimmed.size() && equals_ignoring_ascii_case(trimmed, candidate)) return true;
  }
  return false;
}

}  // namespace quillmere
