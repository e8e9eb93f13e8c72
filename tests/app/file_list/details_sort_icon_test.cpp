#include "native/file_list/details_sort_icon.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

TEST(DetailsSortIcon, StandsAfterTheEstimatedTitleCentredOnTheCell) {
  struct Case {
    const char* title;
    float estimated;
    float left;  // with the title at x = 108
  };
  const Case cases[] = {
      {"Name", 30, 143},
      {"Date modified", 97.5f, 211},   // the half point rounds up
      {"Gr\u00f6\u00dfe", 3 * 7.5f + 2 * 14, 108 + 51 + 5},
      {"\u540d\u524d", 28, 141},          // wide characters count 14 each
      {"", 0, 113},
  };
  const NativeRect cell{100, 40, 260, 64};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(native_details_header_estimated_title_width(c.title), c.estimated) << c.title;
    const NativeRect box = native_details_header_sort_icon_rect(cell, 108, c.title);
    EXPECT_EQ(box, (NativeRect{c.left, 46, c.left + 12, 58})) << c.title;
  }
}

}  // namespace
}  // namespace quillmere::native
