#pragma once
// The item information of the right-hand side pane: the details pane's body
// for one selected item, its message when nothing is selected, and the
// information area under the preview (title row, kind line and property
// grids, with the folder and application sections for a folder or a desktop
// application). Drawn every frame into the area given; the side pane's frame
// draws the header and chooses what to show.

#include <imgui.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/file_entry.h"
#include "native/dialogs/details_pane_properties.h"
#include "native/navigation/view_options.h"
#include "native/preview_details/folder_info/folder_details_loader.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

struct NativeDetailsIconTexture {
  ImTextureID id = nullptr;
  float width = 0;  // pixels
  float height = 0;
};

// What the drawing reads of the window.
struct NativeDetailsPaneView {
  NativeViewOptions view_options{};  // for display names
  // The built-in icon of a kind (the row-icon texture cache); none draws the
  // kind's glyph in its place.
  std::function<std::optional<NativeDetailsIconTexture>(FileKind)> kind_icon{};
  ImFont* bold_font = nullptr;                  // weight 700; the current font when none
  NativeFolderDetailsLoader* loader = nullptr;  // asked for a folder in the information area
  NativeRepaintRequest repaint{};               // what the loader's threads call
};

enum class NativeDetailsTitleStyle : std::uint8_t { DetailsPane, InformationArea };

// The icon's size in the 22-point box: its longer side at most 18, a smaller
// texture kept at its size.
ImVec2 native_details_pane_icon_draw_size(ImVec2 texture_size);
inline constexpr float native_details_pane_icon_box = 22;

// The tint of the kind icon in the title row.
NativeColor native_details_pane_kind_color(FileKind kind);

// Whether the information area asks the folder details loader for the
// entry: a folder, or a desktop entry file.
bool native_details_loader_shows_entry(const FileEntry& entry);

// The details pane's single-item body: title row, kind line, separator and
// the seven property rows (no folder sizes, no application sections).
void show_details_pane(const NativeDetailsPaneView& view, const FileEntry& entry, const std::string& kind_label);
void show_details_pane_title_row(const NativeDetailsPaneView& view, const FileEntry& entry);

// The information area of the preview pane. For a folder (or a desktop
// entry) it asks the loader, which marks the loader as wanted in this frame.
void show_preview_file_information(const NativeDetailsPaneView& view, const FileEntry& entry);
void show_preview_file_information_title_row(const NativeDetailsPaneView& view, const FileEntry& entry);

// The shared row of both title styles: the tinted icon centred in its box
// and the name, or the kind's glyph and the name as one label.
void show_details_pane_title_row_with_text(const std::optional<NativeDetailsIconTexture>& icon, const std::string& name,
                                           const FileEntry& entry, NativeDetailsTitleStyle style, ImFont* bold_font);

// Two columns, 16 points between them and 7 between rows: the label in a
// 92 × 18 cell (12-point weak text), the value wrapped in the width left
// (at least 40). The toolkit keeps each grid's layout by its identifier
// (and index).
void show_details_pane_property_grid(const char* identifier, std::optional<int> index,
                                     const std::vector<NativeDetailsPaneProperty>& rows);

struct NativeDetailsEmptyMessageLayout {
  float title_points = 17;
  float body_points = 12.5f;
  float space_above = 7;
  float indent = 16;
  float gap = 2;
  bool body_weak = true;
};

// Spaces of the message are taken to the nearest 1/32 point.
float native_details_round_to_32nd(float points);

// "No selected item" above the summary text, indented.
void show_details_empty_selection_message(const std::string& title, const std::string& body,
                                          const NativeDetailsEmptyMessageLayout& layout = {});

}  // namespace quillmere::native
