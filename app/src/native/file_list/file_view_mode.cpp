/*
 * Translates a view mode to and from text. Going out, the mode's numeric value indexes one table
 * row that holds its token and its three label keys, and the label methods pass such a key to
 * native_text on each call. Coming in, stored tokens are matched exactly against that same table,
 * while command line words are first normalised and then looked up in a separate, wider list. Both
 * readers return no value for unknown text, so the caller chooses the fallback.
 */
#include "native/file_list/file_view_mode.h"

#include "native/localization/localization.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

struct ModeTexts {
  std::string_view token;
  std::string_view menu_label_key;
  std::string_view status_label_key;
  std::string_view status_bar_label_key;
};

// Rows must stay in the order of NativeFileViewMode::Value, because the value is the index:
// LargeIcons is 4 and picks the fifth row. The status key differs from the menu key only for
// details and large icons.
constexpr std::array<ModeTexts, 8> mode_texts{{
    {"details", "view.details", "view.status_details", "view.details"},
    {"list", "view.list", "view.list", "view.list"},
    {"small-icons", "view.small_icons", "view.small_icons", "view.small_icons"},
    {"medium-icons", "view.medium_icons", "view.medium_icons", "view.medium_icons"},
    {"large-icons", "view.large_icons", "view.status_large_icons", "view.large_icons"},
    {"extra-large-icons", "view.extra_large_icons", "view.extra_large_icons", "view.extra_large_icons"},
    {"tiles", "view.tiles", "view.tiles", "view.tiles"},
    {"content", "view.content", "view.content", "view.content"},
}};

struct CliWord {
  std::string_view word;
  NativeFileViewMode::Value mode;
};

// Words must be lower case, since the input is lowered before the comparison and a capital here
// would never match.
constexpr std::array<CliWord, 19> cli_words{{
    {"details", NativeFileViewMode::Details},
    {"detail", NativeFileViewMode::Details},
    {"list", NativeFileViewMode::List},
    {"small-icons", NativeFileViewMode::SmallIcons},
    {"smallicons", NativeFileViewMode::SmallIcons},
    {"small", NativeFileViewMode::SmallIcons},
    {"medium-icons", NativeFileViewMode::MediumIcons},
    {"mediumicons", NativeFileViewMode::MediumIcons},
    {"medium", NativeFileViewMode::MediumIcons},
    {"large-icons", NativeFileViewMode::LargeIcons},
    {"largeicons", NativeFileViewMode::LargeIcons},
    {"large", NativeFileViewMode::LargeIcons},
    {"extra-large-icons", NativeFileViewMode::ExtraLargeIcons},
    {"extralargeicons", NativeFileViewMode::ExtraLargeIcons},
    {"extra-large", NativeFileViewMode::ExtraLargeIcons},
    {"extra", NativeFileViewMode::ExtraLargeIcons},
    {"tiles", NativeFileViewMode::Tiles},
    {"tile", NativeFileViewMode::Tiles},
    {"content", NativeFileViewMode::Content},
}};

// Does no range check, so the mode must hold one of the values 0 to 7.
const ModeTexts& texts_of(NativeFileViewMode mode) { return mode_texts[static_cast<std::size_t>(mode)]; }

}  // namespace

std::string_view NativeFileViewMode::token() const { return texts_of(*this).token; }

std::optional<NativeFileViewMode> NativeFileViewMode::from_token(std::string_view token) {
  for (Value mode : all) {
    // Case and spaces count here: "Details" or " list" gives no mode.
    if (texts_of(mode).token == token) return mode;
  }
  return std::nullopt;
}

std::optional<NativeFileViewMode> NativeFileViewMode::from_cli_value(std::string_view text) {
  // Normalising first lets " Large " become "large" and find LargeIcons.
  const std::string word = ascii_lower(trim_unicode_whitespace(text));
  // Blank input means no choice was made, which differs from choosing the default Details.
  if (word.empty()) return std::nullopt;
  for (const auto& entry : cli_words) {
    if (entry.word == word) return entry.mode;
  }
  return std::nullopt;
}

std::string_view NativeFileViewMode::menu_label_key() const { return texts_of(*this).menu_label_key; }
std::string_view NativeFileViewMode::status_label_key() const { return texts_of(*this).status_label_key; }
std::string_view NativeFileViewMode::status_bar_label_key() const { return texts_of(*this).status_bar_label_key; }

std::string NativeFileViewMode::menu_label() const { return native_text(menu_label_key()); }
std::string NativeFileViewMode::status_label() const { return native_text(status_label_key()); }
std::string NativeFileViewMode::status_bar_label() const { return native_text(status_bar_label_key()); }

}  // namespace quillmere::native
