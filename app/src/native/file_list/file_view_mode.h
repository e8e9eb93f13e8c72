#pragma once
// The eight ways the file view lays out a folder, with their text tokens (the
// values of the stored settings and the per-folder view modes), the texts the
// command line accepts and their names in the current language.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::native {

class NativeFileViewMode {
 public:
  enum Value : std::uint8_t {
    Details = 0,
    List = 1,
    SmallIcons = 2,
    MediumIcons = 3,
    LargeIcons = 4,
    ExtraLargeIcons = 5,
    Tiles = 6,
    Content = 7,
  };

  constexpr NativeFileViewMode(Value value = Details) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // Every mode in value order.
  static constexpr std::array<Value, 8> all{Details,    List,            SmallIcons, MediumIcons,
                                            LargeIcons, ExtraLargeIcons, Tiles,      Content};

  // "details", "list", "small-icons", ... "content".
  std::string_view token() const;
  // Exactly one of the eight tokens; anything else gives none.
  static std::optional<NativeFileViewMode> from_token(std::string_view token);
  // The lenient reading of "--view-mode" and QUILLMERE_INITIAL_VIEW_MODE:
  // trimmed, ASCII case ignored, a few short forms ("large", "tile").
  static std::optional<NativeFileViewMode> from_cli_value(std::string_view text);

  // The icon views (Small to Extra large icons).
  bool is_icon_view() const { return value_ >= SmallIcons && value_ <= ExtraLargeIcons; }

  // The text keys of the View menu, the status message and the status bar.
  std::string_view menu_label_key() const;
  std::string_view status_label_key() const;
  std::string_view status_bar_label_key() const;
  // Those texts in the current language.
  std::string menu_label() const;
  std::string status_label() const;
  std::string status_bar_label() const;

 private:
  Value value_;
};

}  // namespace quillmere::native
