/*
 * Checks the three ways a view mode turns into text or is read from it, and the defaults of the
 * view options. Tokens are strict and must survive a round trip, command line words are lenient
 * about case, outer white space and short forms, and label keys pick the text for menus and the
 * status bar.
 */
#include "native/file_list/file_view_mode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "native/navigation/view_options.h"

namespace quillmere::native {
namespace {

// The round trip covers each mode, so a new one without a matching token fails here. "large" is a
// good command line word but not a token, and case matters too.
TEST(FileViewModeTest, TokensRoundTripForEveryMode) {
  for (auto mode : NativeFileViewMode::all) {
    const NativeFileViewMode view_mode(mode);
    EXPECT_EQ(NativeFileViewMode::from_token(view_mode.token()), std::optional<NativeFileViewMode>(mode))
        << view_mode.token();
  }
  EXPECT_EQ(NativeFileViewMode(NativeFileViewMode::ExtraLargeIcons).token(), "extra-large-icons");
  EXPECT_EQ(NativeFileViewMode::from_token("large"), std::nullopt);  // tokens are exact
  EXPECT_EQ(NativeFileViewMode::from_token("Details"), std::nullopt);
}

// Input is trimmed and compared without regard to case, but only whole, known spellings match.
// "extra", "extra-large" and "ExtraLargeIcons" are accepted, while "extralarge" and the form with
// inner spaces are not.
TEST(FileViewModeTest, CommandLineWords) {
  struct Case {
    std::string_view text;
    std::optional<NativeFileViewMode::Value> mode;
  };
  const Case cases[] = {
      {"  Large-Icons ", NativeFileViewMode::LargeIcons},
      {"LARGE", NativeFileViewMode::LargeIcons},
      {"\u3000details\t", NativeFileViewMode::Details},  // Unicode white space is trimmed
      {"detail", NativeFileViewMode::Details},
      {"tile", NativeFileViewMode::Tiles},
      {"tiles", NativeFileViewMode::Tiles},
      {"extra", NativeFileViewMode::ExtraLargeIcons},
      {"extra-large", NativeFileViewMode::ExtraLargeIcons},
      {"ExtraLargeIcons", NativeFileViewMode::ExtraLargeIcons},
      {"smallicons", NativeFileViewMode::SmallIcons},
      {"medium", NativeFileViewMode::MediumIcons},
      {"content", NativeFileViewMode::Content},
      {"list", NativeFileViewMode::List},
      {"extra large icons", std::nullopt},
      {"extralarge", std::nullopt},
      {"icons", std::nullopt},
      {"grid", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"l\xC3\xAEst", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parsed = NativeFileViewMode::from_cli_value(c.text);
    // Split into two branches because an empty result must not be dereferenced; the ASSERT guards
    // the other branch in the same way.
    if (!c.mode) {
      EXPECT_EQ(parsed, std::nullopt) << c.text;
    } else {
      ASSERT_TRUE(parsed.has_value()) << c.text;
      EXPECT_EQ(static_cast<NativeFileViewMode::Value>(*parsed), *c.mode) << c.text;
    }
  }
}

// status_bar_label_key always equals the menu key, while status_label_key has its own text for two
// modes, so the two similar names cannot be swapped.
TEST(FileViewModeTest, StatusLabelsDifferFromMenuLabelsOnlyForDetailsAndLargeIcons) {
  for (auto mode : NativeFileViewMode::all) {
    const NativeFileViewMode view_mode(mode);
    EXPECT_EQ(view_mode.status_bar_label_key(), view_mode.menu_label_key());
    const bool differs = mode == NativeFileViewMode::Details || mode == NativeFileViewMode::LargeIcons;
    EXPECT_EQ(view_mode.status_label_key() != view_mode.menu_label_key(), differs) << view_mode.token();
  }
  EXPECT_EQ(NativeFileViewMode(NativeFileViewMode::Details).status_label_key(), "view.status_details");
  EXPECT_EQ(NativeFileViewMode(NativeFileViewMode::LargeIcons).status_label_key(), "view.status_large_icons");
}

// Changing a single field of the copy must make it unequal, which shows that group_key takes part
// in the comparison.
TEST(ViewOptionsTest, DefaultsAndEquality) {
  NativeViewOptions options;
  EXPECT_FALSE(options.show_extensions);
  EXPECT_TRUE(options.hide_protected_os_files);
  EXPECT_EQ(options.file_view_mode, NativeFileViewMode::Details);
  NativeViewOptions other = options;
  EXPECT_EQ(options, other);
  other.group_key = NativeGroupKey::Size;
  EXPECT_NE(options, other);
}

}  // namespace
}  // namespace quillmere::native
