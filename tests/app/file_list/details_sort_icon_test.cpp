#include "native/file_list/details_sort_icon.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

TEST(DetailsSortIcon, StandsFivePointsAfterTheTitleCentredOnTheCell) {
  struct Case {
    float title_width;
    float left;  // with the title at x = 108
  };
  const Case cases[] = {
      {40, 153},
      {40.25f, 154},  // a part of a point rounds up
      {0, 113},
      {-3, 113},      // never before the title
  };
  const NativeRect cell{100, 40, 260, 64};
  for (const Case& c : cases) {
    const NativeRect box = native_details_header_sort_icon_rect(cell, 108, c.title_width);
    EXPECT_EQ(box, (NativeRect{c.left, 46, c.left + 12, 58})) << c.title_width;
  }
}

}  // namespace
}  // namespace quillmere::native
