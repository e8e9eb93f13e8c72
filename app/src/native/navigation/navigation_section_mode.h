#pragma once
// How a section of the navigation pane shows.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmere::native {

enum class NativeNavigationSectionMode : std::uint8_t { Expanded = 0, Compact = 1, Closed = 2 };

// "expanded", "compact", "closed".
std::string_view native_navigation_section_mode_storage_value(NativeNavigationSectionMode mode);
// Exactly one of the three words (white space around it ignored).
std::optional<NativeNavigationSectionMode> native_navigation_section_mode_from_storage_value(std::string_view text);

}  // namespace quillmere::native
