#pragma once
// The icon the desktop shows for a file, in place of the workspace's icons:
// the content type guessed from the name (GIO's shared MIME database), its
// icon names, and the freedesktop icon themes Adwaita and then hicolor,
// searched in the XDG data folders. The themes' folders are read once per
// process.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::platform {

struct ThemeIconFile {
  std::filesystem::path path;
  bool scalable = false;  // an SVG; else a PNG of `pixel_size`
  std::uint32_t pixel_size = 0;
};

// The content type of a file by its name ("image/png"); "inode/directory"
// for a folder; "application/octet-stream" when nothing matches.
std::string content_type_for_name(const std::filesystem::path& path, bool is_folder);

// The theme's icon names for a content type, most specific first.
std::vector<std::string> icon_names_for_content_type(const std::string& content_type);

// The best file for one of `names` at `size` pixels: the smallest PNG at or
// above the size, else an SVG, else the largest smaller PNG. Adwaita is
// searched before hicolor; symbolic (single-colour) icons are skipped.
std::optional<ThemeIconFile> find_theme_icon(const std::vector<std::string>& names, std::uint32_t size);

// find_theme_icon for the names of the file's content type.
std::optional<ThemeIconFile> find_theme_icon_for_file(const std::filesystem::path& path, bool is_folder,
                                                      std::uint32_t size);

}  // namespace quillmere::platform
