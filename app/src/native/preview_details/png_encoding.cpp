/*
 * Encodes an RGBA picture into a PNG held in a string, driving libpng through callbacks. One job
 * record travels as both libpng's error pointer and its output pointer, collecting the bytes, the
 * message and the memory flag. Errors leave libpng by a long jump back into the encoding function,
 * which frees the libpng structures and reports failure; the public function then turns the job's
 * state into a result.
 */
#include "native/preview_details/png_encoding.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace quillmere::native {

namespace {

struct PngWriteJob {
  std::string* bytes = nullptr;
  char error[256] = {};
  bool out_of_memory = false;
};

// libpng requires that an error handler does not return, hence the jump. The message is copied
// first, cut to 255 characters, because it may not outlive the jump.
void write_error(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngWriteJob*>(png_get_error_ptr(png));
  std::snprintf(job->error, sizeof job->error, "%s", message ? message : "PNG error");
  png_longjmp(png, 1);
}

// Passed in place of a null pointer, with which libpng would print warnings itself.
void write_warning(png_structp, png_const_charp) {}

void write_to_memory(png_structp png, png_bytep data, png_size_t length) {
  auto* job = static_cast<PngWriteJob*>(png_get_io_ptr(png));
  // A C++ exception must not travel through libpng's C frames, so a failed append becomes a libpng
  // error. The flag is set first because png_error does not return.
  try {
    job->bytes->append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    job->out_of_memory = true;
    png_error(png, "not enough memory to encode the image");
  }
}

void flush_nothing(png_structp) {}

// Keeps no local object with a destructor, since a jump out of libpng would skip it.
void write_rows(png_structp png, png_infop info, const NativeColorImage& image, PngWriteJob& job) {
  png_set_write_fn(png, &job, write_to_memory, flush_nothing);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Cache files are written often and read rarely: quick compression.
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    // Widened before multiplying: row 40000 of a picture 30000 wide starts at byte 4,800,000,000,
    // beyond 32 bits.
    png_write_row(png, image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4);
  }
  png_write_end(png, nullptr);
}

bool encode(const NativeColorImage& image, PngWriteJob& job) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, write_error, write_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Reached a second time when libpng fails. Both pointers were set before this call and are
  // unchanged until the cleanup, so their values still hold after the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  write_rows(png, info, image, job);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Result<std::string> native_encode_png(const NativeColorImage& image) {
  // Rows are addressed without further bounds checks, so the buffer has to match the dimensions
  // exactly.
  if (image.width == 0 || image.height == 0 || image.rgba.size() != image.pixel_count() * 4) {
    return fail(ErrorKind::InvalidData, "image has no pixels");
  }
  std::string bytes;
  PngWriteJob job;
  job.bytes = &bytes;
  if (!encode(image, job)) {
    if (job.out_of_memory) return fail(ErrorKind::Other, "not enough memory to encode the image");
    // The fixed text covers failures that left no message in the job.
    return fail(ErrorKind::InvalidData, job.error[0] ? job.error : "PNG could not be encoded");
  }
  return bytes;
}

}  // namespace quillmere::native
