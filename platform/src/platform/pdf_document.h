#pragma once
// PDF documents in place of CoreGraphics' PDF pages, through poppler: open a
// document, read a page's crop box and rotation, draw a page on opaque white
// paper into a bitmap of a given size. poppler's own messages are silenced.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_result.h"

namespace quillmere::platform {

struct PdfPageBox {
  double width = 0;  // the crop box, points, before rotation
  double height = 0;
  int rotation = 0;  // degrees clockwise, as poppler keeps it (0, 90, 180 or 270)
};

class PdfDocument {
 public:
  // None when the bytes are not a PDF poppler can open, or the document is
  // locked by a password.
  static std::optional<PdfDocument> from_bytes(std::string bytes);

  PdfDocument(PdfDocument&&) noexcept;
  PdfDocument& operator=(PdfDocument&&) noexcept;
  ~PdfDocument();

  std::size_t page_count() const;
  // None for an index past the last page.
  std::optional<PdfPageBox> page_box(std::size_t index) const;
  // The page's crop box, turned by its rotation, drawn to fill exactly
  // width x height pixels over opaque white: unpremultiplied RGBA rows.
  // None when poppler cannot draw it.
  std::optional<std::vector<std::uint8_t>> render_page(std::size_t index, std::uint32_t width,
                                                       std::uint32_t height) const;

 private:
  struct State;
  explicit PdfDocument(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quillmere::platform
