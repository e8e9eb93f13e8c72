/*
 * Checks the theme code from the words a user may type or store, through the choice between an
 * explicit mode and the system's settings, to the colours written into a style. Text scales, the
 * focus ring's geometry, the spoken region names and the watcher for display changes are checked
 * beside it. Most cases are plain input and output, but applying visuals also sets process-wide
 * current visuals, so the checks that read those depend on the apply call just before them. Time
 * and the system setting are passed in, so no test has to wait.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "native/localization/language.h"
#include "native/localization/localization.h"
#include "native/theme/accessibility_display_observer.h"
#include "native/theme/focus_indicator.h"
#include "native/theme/text_scale.h"
#include "native/theme/theme_mode.h"
#include "native/theme/visuals.h"

namespace quillmere::native {
namespace {

using Mode = NativeWindows11ThemeMode;

TEST(NativeThemeMode, CommandLineAndStoredWords) {
  // The two parsers agree on the mode and differ in what they tell about a missing one. From the
  // command line "system" and "sepia" both give nothing, while the stored form marks "system" as
  // readable and "sepia" or an empty text as not. Case, outer spaces and the spelling variants of
  // high contrast make no difference.
  const struct {
    const char* text;
    std::optional<Mode> cli;
    bool stored_readable;
    std::optional<Mode> stored;
  } cases[] = {
      {"light", Mode::Light, true, Mode::Light},
      {" DARK ", Mode::Dark, true, Mode::Dark},
      {"HIGH-CONTRAST", Mode::HighContrast, true, Mode::HighContrast},
      {"contrast-theme", Mode::HighContrast, true, Mode::HighContrast},
      {"highcontrast", Mode::HighContrast, true, Mode::HighContrast},
      {"system", std::nullopt, true, std::nullopt},
      {"Current-System", std::nullopt, true, std::nullopt},
      {"auto", std::nullopt, true, std::nullopt},
      {"", std::nullopt, false, std::nullopt},
      {"sepia", std::nullopt, false, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_theme_mode_from_cli_value(c.text), c.cli) << c.text;
    const auto stored = native_theme_mode_from_storage_value(c.text);
    EXPECT_EQ(stored.readable, c.stored_readable) << c.text;
    EXPECT_EQ(stored.mode, c.stored) << c.text;
  }
  // The empty optional, which follows the system, is part of the round trip: it must be stored as
  // a word that reads back as readable, not as an empty text.
  for (const auto mode : {std::optional<Mode>{}, std::optional(Mode::Light), std::optional(Mode::Dark),
                          std::optional(Mode::HighContrast)}) {
    const auto round_trip = native_theme_mode_from_storage_value(native_theme_mode_storage_value(mode));
    EXPECT_TRUE(round_trip.readable);
    EXPECT_EQ(round_trip.mode, mode);
  }
}

TEST(NativeThemeMode, ToggleAndEffectiveMode) {
  EXPECT_EQ(native_toggled_theme_mode(Mode::Dark), Mode::Light);
  EXPECT_EQ(native_toggled_theme_mode(Mode::Light), Mode::Dark);
  // Only Dark toggles to Light. High contrast and an unset mode both go to Dark, so a toggle
  // always ends in an explicit mode.
  EXPECT_EQ(native_toggled_theme_mode(Mode::HighContrast), Mode::Dark);
  EXPECT_EQ(native_toggled_theme_mode(std::nullopt), Mode::Dark);

  // The arguments are the explicit mode, the system's high contrast and the system's dark
  // preference, and they win in that order. Here Light holds against both system flags.
  EXPECT_EQ(native_effective_theme_mode(Mode::Light, true, true), Mode::Light);
  EXPECT_EQ(native_effective_theme_mode(std::nullopt, true, false), Mode::HighContrast);
  EXPECT_EQ(native_effective_theme_mode(std::nullopt, false, false), Mode::Light);
  EXPECT_EQ(native_effective_theme_mode(std::nullopt, false, true), Mode::Dark);
}

TEST(NativeTextScale, CommandLineValues) {
  // A small bare number is a factor and a large one a percentage: "1.5" and "150" both give 1.5,
  // and "10" is ten times, held to 2.0, not 10 %, which would give 1.0. Results stay within 1.0 to
  // 2.0, so "5%" becomes 1.0. Text that is no number gives nothing, but "nan" does parse and falls
  // back to 1.0.
  const struct {
    const char* text;
    std::optional<float> scale;
  } cases[] = {{"150", 1.5f}, {"150%", 1.5f}, {"1.5", 1.5f}, {"125%", 1.25f}, {" 125 % ", 1.25f}, {"3", 2.0f},
               {"0.5", 1.0f}, {"10", 2.0f},   {"5%", 1.0f},  {"abc", std::nullopt}, {"", std::nullopt},
               {"%", std::nullopt}, {"1.5x", std::nullopt}, {"nan", 1.0f},
               // The same number rule as the window size: a leading "+" is allowed, once.
               {"+150", 1.5f}, {"+150%", 1.5f}, {"+-150", std::nullopt}, {"++1.5", std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(native_windows11_text_scale_from_cli_value(c.text), c.scale) << c.text;
  }
}

TEST(NativeTextScale, SystemScaleOnlyReplacesAnUnsetOne) {
  // The flag tells whether the scale came from the command line. A scale of 1.0 without it counts
  // as unset and takes the system's 1.4. With the flag, or with a value such as 1.2, the app's own
  // scale stays.
  EXPECT_EQ(native_effective_text_scale(1.0f, false, 1.4f), 1.4f);
  EXPECT_EQ(native_effective_text_scale(1.0f, false, 3.0f), 2.0f);
  EXPECT_EQ(native_effective_text_scale(1.0f, true, 1.4f), 1.0f);
  EXPECT_EQ(native_effective_text_scale(1.2f, false, 1.4f), 1.2f);
  EXPECT_EQ(native_effective_text_scale(NAN, false, 1.0f), 1.0f);

  const auto styles = native_windows11_text_styles(1.5f);
  // Base sizes times the scale: 9 * 1.5 = 13.5 and 18 * 1.5 = 27. Below, a scale of 5 is held to
  // 2, so 13 becomes 26.
  EXPECT_EQ(styles[0].size, 13.5f);
  EXPECT_EQ(styles[3].size, 27.0f);
  EXPECT_EQ(styles[4].family, NativeFontFamily::Monospace);
  EXPECT_EQ(native_windows11_text_styles(5.0f)[1].size, 26.0f);
}

TEST(NativeWindows11Visuals, ModesWriteTheirColoursIntoTheStyle) {
  // A new ImGuiStyle starts with the toolkit's dark colours, so the light check passes only if the
  // call wrote them. No context is needed.
  ImGuiStyle style;
  native_apply_windows11_visuals_to_style(style, Mode::Light);
  EXPECT_FALSE(native_style_is_dark(style));
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_Text]), IM_COL32(32, 32, 32, 255));
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_WindowBg]), IM_COL32(243, 243, 243, 255));

  // Applied over the light style, so whatever the earlier mode set must be overwritten.
  native_apply_windows11_visuals_to_style(style, Mode::HighContrast);
  EXPECT_TRUE(native_style_is_dark(style));
  EXPECT_EQ(style.WindowBorderSize, 2);
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_Header]), IM_COL32(255, 255, 0, 255));

  // Following the system: the desktop's preference, high contrast over it,
  // and back to the preference (never the last style's darkness) when the
  // contrast setting goes off.
  ImGuiStyle followed;
  EXPECT_EQ(apply_native_windows11_visuals_with_system_contrast(followed, std::nullopt, false, false), Mode::Light);
  EXPECT_EQ(apply_native_windows11_visuals_with_system_contrast(followed, std::nullopt, false, true), Mode::Dark);
  EXPECT_TRUE(native_style_is_dark(followed));
  EXPECT_EQ(apply_native_windows11_visuals_with_system_contrast(followed, std::nullopt, true, false), Mode::HighContrast);
  // This and the next check read the process-wide visuals left by the high contrast call above, so
  // they must stay ahead of the next apply.
  EXPECT_EQ(native_current_windows11_visuals().hyperlink, (NativeColor{0, 255, 255, 255}));
  EXPECT_EQ(native_selected_text_color(), IM_COL32(0, 0, 0, 255));  // readable on the yellow selection
  EXPECT_EQ(apply_native_windows11_visuals_with_system_contrast(followed, std::nullopt, false, false), Mode::Light);
  EXPECT_FALSE(native_style_is_dark(followed));
  // An explicit mode wins although the system asks for both high contrast and dark.
  EXPECT_EQ(apply_native_windows11_visuals_with_system_contrast(followed, Mode::Light, true, true), Mode::Light);
  EXPECT_EQ(native_windows11_visuals(Mode::Dark).hyperlink, native_accent_color);
}

TEST(NativeFocusIndicator, RingStaysInsideTheClipArea) {
  // The ring is the rectangle grown by 2 points on each side, and a shift aims for 2 points inside
  // the clip area. In the first case {0, 40, 50, 60} grows to {-2, 38, 52, 62} and moves right by
  // 4, which gives {2, 38, 56, 62}. The size never changes, only the place.
  const NativeRect clip{0, 0, 200, 100};
  // Touching the left edge: moved right so the whole stroke shows.
  EXPECT_EQ(native_focus_indicator_rect({0, 40, 50, 60}, clip), (NativeRect{2, 38, 56, 62}));
  // Would have to move down 8 points: stays.
  EXPECT_EQ(native_focus_indicator_rect({20, -4, 50, 20}, clip), (NativeRect{18, -6, 52, 22}));
  // Down 4 points is allowed, 6 is not.
  EXPECT_EQ(native_focus_indicator_rect({20, 0, 50, 20}, clip), (NativeRect{18, 2, 52, 26}));
  EXPECT_EQ(native_focus_indicator_rect({20, -2, 50, 20}, clip), (NativeRect{18, -4, 52, 22}));
  // Wider than the limit: left as it is.
  EXPECT_EQ(native_focus_indicator_rect({-10, 40, 210, 60}, clip), (NativeRect{-12, 38, 212, 62}));
}

TEST(NativeFocusRegion, SpokenNames) {
  const auto english = [](const char* key) { return std::string(native_text_for_language(NativeLanguage::English, key)); };
  // GTEST_SKIP returns from the test, so the English literals below are compared only where they
  // can match.
  if (native_system_language() != NativeLanguage::English) GTEST_SKIP() << "names follow the process language";
  EXPECT_EQ(native_focus_region_accessibility_label(NativeFocusRegion::CommandBar, false), "App bar buttons");
  EXPECT_EQ(native_focus_region_accessibility_label(NativeFocusRegion::AddressBar, false), english("common.address_bar"));
  // The flag chooses the name of the one region that the two panes share.
  EXPECT_EQ(native_focus_region_accessibility_label(NativeFocusRegion::PreviewOrDetailsPane, true), "Details pane");
  EXPECT_EQ(native_focus_region_accessibility_label(NativeFocusRegion::PreviewOrDetailsPane, false), "Preview pane");
}

TEST(NativeAccessibilityDisplayChangeObserver, ChangeSetsFlagAndAsksForRepaint) {
  bool setting = false;
  int repaints = 0;
  auto flag = std::make_shared<std::atomic<bool>>(false);
  // The callbacks hold references to setting and repaints. The observer is declared after both, so
  // it is destroyed before them.
  auto observer = NativeAccessibilityDisplayChangeObserver::install(
      flag, [&] { ++repaints; }, [&] { return setting; });
  // Taken after install, so the poll at two seconds is more than a second past any read made
  // there.
  const auto start = NativeAccessibilityDisplayChangeObserver::Clock::now();
  // This poll reads the setting, finds it unchanged and so leaves the flag alone. It also starts
  // the one-second wait that the poll at 2.5 seconds falls into.
  observer->poll(start + std::chrono::seconds(2));
  EXPECT_FALSE(flag->load());
  setting = true;
  observer->poll(start + std::chrono::milliseconds(2500));  // under a second since the last read
  EXPECT_FALSE(flag->load());
  observer->poll(start + std::chrono::seconds(4));
  // Taking the flag clears it, as a consumer would. Of the three polls only this last one saw a
  // change, hence one repaint.
  EXPECT_TRUE(flag->exchange(false));
  EXPECT_EQ(repaints, 1);
}

TEST(NativeFileEntryDisplayTextTreatment, DimmedNamesUseTheWeakTextColour) {
  ImGuiStyle style;
  native_apply_windows11_visuals_to_style(style, Mode::Light);
  // The second field is the dimming: 96 is the weaker grey, 32 the normal text colour of the light
  // style.
  EXPECT_EQ((NativeFileEntryDisplayTextTreatment{"a", true}.text_color(style)), IM_COL32(96, 96, 96, 255));
  EXPECT_EQ((NativeFileEntryDisplayTextTreatment{"a", false}.text_color(style)), IM_COL32(32, 32, 32, 255));
}

}  // namespace
}  // namespace quillmere::native
