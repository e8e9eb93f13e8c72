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
  const std::string_view trimmed = trim_unicode_whitespace(name);
  if (trimmed.empty()) return false;
  const std::string lowered = ascii_lower(trimmed);
  for (const auto& candidate : protected_names) {
    if (candidate == lowered) return true;
  }
  return false;
}

}  // namespace quillmere
