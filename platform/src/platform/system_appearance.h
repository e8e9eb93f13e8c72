#pragma once
// The desktop's accessibility and text-size settings, read from GNOME's
// settings where its schemas are installed; elsewhere the defaults (no high
// contrast, text scale 1.0).
#include <optional>

namespace quillmere::platform {

// GNOME's high-contrast setting (org.gnome.desktop.a11y.interface high-contrast).
bool system_high_contrast_enabled();

// GNOME's text-scaling factor (org.gnome.desktop.interface text-scaling-factor),
// or none when it cannot be read.
std::optional<double> system_text_scaling_factor();

}  // namespace quillmere::platform
