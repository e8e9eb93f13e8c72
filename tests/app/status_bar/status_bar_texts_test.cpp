/*
 * Checks three pure pieces of the status bar: the count and size text, the progress fraction of
 * background work, and the colour of error text. Inputs are built by hand and the current time is
 * passed in, so the results do not depend on a window, a disk or the speed of the machine.
 */
#include "native/status_bar/status_bar_texts.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

// An empty size means the size is unknown, which is not the same as a file of 0 bytes.
FileEntry file(const char* path, std::optional<std::uint64_t> size) {
  FileEntry entry;
  entry.set_path(path);
  entry.size = size;
  return entry;
}

FileEntry folder(const char* path) {
  FileEntry entry;
  entry.set_path(path);
  entry.is_dir = true;
  return entry;
}

TEST(StatusBarTexts, CountsAndSizes) {
  const std::vector<FileEntry> entries{file("/d/a", 1), file("/d/b", 2), file("/d/c", 3), folder("/d/f"),
                                       file("/d/quick", std::nullopt)};
  struct Case {
    std::vector<fs::path> selected;
    std::size_t displayed;
    const char* text;
  };
  // With nothing selected the text uses the displayed count, not the length of the listing. With a
  // selection it counts the selected paths and adds up the sizes it knows: three files and a
  // folder give 4 items and 1 + 2 + 3 = 6 bytes. If no size is known, that part is left out.
  const Case cases[] = {
      {{}, 1, "1 item"},
      {{}, 5, "5 items"},
      {{}, 0, "0 items"},
      {{"/d/a", "/d/b", "/d/c", "/d/f"}, 5, "4 items selected, 6 bytes"},
      {{"/d/a"}, 5, "1 item selected, 1 byte"},
      {{"/d/f"}, 5, "1 item selected"},                      // a folder has no size
      {{"/d/quick", "/d/f"}, 5, "2 items selected"},         // nor does a quick listing's entry
      {{"/elsewhere/x", "/d/c"}, 5, "2 items selected, 3 bytes"},  // not in the listing: counted, no size
  };
  for (const Case& c : cases) {
    EXPECT_EQ(native_status_bar_count_text(c.selected, entries, c.displayed), c.text);
  }
}

TEST(StatusBarTexts, TheActivityBarShowsAfter120Milliseconds) {
  const auto now = NativeInstant::clock::now();
  using ms = std::chrono::milliseconds;
  // Builds an activity that started the given age before now. Without a value for ran it is still
  // running; otherwise it finished that long after its start.
  const auto activity = [&](ms age, std::optional<ms> ran, std::uint64_t done, std::uint64_t total) {
    NativeBackgroundActivity a;
    a.started = now - age;
    if (ran) a.finished = a.started + *ran;
    a.done = done;
    a.total = total;
    return a;
  };
  EXPECT_EQ(native_background_activity_fraction(std::vector{activity(ms(100), std::nullopt, 1, 2)}, now),
            std::nullopt);
  EXPECT_FLOAT_EQ(*native_background_activity_fraction(std::vector{activity(ms(150), std::nullopt, 3, 12)}, now),
                  0.25f);
  // A total of 0 must give an empty bar, not a division by zero.
  EXPECT_FLOAT_EQ(*native_background_activity_fraction(std::vector{activity(ms(150), std::nullopt, 0, 0)}, now), 0);
  // One that finished within 120 ms never shows; one that ran longer counts.
  EXPECT_EQ(native_background_activity_fraction(std::vector{activity(ms(300), ms(50), 5, 5)}, now), std::nullopt);
  // The first ran 200 ms and still counts after finishing, so 5 + 0 of 5 + 5 gives 0.5. The
  // running one alone would give 0.
  EXPECT_FLOAT_EQ(*native_background_activity_fraction(
                      std::vector{activity(ms(300), ms(200), 5, 5), activity(ms(200), std::nullopt, 0, 5)}, now),
                  0.5f);
  // More done than planned stops at a full bar instead of 3.
  EXPECT_FLOAT_EQ(*native_background_activity_fraction(std::vector{activity(ms(150), std::nullopt, 9, 3)}, now), 1);
  const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
  // The largest 64-bit value plus 1 wraps to 0, so plain integer sums would lose all the progress
  // here.
  EXPECT_FLOAT_EQ(*native_background_activity_fraction(
                      std::vector{activity(ms(150), std::nullopt, huge, huge), activity(ms(150), std::nullopt, 1, 1)},
                      now),
                  1);
}

TEST(StatusBarTexts, TheErrorRedStaysReadableOnEveryTheme) {
  const NativeColor red{180, 36, 36, 255};
  const NativeColor themes[] = {{243, 243, 243, 255}, {31, 31, 31, 255}, {0, 0, 0, 255}};
  for (const NativeColor& background : themes) {
    EXPECT_GE(native_contrast_ratio(native_status_error_color(background), background), 4.5) << int(background.r);
  }
  // The light theme keeps the red; black (high contrast) takes the lighter one.
  EXPECT_EQ(native_status_error_color(themes[0]), red);
  EXPECT_NE(native_status_error_color(themes[2]), red);
  // The plain red reaches a contrast of just about 3.2 on black, which is why that theme needs
  // another shade.
  EXPECT_LT(native_contrast_ratio(red, themes[2]), 4.5);
  // Black on white is the largest possible ratio, (1 + 0.05) / (0 + 0.05) = 21, and anchors the
  // scale the other checks rely on.
  EXPECT_NEAR(native_contrast_ratio({255, 255, 255, 255}, {0, 0, 0, 255}), 21, 1e-9);
}

}  // namespace
}  // namespace quillmere::native
