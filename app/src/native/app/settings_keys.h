/*
 * Gives a compile-time list of setting keys and no logic; saving and restoring walk the rows of
 * native_stored_settings(), which carry their own keys, so a key renamed here alone does not
 * change what is stored.
 */
#pragma once
// The names of the stored settings, in the order the save callback writes them.

#include <array>
#include <string_view>

namespace quillmere::native {

// The size is spelled out: a 28th name fails to compile until 27 is raised, while removing one
// without lowering it leaves an empty view at the end. Restoring does not follow this order
// throughout: native_global_file_view_mode_v1 stands before the per-folder modes here but is read
// after them, through its row's read_after.
inline constexpr std::array<std::string_view, 27> kNativeSettingsKeys = {
    "native_details_column_widths",
    "native_details_column_visibility",
    "native_details_column_order",
    "native_quick_access_pinned_paths",
    "native_favorite_folder_paths",
    "native_recent_folders",
    "native_search_history",
    "native_theme_mode",
    "native_preferred_icon_view_mode",
    "native_global_file_view_mode_v1",
    "native_preview_details_split_height",
    "native_navigation_favorites_split_height",
    "native_preview_text_font_size",
    "native_expanded_text_preview_file_list_width",
    "native_preview_pane_visible",
    "native_details_pane_visible",
    "native_navigation_pane_visible",
    "native_navigation_home_section_mode",
    "native_navigation_quick_access_section_mode",
    "native_navigation_favorites_section_mode",
    "native_navigation_libraries_section_mode",
    "native_folder_options_start_location",
    "native_folder_options_browse_folders",
    "native_folder_options_privacy",
    "native_folder_options_view",
    "native_per_folder_view_modes_v1",
    "native_folder_options_search",
};

}  // namespace quillmere::native
