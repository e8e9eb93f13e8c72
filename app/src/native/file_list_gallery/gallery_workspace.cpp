/*
 * Draws the Gallery and Home pages with ImGui, along with their label styles. In each frame the
 * Gallery shows its headings, then either stops at a waiting, error or empty state or places every
 * entry on a grid of fixed-size tiles. Each tile is one ImGui group whose mouse state is read
 * right after it is drawn, so no other item may come between the two. Clicks are only reported in
 * the returned frame; acting on them is left to the caller.
 */
#include "native/file_list_gallery/gallery_workspace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "text/unicode_text.h"

namespace quillmere::native {

namespace {

constexpr float kGalleryGap = 14.0f;
constexpr float kGalleryLabelsHeight = 28.0f;

void text(std::string_view value) { ImGui::TextUnformatted(value.data(), value.data() + value.size()); }

// The font scale belongs to the whole window, so it is set back to 1 or all later text would be
// scaled too.
void text_scaled(std::string_view value, float scale) {
  ImGui::SetWindowFontScale(scale);
  text(value);
  ImGui::SetWindowFontScale(1.0f);
}

}  // namespace

void show_workspace_heading(std::string_view value) { text_scaled(value, 1.3f); }
void show_workspace_strong_label(std::string_view value) { text(value); }
void show_workspace_weak_label(std::string_view value) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  // The explicit length is needed because a string_view need not end in a zero byte, and the fixed
  // format keeps percent signs in the value literal.
  ImGui::TextWrapped("%.*s", static_cast<int>(value.size()), value.data());
  ImGui::PopStyleColor();
}
void show_workspace_small_text(std::string_view value) { text_scaled(value, 0.85f); }
void show_workspace_error_label(std::string_view value) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(180 / 255.0f, 36 / 255.0f, 36 / 255.0f, 1.0f));
  text(value);
  ImGui::PopStyleColor();
}

NativeGalleryGridGeometry native_gallery_grid_geometry(NativeFileViewMode mode, float available_width,
                                                       float visible_height) {
  NativeGalleryGridGeometry grid;
  switch (mode) {
    case NativeFileViewMode::SmallIcons: grid.tile_width = 96, grid.tile_height = 78, grid.icon_square = 32; break;
    case NativeFileViewMode::MediumIcons: grid.tile_width = 124, grid.tile_height = 108, grid.icon_square = 64; break;
    case NativeFileViewMode::ExtraLargeIcons:
      grid.tile_width = 200, grid.tile_height = 180, grid.icon_square = 160;
      break;
    default: grid.tile_width = 144, grid.tile_height = 128, grid.icon_square = 96; break;
  }
  grid.column_pitch = grid.tile_width + kGalleryGap;
  // The last column needs no gap after it, so one gap is added to the width before dividing.
  // Medium tiles have a pitch of 138: a width of 538 gives 552 / 138 = 4 columns, where 538 / 138
  // would give 3. An unusable width leaves the struct's initial column count.
  if (std::isfinite(available_width) && available_width > 0) {
    grid.columns = std::max<std::uint32_t>(
        1, static_cast<std::uint32_t>(std::floor((available_width + kGalleryGap) / grid.column_pitch)));
  }
  // Must match the row pitch in show_gallery_workspace, or the page size would not fit the rows
  // drawn. Medium tiles give 108 + 28 + 14 = 150, so a height of 700 holds 4 whole rows.
  const float row_pitch = grid.tile_height + kGalleryLabelsHeight + kGalleryGap;
  if (std::isfinite(visible_height) && visible_height > 0) {
    grid.rows_per_page = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::floor(visible_height / row_pitch)));
  }
  // Multiplied in 64 bits so that the product cannot wrap before it is capped.
  const std::uint64_t page = static_cast<std::uint64_t>(grid.columns) * grid.rows_per_page;
  grid.page_size = static_cast<std::uint32_t>(std::min<std::uint64_t>(page, std::numeric_limits<std::uint32_t>::max()));
  return grid;
}

namespace {

NativeWorkspaceItemResponse response_of_last_item(std::size_t index) {
  NativeWorkspaceItemResponse response;
  response.index = index;
  // The flag keeps the hover when another item is active, for example while a mouse button is held
  // on it.
  response.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  // The second press of a double click sets both clicked and double_clicked, so a caller has to
  // expect the two together.
  response.clicked = response.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  response.double_clicked = response.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  response.secondary_clicked = response.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  return response;
}

void show_gallery_tile(const NativeGalleryWorkspace& page, const FileEntry& entry,
                       const NativeGalleryGridGeometry& grid) {
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 2));
  // Centres the icon in the tile: a 64-point icon in a 124-point tile starts 30 points in.
  ImGui::SetCursorScreenPos(ImVec2(origin.x + (grid.tile_width - grid.icon_square) / 2, origin.y));
  if (page.visual) {
    page.visual(entry, grid.icon_square);
    // The cursor is placed explicitly, so whatever the callback drew cannot shift the labels. The
    // placeholder branch arrives at the same height through the item spacing of 2.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + grid.icon_square + 2));
  } else {
    ImGui::Dummy(ImVec2(grid.icon_square, grid.icon_square));
    ImGui::SetCursorScreenPos(ImVec2(origin.x, ImGui::GetCursorScreenPos().y));
  }
  const bool selected = std::any_of(page.selection.begin(), page.selection.end(),
                                    [&](const std::filesystem::path& path) { return paths_equal(path, entry.path()); });
  const bool dimmed = page.is_dimmed && page.is_dimmed(entry.path());
  const std::string name = native_display_name_for_entry(entry, page.view_options);
  if (dimmed) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  // Keeps a long name or location from running into the neighbouring tile.
  ImGui::PushClipRect(origin, ImVec2(origin.x + grid.tile_width, origin.y + grid.tile_height + kGalleryLabelsHeight),
                      true);
  // The return value is ignored because clicks are read from the whole group. Equal names do not
  // clash, as the caller pushes the entry's index as an ID.
  ImGui::Selectable(name.c_str(), selected, 0, ImVec2(grid.tile_width, 0));
  // Popped before the location line, so dimming affects the name alone.
  if (dimmed) ImGui::PopStyleColor();
  const std::optional<std::filesystem::path> parent = path_parent(entry.path());
  show_workspace_small_text(parent ? native_visible_name_text(native_location_text(*parent)) : std::string());
  ImGui::PopClipRect();
  ImGui::PopStyleVar();
  // The tile keeps its full size whatever its labels took.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(grid.tile_width, grid.tile_height + kGalleryLabelsHeight));
  // The group becomes the last item, so hover and clicks count over the whole tile and not just
  // over its name.
  ImGui::EndGroup();
}

}  // namespace

NativeGalleryWorkspaceFrame show_gallery_workspace(const NativeGalleryWorkspace& page) {
  NativeGalleryWorkspaceFrame frame;
  ImGui::BeginGroup();
  show_workspace_heading(native_text("location.gallery"));
  ImGui::Separator();
  show_workspace_strong_label(native_text("section.images"));
  // This and the later early returns leave the frame without responses or grid values, and each
  // must close the group opened above.
  if (page.waiting) {
    ImGui::EndGroup();
    return frame;
  }
  if (page.entries == nullptr || !page.entries->has_value()) {
    const std::string error = page.entries != nullptr ? page.entries->error().display_text() : std::string();
    show_workspace_error_label(native_format_text("error.gallery_unavailable", {{"error", error}}));
    ImGui::EndGroup();
    return frame;
  }
  const std::vector<FileEntry>& entries = **page.entries;
  if (entries.empty()) {
    // A query of nothing but whitespace counts as no search.
    const bool searching = !trim_unicode_whitespace(page.query).empty();
    text(native_text(searching ? "empty.gallery.image_search_results" : "empty.gallery.local_images"));
    ImGui::EndGroup();
    return frame;
  }
  const ImDrawList* draw_list = ImGui::GetWindowDrawList();
  // The clip rectangle gives the height on screen, whereas the content may be far taller.
  const float visible_height = draw_list->GetClipRectMax().y - draw_list->GetClipRectMin().y;
  const NativeGalleryGridGeometry grid =
      native_gallery_grid_geometry(page.preferred_icon_view_mode, ImGui::GetContentRegionAvail().x, visible_height);
  frame.page_size = grid.page_size;
  frame.column_count = grid.columns;

  ImGui::PushID("native_gallery_view");
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float row_pitch = grid.tile_height + kGalleryLabelsHeight + kGalleryGap;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The column count is a divisor here and below, so it must not be 0.
    const std::size_t column = i % grid.columns;
    const std::size_t row = i / grid.columns;
    ImGui::SetCursorScreenPos(ImVec2(origin.x + column * grid.column_pitch, origin.y + row * row_pitch));
    ImGui::PushID(static_cast<int>(i));
    show_gallery_tile(page, entries[i], grid);
    ImGui::PopID();
    frame.responses.push_back(response_of_last_item(i));
  }
  // Rounds up so that a partly filled last row counts: 7 entries in 3 columns make (7 + 2) / 3 = 3
  // rows.
  const std::size_t rows = (entries.size() + grid.columns - 1) / grid.columns;
  // Moves to the bottom of the last row, without its trailing gap. The empty item is what makes
  // ImGui include that position in the content size; moving the cursor alone does not.
  ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + rows * row_pitch - kGalleryGap));
  ImGui::Dummy(ImVec2(0, 0));
  ImGui::PopID();
  ImGui::EndGroup();
  return frame;
}

void show_home_workspace(const std::function<void()>& show_entries_in_view_mode) {
  ImGui::BeginGroup();
  show_workspace_heading(native_text("section.recent"));
  ImGui::Separator();
  // An empty callback leaves just the heading and separator.
  if (show_entries_in_view_mode) show_entries_in_view_mode();
  ImGui::EndGroup();
}

}  // namespace quillmere::native
