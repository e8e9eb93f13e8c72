#include "platform/pdf_document.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <mutex>

namespace quillmere::platform {

namespace {

void ignore_poppler_message(const std::string&, void*) {}

void silence_poppler() {
  static std::once_flag once;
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

}  // namespace

struct PdfDocument::State {
  std::vector<char> bytes;  // poppler reads from it for the document's life
  std::unique_ptr<poppler::document> document;
};

PdfDocument::PdfDocument(std::unique_ptr<State> state) : state_(std::move(state)) {}
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

std::optional<PdfDocument> PdfDocument::from_bytes(std::string bytes) {
  silence_poppler();
  auto state = std::make_unique<State>();
  state->bytes.assign(bytes.begin(), bytes.end());
  bytes.clear();
  if (state->bytes.empty()) return std::nullopt;
  state->document.reset(
      poppler::document::load_from_raw_data(state->bytes.data(), static_cast<int>(state->bytes.size())));
  if (!state->document || state->document->is_locked()) return std::nullopt;
  return PdfDocument(std::move(state));
}

std::size_t PdfDocument::page_count() const {
  const int pages = state_->document->pages();
  return pages > 0 ? static_cast<std::size_t>(pages) : 0;
}

std::optional<PdfPageBox> PdfDocument::page_box(std::size_t index) const {
  if (index >= page_count()) return std::nullopt;
  std::unique_ptr<poppler::page> page(state_->document->create_page(static_cast<int>(index)));
  if (!page) return std::nullopt;
  const poppler::rectf box = page->page_rect(poppler::crop_box);
  return PdfPageBox{box.width(), box.height(), degrees_of(page->orientation())};
}

std::optional<std::vector<std::uint8_t>> PdfDocument::render_page(std::size_t index, std::uint32_t width,
                                                                  std::uint32_t height) const {
  const auto box = page_box(index);
  if (!box || width == 0 || height == 0) return std::nullopt;
  std::unique_ptr<poppler::page> page(state_->document->create_page(static_cast<int>(index)));
  if (!page) return std::nullopt;
  const bool turned = box->rotation == 90 || box->rotation == 270;
  const double shown_width = turned ? box->height : box->width;
  const double shown_height = turned ? box->width : box->height;
  if (!(shown_width > 0) || !(shown_height > 0)) return std::nullopt;

  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_image_format(poppler::image::format_argb32);
  renderer.set_paper_color(0xffffffff);
  // Resolutions that make the turned crop box exactly width x height pixels;
  // poppler adds the page's own rotation.
  const double x_resolution = 72.0 * width / shown_width;
  const double y_resolution = 72.0 * height / shown_height;
  poppler::image image = renderer.render_page(page.get(), x_resolution, y_resolution, 0, 0, static_cast<int>(width),
                                              static_cast<int>(height), poppler::rotate_0);
  if (!image.is_valid() || image.width() < static_cast<int>(width) || image.height() < static_cast<int>(height)) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint8_t*>(image.const_data()) +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(image.bytes_per_row());
    std::uint8_t* out = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      // Premultiplied ARGB32 words in native (little-endian) order: B, G,
      // R, A. The paper is opaque; anything the page leaves transparent
      // still comes out white.
      const int uncovered = 255 - row[x * 4 + 3];
      for (int c = 0; c < 3; ++c)
        out[x * 4 + c] = static_cast<std::uint8_t>(std::min(255, row[x * 4 + 2 - c] + uncovered));
      out[x * 4 + 3] = 255;
    }
  }
  return rgba;
}

}  // namespace quillmere::platform
