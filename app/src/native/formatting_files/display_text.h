#pragma once
// Names and paths written for display.

#include <filesystem>
#include <string>
#include <string_view>

namespace quillmere::native {

// The last component when it is valid, non-empty UTF-8, else "/"; Hangul
// syllables precomposed.
std::string native_path_title(const std::filesystem::path& path);

// The whole path as text (invalid UTF-8 replaced), Hangul syllables precomposed.
std::string native_path_display_text(const std::filesystem::path& path);

}  // namespace quillmere::native
