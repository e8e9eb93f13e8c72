/*
 * Resizes RGBA pictures in two one-dimensional passes and computes the sizes that fit a box. A
 * resize first works out the filter weights of each axis, then runs a rows pass and a columns pass
 * over premultiplied floats, in an order that depends on the two scale factors. Values are clamped
 * between the passes, and the last step divides the alpha back out and rounds to bytes. The weight
 * tables tie the steps together: a pass reads just the source positions they name, so a table must
 * be built for that pass's own source and target lengths.
 */
#include "native/preview_details/lanczos_resize.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quillmere::native {

namespace {

// The limit at zero is 1; the formula itself would give 0 / 0 there.
double sinc(double x) {
  if (x == 0.0) return 1.0;
  const double a = std::numbers::pi * x;
  return std::sin(a) / a;
}

// Zero from 3 outwards and negative in places: at 1.5 it is about -0.212 * 0.637 = -0.135. Because
// of such negative weights a pass can leave the range 0 to 255.
double lanczos3(double x) {
  x = std::fabs(x);
  if (x >= 3.0) return 0.0;
  return sinc(x) * sinc(x / 3.0);
}

// The weights of one axis: for each output position, the first source
// position and `taps` weights (zero past the contributors).
struct AxisWeights {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<float> weights;
  std::uint32_t taps = 0;
};

AxisWeights axis_weights(std::uint32_t source_length, std::uint32_t target_length) {
  const double factor = static_cast<double>(target_length) / source_length;
  // Enlarging keeps the filter at 3 source pixels a side, shrinking widens it: from 50 to 100 the
  // support is 3, from 100 to 50 the scale is 0.5 and the support 6.
  const double scale = std::min(factor, 1.0);
  const double support = std::max(3.0 / scale, 0.5);

  AxisWeights axis;
  // A window spans about 2 * support positions, and the extra 2 leave room for rounding at its
  // ends. A support of 6 gives 14 slots for each output position.
  axis.taps = static_cast<std::uint32_t>(std::ceil(2.0 * support)) + 2;
  axis.first.resize(target_length);
  axis.count.resize(target_length);
  axis.weights.assign(static_cast<std::size_t>(target_length) * axis.taps, 0.0f);
  std::vector<double> row(axis.taps);
  for (std::uint32_t x = 0; x < target_length; ++x) {
    // The middle of output pixel x in source coordinates. From 100 to 50, x = 10 gives 10.5 / 0.5
    // = 21 and a window from 15 up to but not including 27. At x = 0 the middle is 1 and the
    // picture's edge cuts the window to 0 up to 7.
    const double center = (x + 0.5) / factor;
    const auto start = static_cast<std::int64_t>(std::max(center - support + 0.5, 0.0));
    const auto stop =
        std::min(static_cast<std::int64_t>(center + support + 0.5), static_cast<std::int64_t>(source_length));
    std::uint32_t count = 0;
    double density = 0.0;
    for (std::int64_t n = start; n < stop && count < axis.taps; ++n, ++count) {
      row[count] = lanczos3(scale * (static_cast<double>(n) - center + 0.5));
      density += row[count];
    }
    if (count == 0) {
      // A target far smaller than one source pixel's support: the nearest pixel.
      axis.first[x] = static_cast<std::uint32_t>(std::min<std::int64_t>(start, source_length - 1));
      axis.count[x] = 1;
      axis.weights[static_cast<std::size_t>(x) * axis.taps] = 1.0f;
      continue;
    }
    // Dividing by the sum makes the weights add up to 1, so an even colour keeps its value, also
    // at an edge where part of the window is missing.
    const double normal = density != 0.0 ? 1.0 / density : 1.0;
    axis.first[x] = static_cast<std::uint32_t>(start);
    axis.count[x] = count;
    for (std::uint32_t i = 0; i < count; ++i) {
      axis.weights[static_cast<std::size_t>(x) * axis.taps + i] = static_cast<float>(row[i] * normal);
    }
  }
  return axis;
}

// Pixels as premultiplied floats, four per pixel.
using Plane = std::vector<float>;

// One row of the source, premultiplied, into `out` (width * 4 floats).
void premultiply_row(const std::uint8_t* in, std::uint32_t width, float* out) {
  for (std::uint32_t x = 0; x < width; ++x) {
    // A colour of 200 under alpha 128 becomes 200 * 128 / 255, about 100.4. Alpha itself stays on
    // the 0 to 255 scale.
    const float alpha = in[x * 4 + 3] * (1.0f / 255.0f);
    out[x * 4 + 0] = in[x * 4 + 0] * alpha;
    out[x * 4 + 1] = in[x * 4 + 1] * alpha;
    out[x * 4 + 2] = in[x * 4 + 2] * alpha;
    out[x * 4 + 3] = in[x * 4 + 3];
  }
}

// Each target pixel is the weighted sum of the source pixels its window names. The two buffers
// must not overlap, as the target is written while the row is still being read.
void resample_row(const float* row, const AxisWeights& axis, std::uint32_t target_width, float* target) {
  for (std::uint32_t x = 0; x < target_width; ++x) {
    const float* weights = axis.weights.data() + static_cast<std::size_t>(x) * axis.taps;
    const float* pixel = row + static_cast<std::size_t>(axis.first[x]) * 4;
    float r = 0, g = 0, b = 0, a = 0;
    for (std::uint32_t i = 0; i < axis.count[x]; ++i, pixel += 4) {
      r += weights[i] * pixel[0];
      g += weights[i] * pixel[1];
      b += weights[i] * pixel[2];
      a += weights[i] * pixel[3];
    }
    target[x * 4 + 0] = r;
    target[x * 4 + 1] = g;
    target[x * 4 + 2] = b;
    target[x * 4 + 3] = a;
  }
}

// The rows pass, reading the source picture's bytes or an earlier pass.
Plane resample_rows(const NativeColorImage& in, const AxisWeights& axis, std::uint32_t target_width) {
  Plane out(static_cast<std::size_t>(target_width) * in.height * 4);
  std::vector<float> row(static_cast<std::size_t>(in.width) * 4);
  for (std::uint32_t y = 0; y < in.height; ++y) {
    premultiply_row(in.rgba.data() + static_cast<std::size_t>(y) * in.width * 4, in.width, row.data());
    resample_row(row.data(), axis, target_width, out.data() + static_cast<std::size_t>(y) * target_width * 4);
  }
  return out;
}

Plane resample_rows(const Plane& in, std::uint32_t width, std::uint32_t height, const AxisWeights& axis,
                    std::uint32_t target_width) {
  Plane out(static_cast<std::size_t>(target_width) * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    resample_row(in.data() + static_cast<std::size_t>(y) * width * 4, axis, target_width,
                 out.data() + static_cast<std::size_t>(y) * target_width * 4);
  }
  return out;
}

// The columns pass; `row(i)` hands out source row i as premultiplied floats.
template <class RowOf>
Plane resample_columns(RowOf row, std::uint32_t width, const AxisWeights& axis, std::uint32_t target_height) {
  Plane out(static_cast<std::size_t>(width) * target_height * 4);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (std::uint32_t y = 0; y < target_height; ++y) {
    const float* weights = axis.weights.data() + static_cast<std::size_t>(y) * axis.taps;
    float* target = out.data() + y * stride;
    // Adds whole source rows into the target row, which starts at zero. One source row is finished
    // with before the next is asked for, so `row` may hand out the same buffer each time.
    for (std::uint32_t i = 0; i < axis.count[y]; ++i) {
      const float weight = weights[i];
      const float* source = row(axis.first[y] + i);
      for (std::size_t k = 0; k < stride; ++k) target[k] += weight * source[k];
    }
  }
  return out;
}

// Between the passes values stay within what a pixel can hold, as in
// ImageMagick's 16-bit pipeline: the first pass's overshoot at sharp edges
// is not carried into the second.
void clamp_to_pixels(Plane& plane) {
  for (std::size_t i = 0; i < plane.size(); i += 4) {
    // A premultiplied colour cannot exceed its alpha, so alpha is clamped first and then bounds
    // the colours: an alpha of -3 becomes 0 and takes the colours to 0 with it.
    const float alpha = std::clamp(plane[i + 3], 0.0f, 255.0f);
    plane[i + 3] = alpha;
    for (int c = 0; c < 3; ++c) plane[i + c] = std::clamp(plane[i + c], 0.0f, alpha);
  }
}

// The second pass is not clamped, so values below 0 or above 255 can arrive here; the narrowing
// cast would wrap them.
std::uint8_t to_byte(float value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0l, 255l)); }

}  // namespace

NativeColorImage native_lanczos3_resize(const NativeColorImage& source, std::uint32_t width, std::uint32_t height) {
  width = std::max<std::uint32_t>(width, 1);
  height = std::max<std::uint32_t>(height, 1);
  // An empty source gives a fully transparent picture of the asked size.
  if (source.width == 0 || source.height == 0) {
    return NativeColorImage{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0)};
  }
  if (source.width == width && source.height == height) return source;

  const AxisWeights across = axis_weights(source.width, width);
  const AxisWeights down = axis_weights(source.height, height);
  const double x_factor = static_cast<double>(width) / source.width;
  const double y_factor = static_cast<double>(height) / source.height;
  // The first pass reads the picture's bytes, so no float copy of a large
  // source is ever made.
  Plane plane;
  // The axis with the larger factor goes first, and equal factors start with the columns. From 400
  // x 300 to 200 x 30 the factors are 0.5 and 0.1, so the rows pass runs first and leaves 200 x
  // 300. The clamp between the passes means that swapping them can change pixels.
  if (x_factor > y_factor) {
    Plane first = resample_rows(source, across, width);
    clamp_to_pixels(first);
    plane = resample_columns(
        [&](std::uint32_t y) {
          return static_cast<const float*>(first.data() + static_cast<std::size_t>(y) * width * 4);
        },
        width, down, height);
  } else {
    // One buffer serves all source rows, so a row is premultiplied again for each target row whose
    // window reaches it.
    std::vector<float> row(static_cast<std::size_t>(source.width) * 4);
    plane = resample_columns(
        [&](std::uint32_t y) {
          premultiply_row(source.rgba.data() + static_cast<std::size_t>(y) * source.width * 4, source.width,
                          row.data());
          return static_cast<const float*>(row.data());
        },
        source.width, down, height);
    clamp_to_pixels(plane);
    plane = resample_rows(plane, source.width, height, across, width);
  }

  NativeColorImage result{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (std::size_t i = 0; i < result.pixel_count(); ++i) {
    const float alpha = plane[i * 4 + 3];
    const std::uint8_t alpha_byte = to_byte(alpha);
    result.rgba[i * 4 + 3] = alpha_byte;
    // An alpha under 0.5 rounds to 0. Leaving here keeps zero and negative alphas out of the
    // division below.
    if (alpha_byte == 0) {
      result.rgba[i * 4 + 0] = result.rgba[i * 4 + 1] = result.rgba[i * 4 + 2] = 0;
      continue;
    }
    const float unpremultiply = 255.0f / alpha;
    for (int c = 0; c < 3; ++c) result.rgba[i * 4 + c] = to_byte(plane[i * 4 + c] * unpremultiply);
  }
  return result;
}

std::pair<std::uint32_t, std::uint32_t> native_fit_within_box(std::uint32_t width, std::uint32_t height,
                                                              std::uint32_t box) {
  width = std::max<std::uint32_t>(width, 1);
  height = std::max<std::uint32_t>(height, 1);
  box = std::max<std::uint32_t>(box, 1);
  // With a box of 100, 40 x 20 is returned as it is, while 400 x 200 goes on and becomes 100 x 50.
  if (width <= box && height <= box) return {width, height};
  return native_scale_to_box(width, height, box);
}

std::pair<std::uint32_t, std::uint32_t> native_scale_to_box(double width, double height, std::uint32_t box) {
  box = std::max<std::uint32_t>(box, 1);
  // The negated comparisons catch NaN as well as zero and negative sides.
  if (!(width > 0) || !(height > 0)) return {box, box};
  const double scale = box / std::max(width, height);
  const auto side = [&](double length) {
    // The lower bound matters for very long shapes: 1000 x 2 in a box of 100 has scale 0.1, and
    // the short side of 0.2 would round to 0.
    return static_cast<std::uint32_t>(std::clamp(std::round(length * scale), 1.0, static_cast<double>(box)));
  };
  return {side(width), side(height)};
}

}  // namespace quillmere::native
