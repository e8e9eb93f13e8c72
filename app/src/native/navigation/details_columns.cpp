#include "native/navigation/details_columns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::optional<float> parse_float(std::string_view text) {
  text = trim_unicode_whitespace(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string whole_number(float value) { return std::to_string(static_cast<long long>(std::lround(value))); }

}  // namespace

std::optional<NativeDetailsColumnKey> native_details_column_key_from_text(std::string_view text) {
  std::string key = ascii_lower(trim_unicode_whitespace(text));
  if (key == "name") return NativeDetailsColumnKey::Name;
  if (key == "date_modified" || key == "date-modified" || key == "modified") return NativeDetailsColumnKey::DateModified;
  if (key == "type" || key == "kind") return NativeDetailsColumnKey::Type;
  if (key == "size") return NativeDetailsColumnKey::Size;
  if (key == "location") return NativeDetailsColumnKey::Location;
  return std::nullopt;
}

std::string_view native_details_column_key_storage_text(NativeDetailsColumnKey key) {
  switch (key) {
    case NativeDetailsColumnKey::Name:
      return "name";
    case NativeDetailsColumnKey::DateModified:
      return "date_modified";
    case NativeDetailsColumnKey::Type:
      return "type";
    case NativeDetailsColumnKey::Size:
      return "size";
    case NativeDetailsColumnKey::Location:
      return "location";
  }
  return "name";
}

std::optional<NativeDetailsColumnOrder> NativeDetailsColumnOrder::from_storage_value(std::string_view text) {
  std::vector<std::string_view> parts = split(text, ',');
  if (parts.size() != 4) return std::nullopt;
  NativeDetailsColumnOrder order;
  std::array<bool, 5> seen{};
  for (std::size_t i = 0; i < 4; ++i) {
    std::optional<NativeDetailsColumnKey> key = native_details_column_key_from_text(parts[i]);
    if (!key || *key == NativeDetailsColumnKey::Location) return std::nullopt;
    auto index = static_cast<std::size_t>(*key);
    if (seen[index]) return std::nullopt;
    seen[index] = true;
    order.columns[i] = *key;
  }
  return order;
}

std::string NativeDetailsColumnOrder::to_storage_value() const {
  std::string text;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) text.push_back(',');
    text += native_details_column_key_storage_text(columns[i]);
  }
  return text;
}

std::optional<NativeDetailsColumnWidths> NativeDetailsColumnWidths::from_storage_value(std::string_view text) {
  std::optional<float> name, date_modified, type, size;
  for (std::string_view part : split(text, ';')) {
    std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::optional<NativeDetailsColumnKey> key = native_details_column_key_from_text(part.substr(0, equals));
    std::optional<float> value = parse_float(part.substr(equals + 1));
    if (!key || *key == NativeDetailsColumnKey::Location || !value) return std::nullopt;
    switch (*key) {
      case NativeDetailsColumnKey::Name:
        name = value;
        break;
      case NativeDetailsColumnKey::DateModified:
        date_modified = value;
        break;
      case NativeDetailsColumnKey::Type:
        type = value;
        break;
      case NativeDetailsColumnKey::Size:
        size = value;
        break;
      case NativeDetailsColumnKey::Location:
        break;
    }
  }
  if (!name || !type || !size) return std::nullopt;
  NativeDetailsColumnWidths widths;
  widths.name = std::clamp(*name, 180.0f, 1200.0f);
  widths.date_modified = std::clamp(date_modified.value_or(170.0f), 130.0f, 260.0f);
  widths.type = std::clamp(*type, 100.0f, 280.0f);
  widths.size = std::clamp(*size, 72.0f, 180.0f);
  widths.location = 220;
  return widths;
}

std::string NativeDetailsColumnWidths::to_storage_value() const {
  return "name=" + whole_number(name) + ";date_modified=" + whole_number(date_modified) +
         ";type=" + whole_number(type) + ";size=" + whole_number(size);
}

std::optional<NativeDetailsColumnVisibility> NativeDetailsColumnVisibility::from_storage_value(std::string_view text) {
  NativeDetailsColumnVisibility visibility;
  for (std::string_view part : split(text, ';')) {
    std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string key = ascii_lower(trim_unicode_whitespace(part.substr(0, equals)));
    std::string value = ascii_lower(trim_unicode_whitespace(part.substr(equals + 1)));
    bool shown = false;
    if (value == "1" || value == "yes" || value == "on" || value == "true") {
      shown = true;
    } else if (value != "0" && value != "no" && value != "off" && value != "false") {
      return std::nullopt;
    }
    if (key == "date_modified" || key == "date-modified" || key == "modified") {
      visibility.date_modified = shown;
    } else if (key == "type" || key == "kind") {
      visibility.type = shown;
    } else if (key == "size") {
      visibility.size = shown;
    } else {
      return std::nullopt;
    }
  }
  return visibility;
}

std::string NativeDetailsColumnVisibility::to_storage_value() const {
  auto flag = [](bool shown) { return shown ? "1" : "0"; };
  return std::string("date_modified=") + flag(date_modified) + ";type=" + flag(type) + ";size=" + flag(size);
}

}  // namespace quillmere::native
