// The SVG module: librsvg and cairo behind the calls of svg_module_calls.h,
// loaded by native_render_svg the first time a drawing is drawn.

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "native/preview_details/svg_module_calls.h"

namespace quillmere::native {

namespace {

// Gives back one reference rather than destroying the object, which lives on while librsvg or GIO
// still holds another.
struct GObjectDeleter {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using GObjectPointer = std::unique_ptr<T, GObjectDeleter>;

// The drawing's own proportions: its width and height in pixels, else its
// viewBox, else a square.
std::pair<double, double> intrinsic_proportions(RsvgHandle* handle) {
  double width = 0, height = 0;
  // The call fails when the size cannot be expressed in pixels, as with percentages. The checks
  // above zero keep a degenerate size away from the scaling in size_for.
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 && height > 0) {
    return {width, height};
  }
  gboolean has_width = FALSE, has_height = FALSE, has_view_box = FALSE;
  RsvgLength width_length{}, height_length{};
  RsvgRectangle view_box{};
  rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &width_length, &has_height, &height_length, &has_view_box,
                                       &view_box);
  if (has_view_box && view_box.width > 0 && view_box.height > 0) return {view_box.width, view_box.height};
  return {1, 1};
}

NativeSvgModuleOutcome render(const char* svg, std::size_t svg_size, const char* base_file,
                              std::pair<std::uint32_t, std::uint32_t> (*size_for)(double, double, std::uint32_t),
                              std::uint32_t box, NativeColorImage* image, std::string* message) {
  // The null destroy function means the stream borrows the bytes, so `svg` must stay valid while
  // the handle is read from it.
  GObjectPointer<GInputStream> stream(
      g_memory_input_stream_new_from_data(svg, static_cast<gssize>(svg_size), nullptr));
  GObjectPointer<GFile> base(g_file_new_for_path(base_file));
  // Shared by loading and drawing. GLib expects it to be null on entry, which holds for the second
  // call because a failed load has already returned.
  GError* error = nullptr;
  GObjectPointer<RsvgHandle> handle(
      rsvg_handle_new_from_stream_sync(stream.get(), base.get(), RSVG_HANDLE_FLAGS_NONE, nullptr, &error));
  if (!handle) {
    *message = error && error->message ? error->message : "SVG could not be read";
    if (error) g_error_free(error);
    return NativeSvgModuleOutcome::Unreadable;
  }
  // Must come before the proportions are read, since physical units convert through it: a width of
  // 1in counts as 96 pixels.
  rsvg_handle_set_dpi(handle.get(), 96.0);

  const auto [w, h] = intrinsic_proportions(handle.get());
  const auto [width, height] = size_for(w, h, box);

  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
  // Owned before the status check because cairo reports failure through an error surface, not a
  // null pointer, and this way the early returns release it too.
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface_owned(surface, cairo_surface_destroy);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return NativeSvgModuleOutcome::OutOfMemory;
  cairo_t* context = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  const gboolean drawn = rsvg_handle_render_document(handle.get(), context, &viewport, &error);
  cairo_destroy(context);
  if (!drawn) {
    *message = error && error->message ? error->message : "SVG could not be drawn";
    if (error) g_error_free(error);
    return NativeSvgModuleOutcome::Undrawable;
  }
  // Cairo may still hold back drawing, so it has to be flushed before the pixels are read
  // directly.
  cairo_surface_flush(surface);

  *image = NativeColorImage{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Cairo may pad its rows, so the source advances by `stride`, while the output is packed at
    // four bytes a pixel.
    const unsigned char* row = data + static_cast<std::size_t>(y) * stride;
    std::uint8_t* out = image->rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      // Premultiplied BGRA words, little-endian.
      const unsigned alpha = row[x * 4 + 3];
      for (int c = 0; c < 3; ++c) {
        // Turns BGRA into RGBA: c = 0 reads red from byte 2, c = 1 green from byte 1, c = 2 blue
        // from byte 0.
        const unsigned value = row[x * 4 + 2 - c];
        // Undoes the premultiplication with rounding: value 64 at alpha 128 gives (16320 + 64) /
        // 128 = 128. Alpha 0 is handled apart to avoid dividing by zero, and the cap keeps a value
        // above its alpha within a byte.
        out[x * 4 + c] = alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (value * 255 + alpha / 2) / alpha));
      }
      out[x * 4 + 3] = static_cast<std::uint8_t>(alpha);
    }
  }
  return NativeSvgModuleOutcome::Drawn;
}

constexpr NativeSvgModuleCalls kCalls{render};

}  // namespace

}  // namespace quillmere::native

// The table leaves as an untyped pointer that native_render_svg casts back, so both sides must
// agree on its layout. A stamp that differs from the one built in gets null instead of the table.
extern "C" __attribute__((visibility("default"))) const void* quillmere_module_calls(const char* stamp) {
  return std::strcmp(stamp, QUILLMERE_MODULE_STAMP) == 0 ? &quillmere::native::kCalls : nullptr;
}
