/*
 * Draws one entry's details with ImGui: a title row with an icon, a weak kind line, a separator
 * and two-column grids of labels and values, or a message for an empty selection. The details pane
 * and the preview's information area share these helpers and differ in title style and in where
 * the rows come from, the entry alone or the loader's folder details. Everything is placed at the
 * current ImGui cursor, so the order of calls is the layout. Drawn text is also handed to the
 * accessibility tree, because ImGui exposes none itself.
 */
#include "native/preview_details/details_pane_view.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "native/accessibility/accessibility_tree.h"
#include "native/file_list/row_icons.h"
#include "native/formatting_files/display_names.h"
#include "native/preview_details/details_sections.h"
#include "native/theme/text_size_scope.h"
#include "native/theme/ui_scale.h"
#include "native/toolbar/file_kind_icons.h"
#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

constexpr float kDetailsTitlePoints = 17;
constexpr float kInformationTitlePoints = 12;
constexpr float kKindLinePoints = 12.5f;
constexpr float kTitleKindGap = 2;
constexpr float kIconLongestSide = 18;
constexpr float kTitleRowSpacing = 4;
constexpr float kGridColumnSpacing = 16;
constexpr float kGridRowSpacing = 7;
constexpr float kLabelCellWidth = 92;
constexpr float kLabelCellHeight = 18;
constexpr float kGridTextPoints = 12;
constexpr float kValueMinimumWidth = 40;
constexpr float kSectionTitleGap = 4;
constexpr float kSectionTitlePoints = 12;

// Indexed by the numeric value of FileKind, so the order must follow that enum. The last colour
// also serves values past the end.
constexpr std::array<NativeColor, 6> kind_colors{{
    {31, 111, 160, 255},
    {79, 102, 126, 255},
    {82, 96, 112, 255},
    {56, 98, 134, 255},
    {90, 96, 104, 255},
    {103, 111, 122, 255},
}};

// Sizes are points at 100 %, drawn at the text scale.
void space(float points) { ImGui::Dummy(ImVec2(0, native_scaled(points))); }

void show_kind_line(const std::string& kind_label) {
  space(kTitleKindGap);
  NativeTextSizeScope size(kKindLinePoints);
  // TextColored takes a format string, so the label goes through "%s"; a percent sign in it would
  // otherwise be read as a conversion.
  ImGui::TextColored(native_weak_text_color(), "%s", kind_label.c_str());
  native_static_text_accessibility(native_accessibility_tree(), kind_label);
}

// Empty when the view has no icon callback; the title row then paints the drawn row icon instead.
std::optional<NativeDetailsIconTexture> icon_for(const NativeDetailsPaneView& view, FileKind kind) {
  if (!view.kind_icon) return std::nullopt;
  return view.kind_icon(kind);
}

void show_title_row(const NativeDetailsPaneView& view, const FileEntry& entry, NativeDetailsTitleStyle style) {
  show_details_pane_title_row_with_text(icon_for(view, entry.kind),
                                        native_display_name_for_entry(entry, view.view_options), entry, style,
                                        view.bold_font);
}

void show_section_title(const std::string& title, ImFont* bold_font) {
  space(kSectionTitleGap);
  {
    NativeTextSizeScope size(kSectionTitlePoints, bold_font);
    ImGui::TextUnformatted(title.c_str());
  }
  native_static_text_accessibility(native_accessibility_tree(), title);
  ImGui::Separator();
}

}  // namespace

// Shrinks a texture to the longest side allowed and never enlarges it. At 100 % a 36 x 24 texture
// gets the divisor 2 and is drawn 18 x 12, while a 12 x 8 one has target 12, divisor 1 and keeps
// its size.
ImVec2 native_details_pane_icon_draw_size(ImVec2 texture_size) {
  const float longer = std::max(texture_size.x, texture_size.y);
  // A zero longer side would give 0 / 0 below and pass NaN on to the draw list.
  if (!(longer > 0)) return ImVec2(0, 0);
  const float target = std::min(longer, native_scaled(kIconLongestSide));
  const float divisor = std::max(longer / target, 1.0f);
  return ImVec2(texture_size.x / divisor, texture_size.y / divisor);
}

NativeColor native_details_pane_kind_color(FileKind kind) {
  const auto index = static_cast<std::size_t>(static_cast<FileKind::Value>(kind));
  return kind_colors[std::min(index, kind_colors.size() - 1)];
}

// Folders and .desktop files, in any ASCII case, get the loader's sections; a file without an
// extension does not.
bool native_details_loader_shows_entry(const FileEntry& entry) {
  if (entry.is_dir) return true;
  const std::filesystem::path path = entry.path();
  const auto extension = path_extension_view(path);
  return extension && equals_ignoring_ascii_case(*extension, "desktop");
}

void show_details_pane_title_row_with_text(const std::optional<NativeDetailsIconTexture>& icon, const std::string& name,
                                           const FileEntry& entry, NativeDetailsTitleStyle style, ImFont* bold_font) {
  const bool details_pane = style == NativeDetailsTitleStyle::DetailsPane;
  const float points = details_pane ? kDetailsTitlePoints : kInformationTitlePoints;
  ImFont* font = details_pane ? nullptr : bold_font;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing,
                      ImVec2(native_scaled(kTitleRowSpacing), ImGui::GetStyle().ItemSpacing.y));
  // Measured before the title's text size is set, so the row height follows the surrounding text.
  // Icon and name are both centred in it, and the max with 0 keeps a taller one from rising above
  // the row: a box of 20 in a row of 16 starts at offset 0, not -2.
  const float row_height = ImGui::GetFrameHeight();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float box = native_scaled(native_details_pane_icon_box);
  const float box_top = start.y + std::max(0.0f, (row_height - box) / 2);
  ImGui::SetCursorScreenPos(ImVec2(start.x, box_top));
  // The draw list does not move the cursor, so this empty item reserves the icon's place and gives
  // SameLine something to continue from.
  ImGui::Dummy(ImVec2(box, box));
  const ImVec2 box_min = ImGui::GetItemRectMin();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (icon && icon->id != nullptr) {
    const ImVec2 drawn = native_details_pane_icon_draw_size(ImVec2(icon->width, icon->height));
    const ImVec2 image_min(box_min.x + (box - drawn.x) / 2, box_min.y + (box - drawn.y) / 2);
    // The colour is multiplied into the texture, so white pixels take the kind's colour and
    // transparent ones stay transparent.
    draw->AddImage(icon->id, image_min, ImVec2(image_min.x + drawn.x, image_min.y + drawn.y), ImVec2(0, 0),
                   ImVec2(1, 1), native_imgui_color_u32(native_details_pane_kind_color(entry.kind)));
  } else {
    // No picture: the kind's drawn icon of the Details rows. The kinds'
    // emoji glyphs are in none of the interface fonts and came out as "?".
    const float inset = (box - native_row_icon_box_at(native_ui_scale())) / 2;
    paint_native_row_icon(*draw, ImVec2(box_min.x + inset, box_min.y + inset), entry);
  }
  ImGui::SameLine();
  {
    NativeTextSizeScope size(points, font);
    // SameLine leaves the cursor at the icon box's top, so y is worked out again from the row's
    // start. This has to happen inside the size scope, where GetTextLineHeight is that of the
    // title.
    ImGui::SetCursorScreenPos(
        ImVec2(ImGui::GetCursorScreenPos().x, start.y + std::max(0.0f, (row_height - ImGui::GetTextLineHeight()) / 2)));
    ImGui::TextUnformatted(name.c_str());
  }
  native_static_text_accessibility(native_accessibility_tree(), name);
  ImGui::PopStyleVar();
}

void show_details_pane_title_row(const NativeDetailsPaneView& view, const FileEntry& entry) {
  show_title_row(view, entry, NativeDetailsTitleStyle::DetailsPane);
}

void show_preview_file_information_title_row(const NativeDetailsPaneView& view, const FileEntry& entry) {
  show_title_row(view, entry, NativeDetailsTitleStyle::InformationArea);
}

void show_details_pane(const NativeDetailsPaneView& view, const FileEntry& entry, const std::string& kind_label) {
  show_details_pane_title_row(view, entry);
  show_kind_line(kind_label);
  ImGui::Separator();
  show_details_pane_property_grid("details_pane_properties_grid", std::nullopt,
                                  native_details_pane_properties_for_entry(entry));
}

void show_preview_file_information(const NativeDetailsPaneView& view, const FileEntry& entry) {
  show_preview_file_information_title_row(view, entry);
  show_kind_line(native_file_icon_for_kind(entry.kind).label);
  ImGui::Separator();
  // Without a loader, folders and .desktop files also fall back to the plain property rows.
  if (!native_details_loader_shows_entry(entry) || view.loader == nullptr) {
    show_details_pane_property_grid("preview_pane_file_information_grid", std::nullopt,
                                    native_details_pane_properties_for_entry(entry));
    return;
  }
  // Asked again on each draw; nothing is kept here between frames.
  const NativeFolderDetails details = view.loader->details_for(view.repaint, entry.path());
  const auto sections = native_folder_details_sections(entry, details);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (sections[i].title) show_section_title(*sections[i].title, view.bold_font);
    // The sections share one table identifier, so the index is what keeps their ImGui IDs apart.
    show_details_pane_property_grid("preview_pane_folder_information_grid", static_cast<int>(i), sections[i].rows);
  }
}

void show_details_pane_property_grid(const char* identifier, std::optional<int> index,
                                     const std::vector<NativeDetailsPaneProperty>& rows) {
  if (index) ImGui::PushID(*index);
  const float label_width = native_scaled(kLabelCellWidth);
  const float value_minimum = native_scaled(kValueMinimumWidth);
  // ImGui pads both sides of a cell, so half the spacing on each side adds up to the full gap: 8 +
  // 8 = 16 between the columns at 100 %.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding,
                      ImVec2(native_scaled(kGridColumnSpacing) / 2, native_scaled(kGridRowSpacing) / 2));
  // At least 92 + 16 + 40 = 148 points at 100 %; a narrower pane lets the grid overflow instead of
  // squeezing the values to nothing.
  const float width =
      std::max(ImGui::GetContentRegionAvail().x, label_width + native_scaled(kGridColumnSpacing) + value_minimum);
  // EndTable may only follow a BeginTable that returned true, while the style and ID pops below
  // run either way.
  if (ImGui::BeginTable(identifier, 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoPadOuterX,
                        ImVec2(width, 0))) {
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, label_width);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
    NativeTextSizeScope size(kGridTextPoints);
    for (const auto& row : rows) {
      // The height is a minimum; a value that wraps makes its row taller.
      ImGui::TableNextRow(0, native_scaled(kLabelCellHeight));
      ImGui::TableSetColumnIndex(0);
      // Wrap positions are window-local x coordinates, not widths, hence the cursor's x is added.
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + label_width);
      ImGui::TextColored(native_weak_text_color(), "%s", row.label.c_str());
      ImGui::PopTextWrapPos();
      ImGui::TableSetColumnIndex(1);
      const float value_width = std::max(ImGui::GetContentRegionAvail().x, value_minimum);
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + value_width);
      ImGui::TextUnformatted(row.value.c_str());
      ImGui::PopTextWrapPos();
      native_fact_accessibility(native_accessibility_tree(), row.label, row.value);
    }
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  if (index) ImGui::PopID();
}

// Rounds to the nearest 1/32 point: 10.1 * 32 = 323.2 becomes 323, giving 10.09375. Callers round
// before the text scale is applied.
float native_details_round_to_32nd(float points) { return std::round(points * 32.0f) / 32.0f; }

void show_details_empty_selection_message(const std::string& title, const std::string& body,
                                          const NativeDetailsEmptyMessageLayout& layout) {
  space(native_details_round_to_32nd(layout.space_above));
  // An empty item as wide as the indent, followed by SameLine with no spacing, shifts the start of
  // the group. Inside the group each new line returns to that x, so title and body align.
  ImGui::Dummy(ImVec2(native_scaled(native_details_round_to_32nd(layout.indent)), 0));
  ImGui::SameLine(0, 0);
  ImGui::BeginGroup();
  {
    NativeTextSizeScope size(layout.title_points);
    ImGui::TextUnformatted(title.c_str());
  }
  space(native_details_round_to_32nd(layout.gap));
  {
    NativeTextSizeScope size(layout.body_points);
    if (layout.body_weak) {
      ImGui::TextColored(native_weak_text_color(), "%s", body.c_str());
    } else {
      ImGui::TextUnformatted(body.c_str());
    }
  }
  ImGui::EndGroup();
  NativeAccessibilityTree& tree = native_accessibility_tree();
  native_static_text_accessibility(tree, title);
  native_static_text_accessibility(tree, body);
}

}  // namespace quillmere::native
