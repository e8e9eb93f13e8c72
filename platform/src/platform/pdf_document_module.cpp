// The PDF module: poppler behind the calls of pdf_module_calls.h, loaded by
// PdfDocument the first time a PDF is read.

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/pdf_module_calls.h"

namespace quillmere::platform {

namespace {

void ignore_poppler_message(const std::string&, void*) {}

void silence_poppler() {
  static std::once_flag once;
  // The error function is one setting for the whole process, so it is installed once even when
  // several threads open documents together.
  std::call_once(once, [] { poppler::set_debug_error_function(ignore_poppler_message, nullptr); });
}

int degrees_of(poppler::page::orientation_enum orientation) {
  switch (orientation) {
    case poppler::page::landscape: return 90;
    case poppler::page::upside_down: return 180;
    case poppler::page::seascape: return 270;
    case poppler::page::portrait: return 0;
  }
  return 0;
}

// Members are destroyed in reverse order, so the poppler document goes before the bytes it reads.
// With the two fields swapped it would outlive them.
struct Document {
  std::vector<char> bytes;  // poppler reads from it for the document's life
  std::unique_ptr<poppler::document> document;
};

void* open_document(const char* bytes, std::size_t size) {
  silence_poppler();
  if (size == 0) return nullptr;
  auto state = std::make_unique<Document>();
  // This copy lets the caller drop its own bytes once open returns. load_from_raw_data takes no
  // copy, so the vector must not change afterwards.
  state->bytes.assign(bytes, bytes + size);
  state->document.reset(
      poppler::document::load_from_raw_data(state->bytes.data(), static_cast<int>(state->bytes.size())));
  if (!state->document || state->document->is_locked()) return nullptr;
  // Ownership passes to the caller, who gives the pointer to close_document once; on the failure
  // return above the unique_ptr frees everything.
  return state.release();
}

void close_document(void* document) { delete static_cast<Document*>(document); }

std::size_t page_count(const void* document) {
  const int pages = static_cast<const Document*>(document)->document->pages();
  return pages > 0 ? static_cast<std::size_t>(pages) : 0;
}

bool page_box(const void* document, std::size_t index, PdfPageBox* box) {
  // Checked before the cast to int below, so an index past the last page never reaches
  // create_page.
  if (index >= page_count(document)) return false;
  std::unique_ptr<poppler::page> page(
      static_cast<const Document*>(document)->document->create_page(static_cast<int>(index)));
  if (!page) return false;
  const poppler::rectf crop = page->page_rect(poppler::crop_box);
  *box = PdfPageBox{crop.width(), crop.height(), degrees_of(page->orientation())};
  return true;
}

bool render_page(const void* document, std::size_t index, std::uint32_t width, std::uint32_t height,
                 std::vector<std::uint8_t>* rgba) {
  PdfPageBox box;
  if (!page_box(document, index, &box) || width == 0 || height == 0) return false;
  std::unique_ptr<poppler::page> page(
      static_cast<const Document*>(document)->document->create_page(static_cast<int>(index)));
  if (!page) return false;
  const bool turned = box.rotation == 90 || box.rotation == 270;
  const double shown_width = turned ? box.height : box.width;
  const double shown_height = turned ? box.width : box.height;
  // Written as a negated comparison so that NaN is refused too, along with the zero that would
  // divide below.
  if (!(shown_width > 0) || !(shown_height > 0)) return false;

  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_image_format(poppler::image::format_argb32);
  renderer.set_paper_color(0xffffffff);
  // Resolutions that make the turned crop box exactly width x height pixels;
  // poppler adds the page's own rotation.
  const double x_resolution = 72.0 * width / shown_width;
  // A 600 x 800 point box turned by 90 shows as 800 x 600; asked for 1600 x 1200 pixels, both
  // resolutions come to 144. When the requested shape differs from the box's, so do the
  // resolutions, and the page is stretched.
  const double y_resolution = 72.0 * height / shown_height;
  poppler::image image = renderer.render_page(page.get(), x_resolution, y_resolution, 0, 0, static_cast<int>(width),
                                              static_cast<int>(height), poppler::rotate_0);
  // A larger image will do, as only its top left width x height pixels are copied; a smaller one
  // would be read past its end.
  if (!image.is_valid() || image.width() < static_cast<int>(width) || image.height() < static_cast<int>(height)) {
    return false;
  }
  rgba->assign(static_cast<std::size_t>(width) * height * 4, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Rows are stepped by bytes_per_row, which may exceed width * 4 through padding.
    const auto* row = reinterpret_cast<const std::uint8_t*>(image.const_data()) +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(image.bytes_per_row());
    std::uint8_t* out = rgba->data() + static_cast<std::size_t>(y) * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      // Premultiplied ARGB32 words in native (little-endian) order: B, G,
      // R, A. The paper is opaque; anything the page leaves transparent
      // still comes out white.
      const int uncovered = 255 - row[x * 4 + 3];
      // Index 2 - c turns B, G, R into R, G, B. Half-covered red, stored as B 0, G 0, R 128, A
      // 128, has 127 uncovered and comes out as 255, 127, 127.
      for (int c = 0; c < 3; ++c)
        out[x * 4 + c] = static_cast<std::uint8_t>(std::min(255, row[x * 4 + 2 - c] + uncovered));
      out[x * 4 + 3] = 255;
    }
  }
  return true;
}

constexpr PdfModuleCalls kCalls{open_document, close_document, page_count, page_box, render_page};

}  // namespace

}  // namespace quillmere::platform

// The table is read by its layout alone, so it is handed out only for an equal stamp; otherwise
// the answer is null.
extern "C" __attribute__((visibility("default"))) const void* quillmere_module_calls(const char* stamp) {
  return std::strcmp(stamp, QUILLMERE_MODULE_STAMP) == 0 ? &quillmere::platform::kCalls : nullptr;
}
