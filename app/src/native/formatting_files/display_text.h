#pragma once
// Names and paths written for display.

#include <filesystem>
#include <string>
#include <string_view>

namespace quillmere::native {

// A name made safe to draw on one line: bytes that are not UTF-8 become
// U+FFFD, control characters (below U+0020, U+007F) their visible symbol
// (U+2400 + code, U+2421 for DEL), the C1 controls (U+0080 to U+009F) U+FFFD,
// and the line and paragraph separators (U+2028, U+2029) U+2424, so no name
// draws as nothing, breaks a line or moves the text. The real name is what
// operations use. Text made so comes back unchanged.
std::string native_visible_name_text(std::string_view name);

// An item's name as every place of the window shows it: made visible as
// above, Hangul syllables precomposed.
std::string native_item_display_name(std::string_view name);

// The last component shown as an item's name (native_item_display_name), a
// mounted share's folder by the share's own name; "/" when there is no last
// component (the root, a path ending in "..").
std::string native_path_title(const std::filesystem::path& path);

// The whole path as text (invalid UTF-8 replaced), Hangul syllables precomposed.
std::string native_path_display_text(const std::filesystem::path& path);

// The whole path as the address bar and the titles write it: as above, with
// a share's folder written as the share's name ("nas/docs" for "docs" in it).
std::string native_location_text(const std::filesystem::path& path);

}  // namespace quillmere::native
