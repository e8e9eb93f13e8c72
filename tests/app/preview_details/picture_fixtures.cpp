/*
 * Builds test files as bytes: a PNG that stops after its header, a small uncompressed PDF, and
 * pictures converted by ImageMagick. The PNG and the PDF are put together by hand, so lengths,
 * checksums, object numbers and byte offsets must be kept in step with the text they describe.
 */
#include "picture_fixtures.h"

#include <zlib.h>

#include "core/support/temp_folder.h"
#include "platform/process_runner.h"

namespace quillmere::native::testing {

namespace {

// PNG stores its numbers with the high byte first: 1000 becomes 00 00 03 E8.
void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

std::string number(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

std::string png_header_only(std::uint32_t width, std::uint32_t height) {
  // The type name belongs to this string because the CRC covers type and data; the length, 13 = 4
  // + 4 + 5, counts the data alone.
  std::string chunk = "IHDR";
  put_u32(chunk, width);
  put_u32(chunk, height);
  chunk += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  std::string out = "\x89PNG\r\n\x1A\n";
  put_u32(out, 13);
  out += chunk;
  put_u32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), chunk.size())));
  // The start of an image data chunk, where a reader has learnt the size.
  put_u32(out, 1000);
  out += "IDAT";
  return out;
}

std::string pdf_bytes(const std::vector<PdfPage>& pages) {
  std::vector<std::string> objects;  // object n is objects[n - 1]
  const std::size_t page_count = pages.size();
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Each page takes two objects after the catalog and the page tree: page i is 3 + 2 * i and its
  // content 4 + 2 * i. The loop below must push them in that order.
  for (std::size_t i = 0; i < page_count; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_count) + " >>");
  for (std::size_t i = 0; i < page_count; ++i) {
    const PdfPage& page = pages[i];
    const std::string box = "[0 0 " + number(page.width) + " " + number(page.height) + "]";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /CropBox " + box + " /Rotate " +
                      std::to_string(page.rotate) + " /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
    std::string content;
    if (page.painted) {
      content = number(page.fill.r / 255.0) + " " + number(page.fill.g / 255.0) + " " + number(page.fill.b / 255.0) +
                " rg 0 0 " + number(page.width / 2) + " " + number(page.height) + " re f\n";
    }
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The xref table needs the byte position where each object starts, so it is taken before the
    // object is appended.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // One more than the objects, as entry 0 is the head of the free list.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    // Readers find entries by position, so each must be exactly 20 bytes, including the space
    // before the newline.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string converted_with_imagemagick(const NativeColorImage& image, const std::string& format,
                                       const std::vector<std::string>& options) {
  quillmere::testing::TempFolder temp;
  write_file(temp / "in.png", png_bytes(image));
  platform::ProcessRequest request;
  request.arguments = {"convert", (temp / "in.png").string()};
  for (const auto& option : options) request.arguments.push_back(option);
  // The prefix names the format, since the output file has no extension to tell it.
  request.arguments.push_back(format + ":" + (temp / "out").string());
  request.time_limit = std::chrono::seconds(60);
  auto outcome = platform::run_process(request);
  if (!outcome || !outcome->succeeded()) return {};
  return read_file(temp / "out");
}

}  // namespace quillmere::native::testing
