#pragma once
// The calls of the PDF module (quillmere-pdf.so, pdf_document_module.cpp),
// to which PdfDocument forwards.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pdf_document.h"

namespace quillmere::platform {

inline constexpr const char* kPdfModuleFile = "quillmere-pdf.so";

struct PdfModuleCalls {
  // The module's document over a copy of the bytes; null when they are not a
  // PDF poppler can open, or the document is locked by a password.
  void* (*open)(const char* bytes, std::size_t size);
  void (*close)(void* document);
  std::size_t (*page_count)(const void* document);
  bool (*page_box)(const void* document, std::size_t index, PdfPageBox* box);
  bool (*render_page)(const void* document, std::size_t index, std::uint32_t width, std::uint32_t height,
                      std::vector<std::uint8_t>* rgba);
};

}  // namespace quillmere::platform
