/*
 * Checks how stored or typed texts become start values: view flags, group key, view mode and
 * window size. The readers differ in strictness. The flag reader passes over pieces it does not
 * know and still reports success, while the readers of the group key and the window size return no
 * value for a text they cannot use. The run options build on such readers: a text that does not
 * parse leaves the option as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "native/localization/localization.h"
#include "native/navigation/run_options.h"
#include "native/navigation/sort_and_group_keys.h"
#include "native/navigation/view_options.h"
#include "native/navigation/view_options_storage.h"
#include "native/navigation/window_size.h"

namespace quillmere::native {
namespace {

// The whole text is compared, so a changed default, a renamed flag or a new order fails here.
// Reading starts from fresh defaults, where hidden files are off, so the final comparison holds
// only if the text was really applied.
TEST(ViewOptionsStorage, WrittenInTheFixedOrderAndReadBack) {
  NativeViewOptions options;
  options.show_hidden = true;
  options.hide_empty_drives = false;
  const std::string stored = native_folder_options_view_storage_value(options);
  EXPECT_EQ(stored,
            "show-hidden=true;show-extensions=false;show-git-checkout-excluded=false;full-path-title=false;"
            "show-status-bar=true;item-check-boxes=false;always-icons=false;thumbnail-icons=true;compact-view=false;"
            "show-hover-bars=true;show-drive-letters=false;hide-empty-drives=false;hide-protected-os-files=true;"
            "preview-handlers=true;show-libraries=false;pop-up-descriptions=true;folder-tip-size=true");
  NativeViewOptions read;
  EXPECT_TRUE(read.apply_folder_options_storage_value(stored));
  EXPECT_EQ(read, options);
}

// The result tells whether the text held anything at all, not whether a flag changed: only blank
// texts return false. A flag that is not named keeps its value. A known flag with any value other
// than "true" is turned off, so "show-status-bar=1" hides a bar that is shown by default. Empty
// pieces between semicolons are skipped.
TEST(ViewOptionsStorage, ReadsOnlyExactNamesAndTakesTrueInAnyCase) {
  struct Case {
    const char* text;
    bool applied;
    bool show_hidden;
    bool show_status_bar;
  };
  const NativeViewOptions defaults;
  const Case cases[] = {
      {"   ", false, false, true},                             // blank: nothing
      {"", false, false, true},
      {"show-hidden=TRUE", true, true, true},                 // any letter case
      {"show-status-bar=1", true, false, false},               // not "true": false
      {"show-status-bar=", true, false, false},
      {"show-status-bar= yes ", true, false, false},
      {"show-hidden= true ", true, true, true},               // the value is trimmed
      {" show-hidden=true", true, false, true},                // a blank before the name
      {"Show-Hidden=true", true, false, true},                 // names are case-sensitive
      {"not-a-flag=true", true, false, true},                  // unknown, but applied
      {"show-hidden", true, false, true},                      // no "="
      {"show-hiddenx=true;show-hidden=true", true, true, true},
      {"show-hidden=true;;show-status-bar=false;", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    NativeViewOptions options;
    EXPECT_EQ(options.apply_folder_options_storage_value(c.text), c.applied);
    EXPECT_EQ(options.show_hidden, c.show_hidden);
    EXPECT_EQ(options.show_status_bar, c.show_status_bar);
    // None of the rows names this flag, so it must keep its default throughout.
    EXPECT_EQ(options.compact_view, defaults.compact_view);
  }
}

// Words are trimmed and read in any letter case, with aliases such as "off" for none and "kind"
// for type. The date takes a hyphen here; "date_modified", the spelling the stored column order
// writes, is refused. A blank text gives no key at all, which is not the same as the key None.
TEST(GroupKey, WordsOfTheCommandLineAndTheEnvironment) {
  struct Case {
    const char* text;
    std::optional<NativeGroupKey::Value> expected;
  };
  const Case cases[] = {
      {"none", NativeGroupKey::None},  {"Off", NativeGroupKey::None},           {" name ", NativeGroupKey::Name},
      {"KIND", NativeGroupKey::Type},  {"type", NativeGroupKey::Type},          {"date", NativeGroupKey::DateModified},
      {"modified", NativeGroupKey::DateModified}, {"Date-Modified", NativeGroupKey::DateModified},
      {"size", NativeGroupKey::Size},  {"date_modified", std::nullopt},         {"", std::nullopt},
      {"   ", std::nullopt},           {"sizes", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto key = NativeGroupKey::from_cli_value(c.text);
    // Both sides must agree on having a value before either is dereferenced below.
    ASSERT_EQ(key.has_value(), c.expected.has_value());
    if (key) {
      EXPECT_EQ(NativeGroupKey::Value(*key), *c.expected);
    }
  }
}

// The expected labels are looked up by key instead of spelled out, so the wording can change
// without touching this test.
TEST(GroupKey, StatusLabelsComeFromTheSortTexts) {
  EXPECT_EQ(NativeGroupKey(NativeGroupKey::None).status_label(), native_text("sort.none"));
  EXPECT_EQ(NativeGroupKey(NativeGroupKey::DateModified).status_label(), native_text("sort.date_modified"));
  EXPECT_EQ(NativeGroupKey(NativeGroupKey::Size).status_label(), native_text("sort.size"));
}

// Both options get a value first, so that a bad text which cleared them would be noticed: "bogus"
// must leave Name and Tiles, while "kind" and "details" replace them.
TEST(RunOptions, AnEnvironmentValueReplacesTheOptionOnlyWhenItParses) {
  NativeRunOptions options;
  options.initial_group_key = NativeGroupKey::Name;
  options.initial_view_mode = NativeFileViewMode::Tiles;
  EXPECT_EQ(NativeRunOptions::with_initial_group_key_value(options, "bogus").initial_group_key, NativeGroupKey::Name);
  EXPECT_EQ(NativeRunOptions::with_initial_group_key_value(options, "kind").initial_group_key, NativeGroupKey::Type);
  EXPECT_EQ(NativeRunOptions::with_initial_view_mode_value(options, "bogus").initial_view_mode,
            NativeFileViewMode::Tiles);
  EXPECT_EQ(NativeRunOptions::with_initial_view_mode_value(options, "details").initial_view_mode,
            NativeFileViewMode::Details);
}

// The separator is "x" in either case or a comma, and blanks around the numbers are dropped. Each
// side is raised on its own to at least 460 by 700, so "300 X 300" gives 460 by 700, while 1024 by
// 768 stays. Raising applies only to usable numbers: zero, negative, infinite and NaN sides refuse
// the whole text, as does a third number.
TEST(WindowSize, ParsedWithItsSeparatorsAndRaisedToTheMinimum) {
  struct Case {
    const char* text;
    std::optional<std::pair<float, float>> expected;
  };
  const Case cases[] = {
      {"1280x800", std::pair(1280.0f, 800.0f)}, {"300 X 300", std::pair(460.0f, 700.0f)},
      {"1024,768", std::pair(1024.0f, 768.0f)}, {" 1600.5 x 900 ", std::pair(1600.5f, 900.0f)},
      {"0x800", std::nullopt},                  {"-5x800", std::nullopt},
      {"800", std::nullopt},                    {"infx800", std::nullopt},
      {"900x600x2", std::nullopt},              {"x", std::nullopt},
      {"nanx800", std::nullopt},                {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(native_window_inner_size_from_cli_value(c.text), c.expected);
  }
}

}  // namespace
}  // namespace quillmere::native
