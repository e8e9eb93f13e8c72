// The toasts' rectangles in the status bar's band: inside the band and the
// content at every width and scale, side by side without touching when both
// show, and the same shape at 200 % as at 100 % in a window twice as wide.

#include "native/layout/toast_placement.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

bool inside(const NativeRect& inner, const NativeRect& outer) {
  return inner.min_x >= outer.min_x - 0.01f && inner.max_x <= outer.max_x + 0.01f &&
         inner.min_y >= outer.min_y - 0.01f && inner.max_y <= outer.max_y + 0.01f;
}

TEST(ToastPlacement, InsideTheBandAndTheContentAtEveryWidthAndScale) {
  for (const float scale : {1.0f, 1.5f, 2.0f}) {
    for (const float width : {200.0f, 460.0f, 800.0f, 1680.0f}) {
      SCOPED_TRACE(::testing::Message() << width << " wide at " << scale);
      const NativeRect band{0, 600, width, 600 + 34 * scale};
      const NativeRect content{10, 0, width - 10, 600 + 34 * scale};
      const NativeToastRects one = native_toast_rects(band, content.min_x, content.max_x, false, scale);
      EXPECT_TRUE(inside(one.status, band) && inside(one.status, content));
      EXPECT_GT(one.status.height(), 0);
      EXPECT_NEAR((one.status.min_x + one.status.max_x) / 2, width / 2, 0.01f);
      const NativeToastRects two = native_toast_rects(band, content.min_x, content.max_x, true, scale);
      EXPECT_TRUE(inside(two.status, content) && inside(two.activity, content));
      EXPECT_LT(two.status.max_x, two.activity.min_x);
      EXPECT_EQ(two.status.min_y, two.activity.min_y);
    }
  }
}

TEST(ToastPlacement, TwiceTheScaleInTwiceTheWindowIsTwiceTheSize) {
  const NativeRect band{0, 700, 1000, 734};
  const NativeRect doubled{0, 1400, 2000, 1468};
  for (const bool both : {false, true}) {
    const NativeToastRects small = native_toast_rects(band, 0, 1000, both, 1);
    const NativeToastRects large = native_toast_rects(doubled, 0, 2000, both, 2);
    EXPECT_NEAR(large.status.width(), 2 * small.status.width(), 0.01f);
    EXPECT_NEAR(large.status.height(), 2 * small.status.height(), 0.01f);
    EXPECT_NEAR(large.activity.min_x, 2 * small.activity.min_x, 0.01f);
  }
}

}  // namespace
}  // namespace quillmere::native
