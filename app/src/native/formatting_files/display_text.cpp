#include "native/formatting_files/display_text.h"

#include "paths/path_text.h"
#include "text/hangul.h"
#include "text/utf8.h"

namespace quillmere::native {

std::string native_path_title(const std::filesystem::path& path) {
  return precompose_hangul_syllables(path_title(path));
}

std::string native_path_display_text(const std::filesystem::path& path) {
  return precompose_hangul_syllables(lossy_utf8(path.native()));
}

}  // namespace quillmere::native
