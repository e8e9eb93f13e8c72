/*
 * Works out and draws the block that shows how full a drive is.
 * native_properties_drive_usage_visual turns a summary into labels and shares, and
 * show_properties_drive_usage_visual later draws them together with the same summary's drive
 * texts. The pure helpers for texts, bar width and bar fraction keep the arithmetic apart from the
 * toolkit calls. Nothing is kept between frames.
 */
#include "native/dialogs/drive_usage.h"

#include <imgui.h>

#include <algorithm>

#include "native/localization/localization.h"
#include "native/theme/text_scale.h"
#include "native/theme/text_size_scope.h"
#include "native/theme/visuals.h"

namespace quillmere::native {
namespace {

constexpr float kBlockGap = 6;
constexpr float kExtraSpaceBetweenLabels = 10;
constexpr float kMinimumBarWidth = 220;
constexpr float kMaximumBarWidth = 340;

// The style table is asked for at scale 1, so the size is in unscaled points; 9 stands in when the
// table has no Small entry.
float small_text_points() {
  for (const auto& style : native_windows11_text_styles(1.0f)) {
    if (style.style == NativeTextStyle::Small) return style.size;
  }
  return 9;
}

void show_usage_block(const NativePropertiesDriveUsageVisual& visual, const NativePropertiesDriveSummary& drive) {
  const NativeDriveUsageTexts texts = native_drive_usage_texts(visual, drive);
  // The two labels centred in a row of the toolkit's interactive height.
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(texts.used.c_str());
  ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x + kExtraSpaceBetweenLabels);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(texts.free.c_str());

  const float width = native_drive_usage_bar_width(ImGui::GetContentRegionAvail().x);
  // Filled in the accent colour, as the desktop draws a drive's usage.
  ImGui::PushStyleColor(ImGuiCol_PlotHistogram, native_imgui_color(native_accent_color));
  // The toolkit fills a progress bar with the PlotHistogram colour, hence the push above. The
  // empty overlay text keeps it from writing its own percentage on the bar.
  ImGui::ProgressBar(native_drive_usage_bar_fraction(visual), ImVec2(width, native_drive_usage_bar_height), "");
  ImGui::PopStyleColor();

  // The scope lasts until the function returns, so anything drawn after this line is small too;
  // the labels and the bar must stay above it.
  NativeTextSizeScope small(small_text_points());
  ImGui::TextUnformatted(texts.capacity.c_str());
}

}  // namespace

std::optional<NativePropertiesDriveUsageVisual> native_properties_drive_usage_visual(
    const NativePropertiesSummary& summary) {
  if (!summary.drive) return std::nullopt;
  NativePropertiesDriveUsageVisual visual;
  visual.used_label = native_text("dialog.properties.used_space");
  visual.free_label = native_text("dialog.properties.free_space");
  visual.capacity_label = native_text("dialog.properties.capacity");
  // The cap also protects the subtraction below: 12000 becomes 10000 and leaves 0 free instead of
  // wrapping around, while 2500 leaves 7500.
  visual.used_share = std::min<std::uint16_t>(summary.drive->used_per_ten_thousand, 10000);
  visual.free_share = static_cast<std::uint16_t>(10000 - visual.used_share);
  return visual;
}

NativeDriveUsageTexts native_drive_usage_texts(const NativePropertiesDriveUsageVisual& visual,
                                               const NativePropertiesDriveSummary& drive) {
  return {visual.used_label + ": " + drive.used, visual.free_label + ": " + drive.free,
          visual.capacity_label + ": " + drive.capacity};
}

float native_drive_usage_bar_width(float available_width) {
  // Written as a negated comparison so that a NaN width also gets the minimum. 100 gives 220, 300
  // stays 300 and 500 gives 340.
  if (!(available_width >= kMinimumBarWidth)) return kMinimumBarWidth;
  return std::min(available_width, kMaximumBarWidth);
}

float native_drive_usage_bar_fraction(const NativePropertiesDriveUsageVisual& visual) {
  // Capped again because a visual can be filled in by hand; 2500 gives 0.25 and the result never
  // exceeds 1.
  return static_cast<float>(std::min<std::uint16_t>(visual.used_share, 10000)) / 10000.0f;
}

void show_properties_drive_usage_visual(const NativePropertiesSummary& summary,
                                        const std::optional<NativePropertiesDriveUsageVisual>& visual) {
  if (!summary.drive || !visual) return;
  ImGui::Dummy(ImVec2(0, kBlockGap));
  ImGui::BeginGroup();
  show_usage_block(*visual, *summary.drive);
  ImGui::EndGroup();
  ImGui::Dummy(ImVec2(0, kBlockGap));
}

}  // namespace quillmere::native
