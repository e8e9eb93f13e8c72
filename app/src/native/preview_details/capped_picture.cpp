#include "native/preview_details/capped_picture.h"

// [SECTION] memory budget   [SECTION] reduction while reading   [SECTION] JPEG
// [SECTION] PNG   [SECTION] GIF and BMP   [SECTION] orientation   [SECTION] entry

#include <jerror.h>
#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <png.h>
#include <stb_image.h>
#include <turbojpeg.h>

#include <condition_variable>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "native/preview_details/lanczos_resize.h"

namespace quillmere::native {

namespace {

// [SECTION] memory budget
// Several workers decode at once; the pixel buffers of full decodes together
// stay under this, so a folder of large images cannot add up past it.
constexpr std::size_t decode_memory_budget = 384u << 20;

class DecodeMemoryBudget {
 public:
  class Lease {
   public:
    Lease(DecodeMemoryBudget& budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { budget_.release(bytes_); }

   private:
    DecodeMemoryBudget& budget_;
    std::size_t bytes_;
  };

  // Waits until the bytes fit beside the decodes already running (one decode
  // always runs, however large).
  std::unique_ptr<Lease> acquire(std::size_t bytes) {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return used_ == 0 || used_ + bytes <= decode_memory_budget; });
    used_ += bytes;
    return std::make_unique<Lease>(*this, bytes);
  }

 private:
  void release(std::size_t bytes) {
    {
      std::lock_guard lock(mutex_);
      used_ -= bytes;
    }
    freed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable freed_;
  std::size_t used_ = 0;
};

DecodeMemoryBudget& decode_budget() {
  static DecodeMemoryBudget budget;
  return budget;
}

std::unexpected<IoError> invalid(std::string message) { return fail(ErrorKind::InvalidData, std::move(message)); }

Status check_declared_size(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return invalid("image has no pixels");
  if (width * height > native_declared_pixel_limit) {
    return invalid("image declares " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels, more than 100 megapixels");
  }
  return {};
}

// [SECTION] reduction while reading
// The reduction factor for a picture read row by row: enough that the kept
// picture stays within the buffer limit and, for a box, at most about twice
// the box, so that the final filter works on a small picture.
std::uint32_t reduction_factor(std::uint64_t width, std::uint64_t height, std::uint32_t box) {
  std::uint64_t factor = 1;
  if (box > 0) factor = std::max<std::uint64_t>(1, std::max(width, height) / (2ull * box));
  while (((width + factor - 1) / factor) * ((height + factor - 1) / factor) > native_picture_buffer_pixel_limit) {
    ++factor;
  }
  return static_cast<std::uint32_t>(factor);
}

// Averages blocks of factor x factor pixels as rows arrive; colours are
// weighted by their alpha. Rows may be missing from a block (the last block,
// or rows an interlaced reader skips); a block averages the rows it got.
class RowReducer {
 public:
  RowReducer(std::uint32_t width, std::uint32_t height, std::uint32_t factor)
      : width_(width), factor_(factor), sums_(static_cast<std::size_t>((width + factor - 1) / factor) * 5, 0) {
    image_.width = (width + factor - 1) / factor;
    image_.height = (height + factor - 1) / factor;
    image_.rgba.assign(image_.pixel_count() * 4, 0);
  }

  void add_row(std::uint32_t y, const std::uint8_t* rgba) {
    const std::uint32_t block = y / factor_;
    if (block != block_) flush();
    block_ = block;
    if (factor_ == 1) {
      std::memcpy(image_.rgba.data() + static_cast<std::size_t>(block) * width_ * 4, rgba,
                  static_cast<std::size_t>(width_) * 4);
      return;
    }
    ++rows_in_block_;
    for (std::uint32_t x = 0; x < width_; ++x) {
      const std::uint64_t alpha = rgba[x * 4 + 3];
      std::uint64_t* sum = sums_.data() + static_cast<std::size_t>(x / factor_) * 5;
      sum[0] += rgba[x * 4 + 0] * alpha;
      sum[1] += rgba[x * 4 + 1] * alpha;
      sum[2] += rgba[x * 4 + 2] * alpha;
      sum[3] += alpha;
      sum[4] += 1;
    }
  }

  NativeColorImage finish() {
    flush();
    return std::move(image_);
  }

 private:
  void flush() {
    if (factor_ == 1 || rows_in_block_ == 0) return;
    std::uint8_t* row = image_.rgba.data() + static_cast<std::size_t>(block_) * image_.width * 4;
    for (std::uint32_t x = 0; x < image_.width; ++x) {
      std::uint64_t* sum = sums_.data() + static_cast<std::size_t>(x) * 5;
      if (sum[4] == 0) continue;
      if (sum[3] > 0) {
        for (int c = 0; c < 3; ++c) row[x * 4 + c] = static_cast<std::uint8_t>((sum[c] + sum[3] / 2) / sum[3]);
      }
      row[x * 4 + 3] = static_cast<std::uint8_t>((sum[3] + sum[4] / 2) / sum[4]);
      std::fill(sum, sum + 5, 0);
    }
    rows_in_block_ = 0;
  }

  std::uint32_t width_;
  std::uint32_t factor_;
  std::vector<std::uint64_t> sums_;  // red, green, blue (alpha-weighted), alpha, pixels
  std::uint32_t block_ = 0;
  std::uint32_t rows_in_block_ = 0;
  NativeColorImage image_;
};

// The box reduction a picture in memory needs before the final filter, so
// that the filter works on at most about twice the box.
std::uint32_t memory_reduction_factor(std::uint32_t width, std::uint32_t height, std::uint32_t box) {
  if (box == 0) return 1;
  return std::max<std::uint32_t>(1, std::max(width, height) / (2 * box));
}

NativeColorImage reduce_rows(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                             std::uint32_t factor) {
  RowReducer reducer(width, height, factor);
  for (std::uint32_t y = 0; y < height; ++y) reducer.add_row(y, rgba + static_cast<std::size_t>(y) * width * 4);
  return reducer.finish();
}

NativeColorImage fit(NativeColorImage image, std::uint64_t full_width, std::uint64_t full_height, std::uint32_t box) {
  if (box == 0) {
    // Full size asked: only a reduced read changes the size.
    return image;
  }
  const auto [width, height] =
      native_fit_within_box(static_cast<std::uint32_t>(std::min<std::uint64_t>(full_width, UINT32_MAX)),
                            static_cast<std::uint32_t>(std::min<std::uint64_t>(full_height, UINT32_MAX)), box);
  if (image.width == width && image.height == height) return image;
  if (const std::uint32_t factor = memory_reduction_factor(image.width, image.height, box); factor > 1) {
    image = reduce_rows(image.rgba.data(), image.width, image.height, factor);
  }
  return native_lanczos3_resize(image, width, height);
}

// [SECTION] JPEG
struct TurboJpegHandle {
  tjhandle handle = tjInitDecompress();
  ~TurboJpegHandle() {
    if (handle) tjDestroy(handle);
  }
};

void cmyk_to_rgba(const std::vector<std::uint8_t>& cmyk, NativeColorImage& image) {
  // Adobe writes CMYK JPEGs inverted, as nearly every such file is.
  for (std::size_t i = 0; i < image.pixel_count(); ++i) {
    const unsigned k = cmyk[i * 4 + 3];
    for (int c = 0; c < 3; ++c) image.rgba[i * 4 + c] = static_cast<std::uint8_t>((cmyk[i * 4 + c] * k + 127) / 255);
    image.rgba[i * 4 + 3] = 255;
  }
}

// A progressive JPEG wanted at an eighth of its size needs only the DC
// coefficient of each block: the first scans carry it, and the rest, nearly
// all of the file, is skipped. libjpeg reports errors by longjmp, so
// the job holds every owned object, as for PNG.
struct JpegErrors {
  jpeg_error_mgr manager;  // first: libjpeg hands it back as the whole
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;
};

struct ProgressiveJob {
  JpegErrors errors{};
  bool progressive = false;
  bool setup_failed = false;
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  bool cmyk = false;
  NativeColorImage image;
  std::vector<std::uint8_t> cmyk_pixels;
  std::size_t coefficient_bytes = 0;  // what the decoder holds besides the picture
  std::unique_ptr<DecodeMemoryBudget::Lease> lease;
};

void jpeg_error_exit(j_common_ptr codec) {
  auto* errors = reinterpret_cast<JpegErrors*>(codec->err);
  (*codec->err->format_message)(codec, errors->message);
  std::longjmp(errors->jump, 1);
}

void jpeg_emit_message(j_common_ptr codec, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(codec->err);
  if (level < 0 && codec->err->msg_code == JWRN_JPEG_EOF) errors->truncated = true;
}

// Every component's DC coefficients have arrived, perhaps without their last
// refinement bits (which the usual scan order sends near the end of the
// file): the picture is then within a level or two of the exact one.
bool dc_arrived(const jpeg_decompress_struct& codec) {
  if (!codec.coef_bits) return false;
  for (int c = 0; c < codec.num_components; ++c) {
    if (codec.coef_bits[c][0] < 0) return false;
  }
  return true;
}

bool prepare_progressive_buffers(ProgressiveJob& job, std::uint32_t width, std::uint32_t height) {
  try {
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    job.lease = decode_budget().acquire(pixels * (job.cmyk ? 8 : 4) + job.coefficient_bytes);
    job.image = NativeColorImage{width, height, std::vector<std::uint8_t>(pixels * 4)};
    if (job.cmyk) job.cmyk_pixels.resize(pixels * 4);
    return true;
  } catch (...) {
    job.setup_failed = true;
    return false;
  }
}

// Under the setjmp of decode_progressive_dc; false: stop (the job says why).
bool read_progressive_dc(jpeg_decompress_struct& codec, ProgressiveJob& job) {
  jpeg_mem_src(&codec, job.data, static_cast<unsigned long>(job.size));
  jpeg_read_header(&codec, TRUE);
  job.progressive = codec.progressive_mode;
  if (!job.progressive) return false;
  job.cmyk = codec.jpeg_color_space == JCS_CMYK || codec.jpeg_color_space == JCS_YCCK;
  codec.out_color_space = job.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  codec.scale_num = 1;
  codec.scale_denom = 8;
  codec.buffered_image = TRUE;
  codec.do_block_smoothing = FALSE;
  codec.dct_method = JDCT_IFAST;
  jpeg_start_decompress(&codec);
  if (!prepare_progressive_buffers(job, codec.output_width, codec.output_height)) return false;
  // Scan by scan: a scan's header already sets its coefficients' state
  // before its data is read.
  while (true) {
    const int status = jpeg_consume_input(&codec);
    if (status == JPEG_REACHED_EOI || status == JPEG_SUSPENDED) break;
    if (status == JPEG_SCAN_COMPLETED && dc_arrived(codec)) break;
  }
  if (job.errors.truncated) return false;
  jpeg_start_output(&codec, codec.input_scan_number);
  std::uint8_t* pixels = job.cmyk ? job.cmyk_pixels.data() : job.image.rgba.data();
  while (codec.output_scanline < codec.output_height) {
    JSAMPROW row = pixels + static_cast<std::size_t>(codec.output_scanline) * codec.output_width * 4;
    jpeg_read_scanlines(&codec, &row, 1);
  }
  jpeg_finish_output(&codec);
  return !job.errors.truncated;
}

bool decode_progressive_dc(ProgressiveJob& job) {
  jpeg_decompress_struct codec{};
  codec.err = jpeg_std_error(&job.errors.manager);
  job.errors.manager.error_exit = jpeg_error_exit;
  job.errors.manager.emit_message = jpeg_emit_message;
  jpeg_create_decompress(&codec);
  if (setjmp(job.errors.jump)) {
    jpeg_destroy_decompress(&codec);
    return false;
  }
  const bool read = read_progressive_dc(codec, job);
  jpeg_destroy_decompress(&codec);
  return read;
}

// The bytes of coefficients a progressive JPEG's decoder holds for the
// whole picture (its blocks, rounded up to whole units of each component's
// sampling, 64 coefficients of two bytes each); 0 for a file that is not
// progressive, whose decoder holds a row of blocks at a time. None when the
// header cannot be read.
std::optional<std::uint64_t> progressive_coefficient_bytes(std::string_view bytes) {
  JpegErrors errors{};
  jpeg_decompress_struct codec{};
  codec.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpeg_error_exit;
  errors.manager.emit_message = jpeg_emit_message;
  jpeg_create_decompress(&codec);
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&codec);
    return std::nullopt;
  }
  jpeg_mem_src(&codec, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&codec, TRUE);
  std::uint64_t total = 0;
  if (codec.progressive_mode) {
    int max_h = 1, max_v = 1;
    for (int c = 0; c < codec.num_components; ++c) {
      max_h = std::max(max_h, codec.comp_info[c].h_samp_factor);
      max_v = std::max(max_v, codec.comp_info[c].v_samp_factor);
    }
    const auto up = [](std::uint64_t value, std::uint64_t unit) { return (value + unit - 1) / unit; };
    const std::uint64_t mcu_columns = up(codec.image_width, 8ull * max_h);
    const std::uint64_t mcu_rows = up(codec.image_height, 8ull * max_v);
    for (int c = 0; c < codec.num_components; ++c) {
      const std::uint64_t blocks = mcu_columns * static_cast<std::uint64_t>(codec.comp_info[c].h_samp_factor) *
                                   mcu_rows * static_cast<std::uint64_t>(codec.comp_info[c].v_samp_factor);
      total += blocks * 64 * 2;
    }
  }
  jpeg_destroy_decompress(&codec);
  return total;
}

// None when the file is not progressive (turbojpeg decodes it then).
std::optional<Result<NativeColorImage>> decode_progressive_at_an_eighth(std::string_view bytes,
                                                                       std::size_t coefficient_bytes) {
  ProgressiveJob job;
  job.coefficient_bytes = coefficient_bytes;
  job.data = reinterpret_cast<const unsigned char*>(bytes.data());
  job.size = bytes.size();
  if (decode_progressive_dc(job)) {
    if (job.cmyk) cmyk_to_rgba(job.cmyk_pixels, job.image);
    return std::move(job.image);
  }
  if (!job.progressive && !job.errors.message[0]) return std::nullopt;
  if (job.setup_failed) return fail(ErrorKind::Other, "not enough memory to decode the image");
  if (job.errors.truncated) return invalid("JPEG could not be decoded: Premature end of JPEG file");
  return invalid(std::string("JPEG could not be decoded: ") + job.errors.message);
}

Result<NativeColorImage> decode_jpeg(std::string_view bytes, std::uint32_t box) {
  TurboJpegHandle tj;
  if (!tj.handle) return fail(ErrorKind::Other, "JPEG decoder could not be started");
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(tj.handle, data, bytes.size(), &width, &height, &subsampling, &colorspace) != 0) {
    return invalid(std::string("JPEG header could not be read: ") + tjGetErrorStr2(tj.handle));
  }
  if (width <= 0 || height <= 0) return invalid("image has no pixels");
  if (auto size = check_declared_size(width, height); !size) return std::unexpected(size.error());
  const std::optional<std::uint64_t> coefficients = progressive_coefficient_bytes(bytes);
  if (coefficients && *coefficients > native_progressive_jpeg_coefficient_byte_limit) {
    return invalid("image is too large to decode");
  }
  // Leased with the picture's buffer, in one lease: a second one waited
  // for while holding the first could wait for ever.
  const std::size_t coefficient_bytes = static_cast<std::size_t>(coefficients.value_or(0));

  // The smallest decode that still covers the box (the largest one for a
  // full-size read) among those within the buffer limit.
  int factor_count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&factor_count);
  int chosen_width = 0, chosen_height = 0;
  for (int i = 0; factors && i < factor_count; ++i) {
    const tjscalingfactor f = factors[i];
    if (f.num > f.denom) continue;
    const int w = TJSCALED(width, f), h = TJSCALED(height, f);
    if (static_cast<std::uint64_t>(w) * h > native_picture_buffer_pixel_limit) continue;
    const bool covers = box == 0 || static_cast<std::uint32_t>(std::max(w, h)) >= box;
    const bool larger = static_cast<std::uint64_t>(w) * h > static_cast<std::uint64_t>(chosen_width) * chosen_height;
    const bool chosen_covers =
        chosen_width > 0 && (box == 0 || static_cast<std::uint32_t>(std::max(chosen_width, chosen_height)) >= box);
    bool take = false;
    if (chosen_width == 0) {
      take = true;
    } else if (box == 0) {
      take = larger;
    } else if (covers && chosen_covers) {
      take = !larger;
    } else if (covers != chosen_covers) {
      take = covers;
    } else {
      take = larger;
    }
    if (take) {
      chosen_width = w;
      chosen_height = h;
    }
  }
  if (chosen_width == 0) return invalid("image is too large to decode");

  if (box > 0 && chosen_width == TJSCALED(width, (tjscalingfactor{1, 8})) &&
      chosen_height == TJSCALED(height, (tjscalingfactor{1, 8}))) {
    if (auto eighth = decode_progressive_at_an_eighth(bytes, coefficient_bytes)) {
      if (!*eighth) return std::unexpected(eighth->error());
      NativeColorImage image =
          fit(std::move(**eighth), static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), box);
      return native_apply_exif_orientation(image, native_jpeg_exif_orientation(bytes));
    }
  }

  const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  const std::size_t pixels = static_cast<std::size_t>(chosen_width) * chosen_height;
  auto lease = decode_budget().acquire(pixels * (cmyk ? 8 : 4) + coefficient_bytes);
  NativeColorImage image{static_cast<std::uint32_t>(chosen_width), static_cast<std::uint32_t>(chosen_height),
                         std::vector<std::uint8_t>(pixels * 4)};
  std::vector<std::uint8_t> cmyk_pixels;
  if (cmyk) cmyk_pixels.resize(pixels * 4);
  const int flags = TJFLAG_FASTDCT | TJFLAG_LIMITSCANS;
  const int result = tjDecompress2(tj.handle, data, bytes.size(), cmyk ? cmyk_pixels.data() : image.rgba.data(),
                                   chosen_width, 0, chosen_height, cmyk ? TJPF_CMYK : TJPF_RGBA, flags);
  if (result != 0) {
    const std::string reason = tjGetErrorStr2(tj.handle);
    // Warnings leave a full picture, except that of a file cut short.
    if (tjGetErrorCode(tj.handle) == TJERR_FATAL || reason.find("Premature end") != std::string::npos) {
      return invalid("JPEG could not be decoded: " + reason);
    }
  }
  if (cmyk) cmyk_to_rgba(cmyk_pixels, image);
  image = fit(std::move(image), static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), box);
  return native_apply_exif_orientation(image, native_jpeg_exif_orientation(bytes));
}

// [SECTION] PNG
// libpng reports errors by longjmp: the functions between setjmp and the
// error hold nothing that needs a destructor; every owned object lives in
// the PngJob of the caller.
struct PngJob {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::size_t offset = 0;
  std::uint32_t box = 0;
  char error[256] = {};
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::unique_ptr<RowReducer> reducer;
  std::vector<std::uint8_t> full;  // a whole interlaced picture
  std::vector<std::uint8_t> row;
  std::unique_ptr<DecodeMemoryBudget::Lease> lease;
  bool setup_failed = false;
};

void png_error_handler(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->error, sizeof job->error, "%s", message ? message : "PNG error");
  png_longjmp(png, 1);
}

void png_warning_handler(png_structp, png_const_charp) {}

void png_read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (length > job->size - job->offset) png_error(png, "PNG data is truncated");
  std::memcpy(out, job->data + job->offset, length);
  job->offset += length;
}

// Prepares the buffers once the header is known; allocation happens here,
// outside any libpng call, so that nothing throws through libpng.
bool prepare_png_buffers(PngJob& job, bool interlaced) {
  try {
    const std::uint64_t pixels = static_cast<std::uint64_t>(job.width) * job.height;
    job.row.resize(static_cast<std::size_t>(job.width) * 4);
    const bool whole = interlaced && pixels <= native_picture_buffer_pixel_limit;
    std::uint32_t factor = reduction_factor(job.width, job.height, job.box);
    // An interlaced picture too large to hold whole is read from the rows of
    // its last pass alone, the odd ones, so every block must span two rows.
    if (interlaced && !whole) factor = std::max<std::uint32_t>(factor, 2);
    const std::uint64_t kept =
        ((job.width + factor - 1) / factor) * static_cast<std::uint64_t>((job.height + factor - 1) / factor);
    job.lease = decode_budget().acquire(static_cast<std::size_t>((whole ? pixels : 0) * 4 + kept * 4));
    if (whole) job.full.resize(static_cast<std::size_t>(pixels) * 4);
    job.reducer = std::make_unique<RowReducer>(job.width, job.height, factor);
    return true;
  } catch (...) {
    job.setup_failed = true;
    return false;
  }
}

// The reading itself, under the setjmp of read_png; false: stop without a
// libpng error (the message is in the job).
bool read_png_rows(png_structp png, png_infop info, PngJob& job) {
  png_set_read_fn(png, &job, png_read_from_memory);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, color = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &color, &interlace, nullptr, nullptr);
  if (width == 0 || height == 0) png_error(png, "image has no pixels");
  if (static_cast<std::uint64_t>(width) * height > native_declared_pixel_limit) {
    std::snprintf(job.error, sizeof job.error, "image declares %u x %u pixels, more than 100 megapixels",
                  static_cast<unsigned>(width), static_cast<unsigned>(height));
    return false;
  }
  job.width = width;
  job.height = height;

  if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (transparency) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);
  if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(color & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) png_error(png, "unexpected PNG row layout");

  const bool interlaced = interlace != PNG_INTERLACE_NONE;
  if (!prepare_png_buffers(job, interlaced)) return false;
  if (!interlaced) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, job.row.data(), nullptr);
      job.reducer->add_row(y, job.row.data());
    }
  } else if (!job.full.empty()) {
    for (int pass = 0; pass < passes; ++pass) {
      for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, job.full.data() + static_cast<std::size_t>(y) * width * 4, nullptr);
      }
    }
    for (png_uint_32 y = 0; y < height; ++y) {
      job.reducer->add_row(y, job.full.data() + static_cast<std::size_t>(y) * width * 4);
    }
  } else {
    // The last Adam7 pass carries every pixel of the odd rows.
    for (int pass = 0; pass < passes; ++pass) {
      for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, job.row.data(), nullptr);
        if (pass == passes - 1 && (y & 1)) job.reducer->add_row(y, job.row.data());
      }
    }
  }
  png_read_end(png, nullptr);
  return true;
}

bool read_png(PngJob& job) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, png_error_handler, png_warning_handler);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  const bool read = read_png_rows(png, info, job);
  png_destroy_read_struct(&png, &info, nullptr);
  return read;
}

Result<NativeColorImage> decode_png(std::string_view bytes, std::uint32_t box) {
  PngJob job;
  job.data = reinterpret_cast<const unsigned char*>(bytes.data());
  job.size = bytes.size();
  job.box = box;
  if (!read_png(job)) {
    if (job.setup_failed) return fail(ErrorKind::Other, "not enough memory to decode the image");
    return invalid(job.error[0] ? std::string(job.error) : std::string("PNG could not be decoded"));
  }
  NativeColorImage image = job.reducer->finish();
  job.reducer.reset();
  job.full = {};
  return fit(std::move(image), job.width, job.height, box);
}

// [SECTION] GIF and BMP
// stb_image fills what a cut-short file lacks with black; the block
// structure of a GIF up to its first image, and the pixel rows an
// uncompressed BMP declares, must be all there.
bool gif_first_image_complete(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t position = 13;
  if (size < position) return false;
  if (data[10] & 0x80) position += 3u << ((data[10] & 0x07) + 1);  // global colour table
  const auto skip_sub_blocks = [&]() {
    while (position < size) {
      const std::size_t length = data[position++];
      if (length == 0) return true;
      position += length;
    }
    return false;
  };
  while (position < size) {
    const unsigned char introducer = data[position++];
    if (introducer == 0x21) {  // extension: label, then sub-blocks
      if (++position > size || !skip_sub_blocks()) return false;
      continue;
    }
    if (introducer != 0x2C || position + 9 > size) return false;
    const unsigned char flags = data[position + 8];
    position += 9;
    if (flags & 0x80) position += 3u << ((flags & 0x07) + 1);  // local colour table
    if (++position > size) return false;                       // LZW minimum code size
    return skip_sub_blocks();
  }
  return false;
}

bool bmp_rows_complete(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto u16 = [&](std::size_t at) { return static_cast<std::uint32_t>(data[at] | (data[at + 1] << 8)); };
  const auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
  if (bytes.size() < 30) return false;
  const std::uint32_t offset = u32(10);
  const std::uint32_t header = u32(14);
  std::int64_t width = 0, height = 0;
  std::uint32_t bits = 0, compression = 0;
  if (header == 12) {
    width = u16(18), height = u16(20), bits = u16(24);
  } else {
    if (bytes.size() < 34) return false;
    width = static_cast<std::int32_t>(u32(18)), height = static_cast<std::int32_t>(u32(22));
    bits = u16(28), compression = u32(30);
  }
  // Run-length and embedded formats have no fixed size to check.
  if (compression != 0 && compression != 3 && compression != 6) return true;
  const std::uint64_t stride = ((static_cast<std::uint64_t>(std::llabs(width)) * bits + 31) / 32) * 4;
  return static_cast<std::uint64_t>(offset) + stride * static_cast<std::uint64_t>(std::llabs(height)) <= bytes.size();
}

Result<NativeColorImage> decode_with_stb(std::string_view bytes, std::uint32_t box, bool gif) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return invalid("image file is too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
    const char* reason = stbi_failure_reason();
    return invalid(std::string("image could not be decoded: ") + (reason ? reason : "unknown error"));
  }
  if (width <= 0 || height <= 0) return invalid("image has no pixels");
  if (auto size = check_declared_size(width, height); !size) return std::unexpected(size.error());
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
  // These decoders keep the whole picture, and a GIF twice over with its
  // frame history.
  if (pixels > native_picture_buffer_pixel_limit) return invalid("image is too large to decode");
  if (gif ? !gif_first_image_complete(bytes) : !bmp_rows_complete(bytes)) return invalid("image data is truncated");
  auto lease = decode_budget().acquire(static_cast<std::size_t>(pixels) * 9);
  int got_width = 0, got_height = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels_owned(
      stbi_load_from_memory(data, length, &got_width, &got_height, &channels, 4), stbi_image_free);
  if (!pixels_owned) {
    const char* reason = stbi_failure_reason();
    return invalid(std::string("image could not be decoded: ") + (reason ? reason : "unknown error"));
  }
  if (got_width != width || got_height != height) return invalid("image could not be decoded: size changed");
  // A large picture is reduced straight from the decoder's buffer.
  const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
  NativeColorImage image;
  if (const std::uint32_t factor = memory_reduction_factor(w, h, box); factor > 1) {
    image = reduce_rows(pixels_owned.get(), w, h, factor);
  } else {
    image = NativeColorImage{w, h, std::vector<std::uint8_t>(pixels_owned.get(), pixels_owned.get() + pixels * 4)};
  }
  pixels_owned.reset();
  return fit(std::move(image), static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), box);
}

}  // namespace

// [SECTION] orientation
int native_jpeg_exif_orientation(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 1;
  std::size_t position = 2;
  while (position + 4 <= size) {
    if (data[position] != 0xFF) return 1;
    const unsigned char marker = data[position + 1];
    if (marker == 0xFF) {
      ++position;  // fill byte
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return 1;  // end of image, start of scan
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      position += 2;
      continue;
    }
    const std::size_t length = (static_cast<std::size_t>(data[position + 2]) << 8) | data[position + 3];
    if (length < 2 || position + 2 + length > size) return 1;
    const unsigned char* segment = data + position + 4;
    const std::size_t segment_size = length - 2;
    if (marker == 0xE1 && segment_size > 6 && std::memcmp(segment, "Exif\0\0", 6) == 0) {
      ExifData* exif = exif_data_new_from_data(segment, static_cast<unsigned int>(segment_size));
      if (!exif) return 1;
      int orientation = 1;
      if (ExifEntry* entry = exif_data_get_entry(exif, EXIF_TAG_ORIENTATION);
          entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data && entry->size >= 2) {
        orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif));
      }
      exif_data_unref(exif);
      return orientation >= 1 && orientation <= 8 ? orientation : 1;
    }
    position += 2 + length;
  }
  return 1;
}

NativeColorImage native_apply_exif_orientation(const NativeColorImage& image, int orientation) {
  if (orientation < 2 || orientation > 8) return image;
  const std::uint32_t w = image.width, h = image.height;
  const bool swapped = orientation >= 5;
  NativeColorImage turned{swapped ? h : w, swapped ? w : h, std::vector<std::uint8_t>(image.rgba.size())};
  for (std::uint32_t y = 0; y < turned.height; ++y) {
    for (std::uint32_t x = 0; x < turned.width; ++x) {
      std::uint32_t sx = x, sy = y;
      switch (orientation) {
        case 2:
          sx = w - 1 - x;
          sy = y;
          break;
        case 3:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        case 4:
          sx = x;
          sy = h - 1 - y;
          break;
        case 5:
          sx = y;
          sy = x;
          break;
        case 6:
          sx = y;
          sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y;
          sy = x;
          break;
      }
      std::memcpy(turned.rgba.data() + (static_cast<std::size_t>(y) * turned.width + x) * 4,
                  image.rgba.data() + (static_cast<std::size_t>(sy) * w + sx) * 4, 4);
    }
  }
  return turned;
}

// [SECTION] entry
std::optional<NativePictureFormat> native_sniff_picture_format(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") return NativePictureFormat::Jpeg;
  if (bytes.size() >= 8 && bytes.substr(0, 8) == "\x89PNG\r\n\x1A\n") return NativePictureFormat::Png;
  if (bytes.size() >= 6 && (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a")) {
    return NativePictureFormat::Gif;
  }
  if (bytes.size() >= 26 && bytes.substr(0, 2) == "BM") return NativePictureFormat::Bmp;
  return std::nullopt;
}

Result<NativeColorImage> native_decode_capped_picture(std::string_view bytes, std::uint32_t box) {
  const auto format = native_sniff_picture_format(bytes);
  if (!format) return invalid("unsupported image format");
  try {
    switch (*format) {
      case NativePictureFormat::Jpeg: return decode_jpeg(bytes, box);
      case NativePictureFormat::Png: return decode_png(bytes, box);
      case NativePictureFormat::Gif: return decode_with_stb(bytes, box, true);
      case NativePictureFormat::Bmp: return decode_with_stb(bytes, box, false);
    }
  } catch (const std::bad_alloc&) {
    return fail(ErrorKind::Other, "not enough memory to decode the image");
  }
  return invalid("unsupported image format");
}

}  // namespace quillmere::native
