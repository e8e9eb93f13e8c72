#pragma once
// The usage block of a drive on the General page of Properties: used and
// free space side by side, a bar filled with the used share, the capacity
// below it.

#include <cstdint>
#include <optional>
#include <string>

#include "native/dialogs/properties_summary.h"

namespace quillmere::native {

struct NativePropertiesDriveUsageVisual {
  std::string used_label;
  std::string free_label;
  std::string capacity_label;
  std::uint16_t used_share = 0;  // per ten thousand, at most 10000
  std::uint16_t free_share = 0;  // 10000 minus the used share
  bool operator==(const NativePropertiesDriveUsageVisual&) const = default;
};

// None when the summary has no drive part.
std::optional<NativePropertiesDriveUsageVisual> native_properties_drive_usage_visual(
    const NativePropertiesSummary& summary);

// The three lines of the block: "Used space: 1.5 GB", "Free space: …",
// "Capacity: …".
struct NativeDriveUsageTexts {
  std::string used;
  std::string free;
  std::string capacity;
};
NativeDriveUsageTexts native_drive_usage_texts(const NativePropertiesDriveUsageVisual& visual,
                                               const NativePropertiesDriveSummary& drive);

// The bar: as wide as the available width, but 220 to 340 points, 14 high,
// filled to the used share.
inline constexpr float native_drive_usage_bar_height = 14;
float native_drive_usage_bar_width(float available_width);
float native_drive_usage_bar_fraction(const NativePropertiesDriveUsageVisual& visual);

// Draws nothing without a drive part; otherwise 6 points of space, the
// block in its own top-down scope, and 6 points of space.
void show_properties_drive_usage_visual(const NativePropertiesSummary& summary,
                                        const std::optional<NativePropertiesDriveUsageVisual>& visual);

}  // namespace quillmere::native
