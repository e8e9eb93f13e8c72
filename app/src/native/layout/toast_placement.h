#pragma once
// Where the toasts lie: in the band along the bottom of the window that the
// status bar takes (or would take, while it is hidden), so that no row, pane
// or control of the window is under them. One toast is centred on the
// content; with both, the status toast lies left of the centre and the
// activity toast right of it.

#include "native/theme/focus_indicator.h"

namespace quillmere::native {

struct NativeToastRects {
  NativeRect status;
  NativeRect activity;
};

// `band`: the status bar's rectangle; `content_left` and `content_right`:
// the window's content area. A toast is as high as the band less 2 points
// above and below; one alone is the content's width less 32, within 120
// and 520; two share that room with 8 points between them (every size at
// the scale); none is ever wider than the content.
NativeToastRects native_toast_rects(const NativeRect& band, float content_left, float content_right, bool both,
                                    float scale);

}  // namespace quillmere::native
