// The picture that follows the pointer while files are dragged out of the
// window: an override-redirect window whose background is the picture
// (so the server repaints it by itself), cut to the picture's opaque part
// and with no input area, so that the window under the pointer is always
// the one below it.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/x11_clipboard_connection.h"

namespace quillmere::platform {
namespace {

// A channel of 0 to 255 in a true-colour visual's mask.
unsigned long channel(unsigned long mask, unsigned value) {
  // A zero mask has no lowest set bit: the shift would be the full width of the type, which is
  // undefined.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long most = mask >> shift;
  // Scales to the mask's range, rounded to nearest. For the mask 0x3ff00000 the shift is 20 and
  // most is 1023, so 128 becomes 514 before it is shifted into place.
  return ((value * most + 127) / 255) << shift;
}

// Holds for TrueColor visuals, where the masks give each channel's place in the pixel;
// show_drag_image turns other visuals away.
unsigned long pixel_of(const Visual* visual, unsigned red, unsigned green, unsigned blue) {
  return channel(visual->red_mask, red) | channel(visual->green_mask, green) | channel(visual->blue_mask, blue);
}

// The count in the top right corner, in the accent colour, on the
// picture's pixmap and, filled, on its shape mask.
void draw_badge(Display* display, Pixmap picture, Pixmap mask, const Visual* visual, const std::string& text,
                int width) {
  XFontStruct* font = XLoadQueryFont(display, "fixed");
  // Without the font the picture is shown without its count.
  if (font == nullptr) return;
  const int text_width = XTextWidth(font, text.data(), static_cast<int>(text.size()));
  const int height = font->ascent + font->descent + 4;
  // Never narrower than high, so short text gets a full circle. With a height of 17, text 6 wide
  // gives a badge of 17, and text 18 wide gives 26: two round ends joined by a rectangle 9 wide.
  const int badge_width = std::max(text_width + 8, height);
  // On a picture narrower than the badge it starts at the left edge and is cut off on the right.
  const int left = std::max(width - badge_width, 0);
  GC gc = XCreateGC(display, picture, 0, nullptr);
  XSetFont(display, gc, font->fid);
  XSetForeground(display, gc, pixel_of(visual, 0, 120, 215));
  // Arc angles are in 64ths of a degree, so this is a whole circle.
  XFillArc(display, picture, gc, left, 0, height, height, 0, 360 * 64);
  XFillArc(display, picture, gc, left + badge_width - height, 0, height, height, 0, 360 * 64);
  XFillRectangle(display, picture, gc, left + height / 2, 0, static_cast<unsigned>(badge_width - height),
                 static_cast<unsigned>(height));
  XSetForeground(display, gc, pixel_of(visual, 255, 255, 255));
  // The y given is the text's baseline: the ascent below a margin of 2, half of the 4 added to the
  // height.
  XDrawString(display, picture, gc, left + (badge_width - text_width) / 2, 2 + font->ascent, text.data(),
              static_cast<int>(text.size()));
  XFreeGC(display, gc);
  // A GC works only with drawables of its own depth, so the one-bit mask needs another. The same
  // outline is set there, or the badge would be cut away wherever the picture is clear.
  GC mask_gc = XCreateGC(display, mask, 0, nullptr);
  XSetForeground(display, mask_gc, 1);
  XFillArc(display, mask, mask_gc, left, 0, height, height, 0, 360 * 64);
  XFillArc(display, mask, mask_gc, left + badge_width - height, 0, height, height, 0, 360 * 64);
  XFillRectangle(display, mask, mask_gc, left + height / 2, 0, static_cast<unsigned>(badge_width - height),
                 static_cast<unsigned>(height));
  XFreeGC(display, mask_gc);
  XFreeFont(display, font);
}

}  // namespace

// Needs a current drag with its pointer position set. Each early return comes before a window or
// pixmap is stored in the session, and the drag goes on without a picture. The window is created
// unmapped; move_drag_image shows it.
void X11Clipboard::Connection::show_drag_image() {
  DragSession& session = *drag;
  const DragOutImage& image = session.command.offer.image;
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  // Four bytes per pixel are required exactly, since the loop below indexes rgba by width and
  // height alone.
  if (pixels == 0 || image.rgba.size() != pixels * 4) return;
  int shape_event = 0, shape_error = 0;
  if (!XShapeQueryExtension(display, &shape_event, &shape_error)) return;
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  if (visual->c_class != TrueColor || depth < 24) return;
  const Window root = DefaultRootWindow(display);
  const auto width = static_cast<int>(image.width);
  const auto height = static_cast<int>(image.height);

  // The picture over white, its half-transparent edge included; the
  // clear part is cut away by the shape.
  auto* data = static_cast<char*>(std::malloc(pixels * 4));
  if (data == nullptr) return;
  XImage* picture =
      XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, data, image.width, image.height, 32, 0);
  if (picture == nullptr) {
    std::free(data);
    return;
  }
  Pixmap mask = XCreatePixmap(display, root, image.width, image.height, 1);
  GC mask_gc = XCreateGC(display, mask, 0, nullptr);
  // A new pixmap's contents are undefined, so the mask is cleared before the opaque points are
  // set.
  XSetForeground(display, mask_gc, 0);
  XFillRectangle(display, mask, mask_gc, 0, 0, image.width, image.height);
  XSetForeground(display, mask_gc, 1);
  std::vector<XPoint> opaque;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* rgba = image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
      const unsigned alpha = rgba[3];
      // The colour is taken as not yet multiplied by alpha. Black at alpha 128 gives (0 + 255 *
      // 127 + 127) / 255 = 127, a middle grey.
      auto over_white = [alpha](unsigned value) { return (value * alpha + 255 * (255 - alpha) + 127) / 255; };
      XPutPixel(picture, x, y, pixel_of(visual, over_white(rgba[0]), over_white(rgba[1]), over_white(rgba[2])));
      // The mask has one bit per pixel, so alpha is cut at the middle: 128 is kept and 127 is not.
      if (alpha >= 128) opaque.push_back(XPoint{static_cast<short>(x), static_cast<short>(y)});
    }
  }
  // Sent in batches to keep each request small: 10000 points go as 4096, 4096 and 1808.
  for (std::size_t from = 0; from < opaque.size(); from += 4096) {
    const std::size_t count = std::min<std::size_t>(4096, opaque.size() - from);
    XDrawPoints(display, mask, mask_gc, opaque.data() + from, static_cast<int>(count), CoordModeOrigin);
  }
  XFreeGC(display, mask_gc);

  session.image_pixmap = XCreatePixmap(display, root, image.width, image.height, static_cast<unsigned>(depth));
  GC gc = XCreateGC(display, session.image_pixmap, 0, nullptr);
  XPutImage(display, session.image_pixmap, gc, picture, 0, 0, 0, 0, image.width, image.height);
  XFreeGC(display, gc);
  // Frees data too, which is why it had to come from malloc.
  XDestroyImage(picture);
  // Drawn after XPutImage, which would paint over it, and before the mask is applied to the
  // window.
  if (!image.badge.empty()) draw_badge(display, session.image_pixmap, mask, visual, image.badge, width);

  XSetWindowAttributes attributes{};
  // Keeps the window manager from framing or placing the window, so the moves take effect as
  // asked.
  attributes.override_redirect = True;
  attributes.background_pixmap = session.image_pixmap;
  attributes.save_under = True;
  session.hot_x = image.hot_x;
  session.hot_y = image.hot_y;
  // The hot spot is the picture's point under the pointer: with the pointer at 500, 300 and a hot
  // spot of 16, 8 the window is at 484, 292.
  session.image_window = XCreateWindow(display, root, session.root_x - session.hot_x, session.root_y - session.hot_y,
                                       image.width, image.height, 0, depth, InputOutput, visual,
                                       CWOverrideRedirect | CWBackPixmap | CWSaveUnder, &attributes);
  XShapeCombineMask(display, session.image_window, ShapeBounding, 0, 0, mask, ShapeSet);
  // No rectangles with ShapeSet makes the input region empty; it does not remove the shape.
  XShapeCombineRectangles(display, session.image_window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  // The server has already taken the shape from the mask, so the pixmap is no longer needed.
  XFreePixmap(display, mask);
  const Atom type = atom_for("_NET_WM_WINDOW_TYPE");
  const Atom dnd = atom_for("_NET_WM_WINDOW_TYPE_DND");
  XChangeProperty(display, session.image_window, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dnd), 1);
}

void X11Clipboard::Connection::move_drag_image() {
  DragSession& session = *drag;
  if (session.image_window == 0) return;
  XMoveWindow(display, session.image_window, session.root_x - session.hot_x, session.root_y - session.hot_y);
  // Mapped on the first move only, after the window is in place, so that it does not flash at an
  // older position.
  if (!session.image_mapped) {
    XMapRaised(display, session.image_window);
    session.image_mapped = true;
  }
}

// May run twice for one drag, from drag_released and again from end_drag; the zeroed ids make the
// second call do nothing.
void X11Clipboard::Connection::hide_drag_image() {
  DragSession& session = *drag;
  if (session.image_window != 0) XDestroyWindow(display, session.image_window);
  if (session.image_pixmap != 0) XFreePixmap(display, session.image_pixmap);
  session.image_window = 0;
  session.image_pixmap = 0;
  session.image_mapped = false;
}

}  // namespace quillmere::platform
