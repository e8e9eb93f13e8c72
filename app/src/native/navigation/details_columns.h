#pragma once
// The Details view's columns as the command line and the stored settings
// write them: their order, widths and which optional columns show.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::native {

enum class NativeDetailsColumnKey : std::uint8_t { Name = 0, DateModified = 1, Type = 2, Size = 3, Location = 4 };

// "name"; "date_modified", "date-modified", "modified"; "type", "kind";
// "size"; "location" (trimmed, ASCII case ignored).
std::optional<NativeDetailsColumnKey> native_details_column_key_from_text(std::string_view text);
// "name", "date_modified", "type", "size", "location".
std::string_view native_details_column_key_storage_text(NativeDetailsColumnKey key);

struct NativeDetailsColumnOrder {
  std::array<NativeDetailsColumnKey, 4> columns{NativeDetailsColumnKey::Name, NativeDetailsColumnKey::DateModified,
                                                NativeDetailsColumnKey::Type, NativeDetailsColumnKey::Size};
  // Four comma-separated keys naming Name, Date modified, Type and Size once each.
  static std::optional<NativeDetailsColumnOrder> from_storage_value(std::string_view text);
  std::string to_storage_value() const;
  bool operator==(const NativeDetailsColumnOrder&) const = default;
};

struct NativeDetailsColumnWidths {
  float name = 420;
  float date_modified = 170;
  float type = 150;
  float size = 100;
  float location = 220;
  // "name=420;date_modified=170;type=150;size=100"; name, type and size are
  // required; widths clamped to their limits; Location reset to 220.
  static std::optional<NativeDetailsColumnWidths> from_storage_value(std::string_view text);
  std::string to_storage_value() const;
  bool operator==(const NativeDetailsColumnWidths&) const = default;
};

struct NativeDetailsColumnVisibility {
  bool date_modified = true;
  bool type = true;
  bool size = true;
  // "date_modified=1;type=0;size=1" (also yes/no, on/off, true/false).
  static std::optional<NativeDetailsColumnVisibility> from_storage_value(std::string_view text);
  std::string to_storage_value() const;
  bool operator==(const NativeDetailsColumnVisibility&) const = default;
};

// The Details view's column settings of a window.
struct NativeDetailsColumnsState {
  NativeDetailsColumnWidths details_column_widths;
  NativeDetailsColumnVisibility details_column_visibility;
  NativeDetailsColumnOrder details_column_order;
};

}  // namespace quillmere::native
