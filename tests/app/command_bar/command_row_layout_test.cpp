// The row under the title bar at a text scale: at 100 % in a usual window
// nothing changes (labels, one line); a larger scale or a narrower window
// first drops the labels, then gives the address and search controls their
// own line, and never leaves them less than their least room.

#include <gtest/gtest.h>

#include <vector>

#include "native/command_bar/command_bar_layout.h"

namespace quillmere::native {
namespace {

struct Bar {
  std::array<NativeCommandBarItem, 10> items = native_command_bar_primary_items(NativeCommandBarAvailability{});
  std::vector<float> labels;
  explicit Bar(float scale) {
    // Labels measured at about 7 points a character at 100 %.
    for (const NativeCommandBarItem& item : items) labels.push_back(7.0f * scale * item.label.size());
  }
};

TEST(CommandRowLayout, LabelsGoFirstThenTheAddressRowWrapsThenTheSearchBox) {
  struct Case {
    float scale, row;
    bool labels, wrapped, search_wrapped;
  };
  const Case cases[] = {
      {1, 1600, true, false, false},                               // the usual window
      {2, 3200, true, false, false},                               // the same window at twice the scale and size
      {1, 784, true, true, false},                                 // an 800-pixel window
      {2, 1400, true, true, false},                                // the labels fit, the address row does not
      {2, 1000, false, true, true},  {1, 444, false, true, true},  // the narrowest window
      {2, 444, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " at " << c.scale);
    const Bar bar(c.scale);
    const NativeCommandRowLayout layout = native_command_row_layout(bar.items, bar.labels, c.row, c.scale);
    EXPECT_EQ(layout.labels_shown, c.labels);
    EXPECT_EQ(layout.address_row_wrapped, c.wrapped);
    EXPECT_EQ(layout.search_row_wrapped, c.search_wrapped);
    EXPECT_EQ(layout.lines(), 1 + int(c.wrapped) + int(c.search_wrapped));
  }
}

TEST(CommandRowLayout, TheAddressAndSearchControlsAlwaysGetTheirLeastRoom) {
  for (const float scale : {1.0f, 1.25f, 1.5f, 2.0f}) {
    const Bar bar(scale);
    bool was_wrapped = false;
    for (float row = 2400; row >= 300; row -= 20) {
      const NativeCommandRowLayout layout = native_command_row_layout(bar.items, bar.labels, row, scale);
      if (!layout.address_row_wrapped) {
        EXPECT_GE(row - layout.bar_width - 2, (172 + 270) * scale) << row << " at " << scale;
      } else if (!layout.search_row_wrapped) {
        // On their own line, the search box keeps room for its hint.
        const NativeAddressSearchWidths widths = native_address_search_widths(row, scale);
        EXPECT_GE(widths.search_box, 160 * scale) << row << " at " << scale;
        EXPECT_LE(172 * scale + widths.address + widths.search, row + 3) << row << " at " << scale;
      } else {
        const NativeAddressSearchWidths widths = native_address_search_wrapped_widths(row, scale);
        EXPECT_LE(widths.search_box, row) << row << " at " << scale;
      }
      // Labels come back only with room.
      if (!layout.labels_shown) {
        EXPECT_GT(native_command_bar_width(bar.items, bar.labels, true, scale), row);
      }
      // Narrowing never brings the controls back onto the bar's line.
      EXPECT_FALSE(was_wrapped && !layout.address_row_wrapped) << row << " at " << scale;
      was_wrapped = layout.address_row_wrapped;
    }
  }
}

TEST(CommandRowLayout, ButtonsWithoutRoomGoIntoTheMoreMenuFromTheLast) {
  for (const float scale : {1.0f, 1.5f, 2.0f}) {
    const Bar bar(scale);
    std::size_t was_shown = bar.items.size();
    for (float row = 1600; row >= 40; row -= 4) {
      SCOPED_TRACE(::testing::Message() << "row " << row << " at " << scale);
      const NativeCommandRowLayout layout = native_command_row_layout(bar.items, bar.labels, row, scale);
      // Buttons go only once the labels have.
      if (layout.labels_shown) {
        EXPECT_EQ(layout.shown_items, bar.items.size());
      }
      // The bar fits while its "..." menu alone does.
      if (row >= 32 * scale) {
        EXPECT_LE(layout.bar_width, row);
      }
      EXPECT_LE(layout.shown_items, was_shown);
      was_shown = layout.shown_items;
      // What is left out is the bar's end, the "..." menu always drawn.
      EXPECT_TRUE(native_command_bar_item_drawn(bar.items.size() - 1, layout.shown_items, bar.items.size()));
      if (layout.shown_items < bar.items.size()) {
        EXPECT_FLOAT_EQ(layout.bar_width, native_command_bar_width(bar.items, bar.labels, false, layout.shown_items,
                                                                   scale));
      }
    }
    EXPECT_EQ(was_shown, 0u);
  }
  // The narrowest window at twice the scale keeps the first buttons; a
  // separator stands only between two buttons drawn.
  const Bar bar(2);
  const NativeCommandRowLayout narrow = native_command_row_layout(bar.items, bar.labels, 444, 2);
  EXPECT_GT(narrow.shown_items, 0u);
  EXPECT_LT(narrow.shown_items, bar.items.size() - 1);
  EXPECT_FLOAT_EQ(native_command_bar_width(bar.items, bar.labels, false, 1, 2), (32 + 4 + 32) * 2);
  EXPECT_FLOAT_EQ(native_command_bar_width(bar.items, bar.labels, false, 0, 2), 32 * 2);
}

TEST(CommandRowLayout, AddressAndSearchWidthsKeepTheirRatiosAtEveryScale) {
  for (const float width : {300.0f, 442.0f, 600.0f, 900.0f, 1400.0f}) {
    const NativeAddressSearchWidths base = native_address_search_widths(width, 1);
    EXPECT_GE(base.search_box, 80);
    EXPECT_GE(base.address, 190);
    for (const float scale : {1.5f, 2.0f}) {
      const NativeAddressSearchWidths scaled = native_address_search_widths(width * scale, scale);
      EXPECT_NEAR(scaled.address, base.address * scale, 1) << width << " at " << scale;
      EXPECT_NEAR(scaled.search_box, base.search_box * scale, 1) << width << " at " << scale;
    }
  }
  // The boxes share what is there: never more than the row at its least.
  const NativeAddressSearchWidths at_least = native_address_search_widths(442, 1);
  EXPECT_LE(at_least.address + at_least.search, 442 - 172 + 0.01f);
}

}  // namespace
}  // namespace quillmere::native
