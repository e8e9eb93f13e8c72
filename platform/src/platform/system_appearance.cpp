/*
 * Reads two desktop settings through GSettings. Each public function opens its settings object at
 * its first call and keeps it for the life of the process, but asks it for the current value at
 * each call. A failed lookup is kept as null too, so a schema installed later goes unnoticed until
 * the program restarts.
 */
#include "platform/system_appearance.h"

#include <gio/gio.h>

#include <cmath>

namespace quillmere::platform {
namespace {

// g_settings_new aborts on a schema or key that is not installed, so both are
// looked up first.
GSettings* open_settings_with_key(const char* schema_id, const char* key) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  // The default source is null when no compiled schemas are found.
  if (source == nullptr) return nullptr;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, schema_id, TRUE);
  if (schema == nullptr) return nullptr;
  const bool has_key = g_settings_schema_has_key(schema, key);
  g_settings_schema_unref(schema);
  if (!has_key) return nullptr;
  return g_settings_new(schema_id);
}

}  // namespace

bool system_high_contrast_enabled() {
  static GSettings* const settings = open_settings_with_key("org.gnome.desktop.a11y.interface", "high-contrast");
  return settings != nullptr && g_settings_get_boolean(settings, "high-contrast");
}

std::optional<double> system_text_scaling_factor() {
  static GSettings* const settings = open_settings_with_key("org.gnome.desktop.interface", "text-scaling-factor");
  if (settings == nullptr) return std::nullopt;
  const double factor = g_settings_get_double(settings, "text-scaling-factor");
  // NaN, infinity, zero and negative numbers count as unreadable, so a caller gets a usable factor
  // or none.
  if (!std::isfinite(factor) || factor <= 0) return std::nullopt;
  return factor;
}

}  // namespace quillmere::platform
