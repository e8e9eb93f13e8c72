#pragma once
// The keys the file view sorts and groups by. The window keeps one of each
// (with a descending flag for the sort); the Details header, the Sort menu and
// the command line choose them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::native {

enum class NativeSortKey : std::uint8_t { Name = 0, DateModified = 1, Type = 2, Size = 3 };

// None means the view is not grouped.
class NativeGroupKey {
 public:
  enum Value : std::uint8_t { None = 0, Name = 1, Type = 2, DateModified = 3, Size = 4 };

  constexpr NativeGroupKey(Value value = None) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // Trimmed, ASCII case ignored: "none"/"off", "name", "type"/"kind",
  // "date"/"modified"/"date-modified", "size"; anything else gives none.
  static std::optional<NativeGroupKey> from_cli_value(std::string_view text);
  // The key's name in the current language ("sort.none", "sort.name", ...),
  // for the status message after the grouping changed.
  std::string status_label() const;

 private:
  Value value_;
};

}  // namespace quillmere::native
