// The readers of the stored folder options take the older and hand-edited
// forms too, not only what the writer puts down; what they cannot read gives
// nothing, and the caller keeps its default.
#include "native/folder_options/folder_options_values.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

using Start = NativeFolderOptionsStartLocation;
using Browse = NativeFolderOptionsBrowseFoldersMode;
using Mode = NativeFolderOptionsSearchMode;

TEST(FolderOptionsValues, StartLocationAndBrowseModeReadTheirWordsExactly) {
  const struct {
    const char* stored;
    std::optional<Start> start;
  } starts[] = {
      {" This PC ", Start::ThisPc}, {"this-pc", Start::ThisPc}, {"thispc", Start::ThisPc},
      {"Home", Start::Home},        {"home", Start::Home},      {"Last folder", Start::LastFolder},
      {"this pc", std::nullopt},    {"HOME", std::nullopt},     {"", std::nullopt},
  };
  for (const auto& c : starts) {
    EXPECT_EQ(native_folder_options_start_location_from_storage_value(c.stored), c.start) << '"' << c.stored << '"';
  }
  const struct {
    const char* stored;
    std::optional<Browse> mode;
  } browses[] = {
      {"same", Browse::SameWindow},
      {" same-window\n", Browse::SameWindow},
      {"Open each folder in the same window", Browse::SameWindow},
      {"own", Browse::OwnWindow},
      {"new-window", Browse::OwnWindow},
      {"Open each folder in its own window", Browse::OwnWindow},
      {"Same-Window", std::nullopt},
      {"window", std::nullopt},
  };
  for (const auto& c : browses) {
    EXPECT_EQ(native_folder_options_browse_folders_from_storage_value(c.stored), c.mode) << '"' << c.stored << '"';
  }
}

TEST(FolderOptionsValues, PrivacyReadsTheOldSwitchAndEachNamedSwitchAlone) {
  const struct {
    const char* stored;
    std::optional<NativeFolderOptionsPrivacyOptions> options;
  } cases[] = {
      // The older single switch governs the recent files only.
      {"false", NativeFolderOptionsPrivacyOptions{false, true}},
      {" true ", NativeFolderOptionsPrivacyOptions{true, true}},
      // A switch not named stays on; the value's letter case does not count.
      {"recent-files=FALSE", NativeFolderOptionsPrivacyOptions{false, true}},
      {"frequent-folders=false", NativeFolderOptionsPrivacyOptions{true, false}},
      {"recent-files=false;frequent-folders=false", NativeFolderOptionsPrivacyOptions{false, false}},
      {" recent-files = true ; frequent-folders= False ", NativeFolderOptionsPrivacyOptions{true, false}},
      // Later parts win; anything but "true" is off.
      {"recent-files=false;recent-files=TRUE", NativeFolderOptionsPrivacyOptions{true, true}},
      {"recent-files=yes", NativeFolderOptionsPrivacyOptions{false, true}},
      {"recent-files=false;colour=blue", NativeFolderOptionsPrivacyOptions{false, true}},
      // Naming neither switch is not a privacy value.
      {"colour=blue", std::nullopt},
      {"", std::nullopt},
      {"FALSE", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NativeFolderOptionsPrivacyOptions::from_storage_value(c.stored), c.options) << '"' << c.stored << '"';
  }
}

TEST(FolderOptionsValues, SearchNeedsItsModeFirstAndReadsTheSwitchesAsWritten) {
  const struct {
    const char* stored;
    std::optional<NativeFolderOptionsSearchOptions> options;
  } cases[] = {
      {"always-contents;compressed=TrUe", NativeFolderOptionsSearchOptions{Mode::AlwaysContents, false, true}},
      // A blank before the switch's name: the part names no switch.
      {"always-contents; compressed=true", NativeFolderOptionsSearchOptions{Mode::AlwaysContents, false, false}},
      {" indexed ", NativeFolderOptionsSearchOptions{Mode::Indexed, false, false}},
      {"indexed;system-directories= true ;compressed=false",
       NativeFolderOptionsSearchOptions{Mode::Indexed, true, false}},
      {"indexed;compressed=true;compressed=no", NativeFolderOptionsSearchOptions{Mode::Indexed, false, false}},
      {"indexed;whatever;system-directories=TRUE", NativeFolderOptionsSearchOptions{Mode::Indexed, true, false}},
      {"indexed;compressed=", NativeFolderOptionsSearchOptions{Mode::Indexed, false, false}},
      // The mode decides: without one of the two there is no value at all.
      {"Indexed;compressed=true", std::nullopt},
      {"contents;system-directories=true", std::nullopt},
      {";compressed=true", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NativeFolderOptionsSearchOptions::from_storage_value(c.stored), c.options) << '"' << c.stored << '"';
  }
}

TEST(FolderOptionsValues, WhatTheWriterPutsDownReadsBack) {
  for (const bool recent : {false, true}) {
    for (const bool frequent : {false, true}) {
      const NativeFolderOptionsPrivacyOptions privacy{recent, frequent};
      EXPECT_EQ(NativeFolderOptionsPrivacyOptions::from_storage_value(privacy.storage_value()), privacy);
      const NativeFolderOptionsSearchOptions search{recent ? Mode::AlwaysContents : Mode::Indexed, recent, frequent};
      EXPECT_EQ(NativeFolderOptionsSearchOptions::from_storage_value(search.storage_value()), search);
    }
  }
}

}  // namespace
}  // namespace quillmere::native
