// The RAR 1.3/1.4 decoder.
//
// Sections: code tables; the bit reader; state; the symbols; the loop.

#include "archives/rar/rar13_unpack.h"

#include <algorithm>
#include <vector>

namespace quillmere::rar13 {

// ---- Code tables -------------------------------------------------------------
//
// Each table is a canonical prefix code read from the top 12 bits of a 16-bit
// peek: `limits[i]` is the first code (left-aligned) longer than `first_length
// + i` bits, `bases[n]` the first symbol whose code is n bits long.

namespace {

struct CodeTable {
  std::uint32_t first_length;
  std::span<const std::uint32_t> limits;
  std::span<const std::uint32_t> bases;  // indexed by code length, 13 entries
};

constexpr std::uint32_t length_limits_1[] = {0x8000, 0xa000, 0xc000, 0xd000, 0xe000, 0xea00,
                                             0xee00, 0xf000, 0xf200, 0xf200, 0xffff};
constexpr std::uint32_t length_bases_1[] = {0, 0, 0, 2, 3, 5, 7, 11, 16, 20, 24, 32, 32};
constexpr std::uint32_t length_limits_2[] = {0xa000, 0xc000, 0xd000, 0xe000, 0xea00,
                                             0xee00, 0xf000, 0xf200, 0xf240, 0xffff};
constexpr std::uint32_t length_bases_2[] = {0, 0, 0, 0, 5, 7, 9, 13, 18, 22, 26, 34, 36};
constexpr std::uint32_t place_limits_0[] = {0x8000, 0xc000, 0xe000, 0xf200, 0xf200, 0xf200, 0xf200, 0xf200, 0xffff};
constexpr std::uint32_t place_bases_0[] = {0, 0, 0, 0, 0, 8, 16, 24, 33, 33, 33, 33, 33};
constexpr std::uint32_t place_limits_1[] = {0x2000, 0xc000, 0xe000, 0xf000, 0xf200, 0xf200, 0xf7e0, 0xffff};
constexpr std::uint32_t place_bases_1[] = {0, 0, 0, 0, 0, 0, 4, 44, 60, 76, 80, 80, 127};
constexpr std::uint32_t place_limits_2[] = {0x1000, 0x2400, 0x8000, 0xc000, 0xfa00, 0xffff, 0xffff, 0xffff};
constexpr std::uint32_t place_bases_2[] = {0, 0, 0, 0, 0, 0, 2, 7, 53, 117, 233, 0, 0};
constexpr std::uint32_t place_limits_3[] = {0x800, 0x2400, 0xee00, 0xfe80, 0xffff, 0xffff, 0xffff};
constexpr std::uint32_t place_bases_3[] = {0, 0, 0, 0, 0, 0, 0, 2, 16, 218, 251, 0, 0};
constexpr std::uint32_t place_limits_4[] = {0xff00, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff};
constexpr std::uint32_t place_bases_4[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0};

constexpr CodeTable lengths_1{2, length_limits_1, length_bases_1};
constexpr CodeTable lengths_2{3, length_limits_2, length_bases_2};
constexpr CodeTable places_0{4, place_limits_0, place_bases_0};
constexpr CodeTable places_1{5, place_limits_1, place_bases_1};
constexpr CodeTable places_2{5, place_limits_2, place_bases_2};
constexpr CodeTable places_3{6, place_limits_3, place_bases_3};
constexpr CodeTable places_4{8, place_limits_4, place_bases_4};

// The short-match length codes: left-aligned 8-bit patterns and their sizes.
// Entry 1 (first table) and entry 3 (second) change size with the switch code.
constexpr std::uint32_t short_sizes_1[] = {1, 3, 4, 4, 5, 6, 7, 8, 8, 4, 4, 5, 6, 6, 4};
constexpr std::uint32_t short_codes_1[] = {0,    0xa0, 0xd0, 0xe0, 0xf0, 0xf8, 0xfc, 0xfe,
                                           0xff, 0xc0, 0x80, 0x90, 0x98, 0x9c, 0xb0};
constexpr std::uint32_t short_sizes_2[] = {2, 3, 3, 3, 4, 4, 5, 6, 6, 4, 4, 5, 6, 6, 4};
constexpr std::uint32_t short_codes_2[] = {0,    0x40, 0x60, 0xa0, 0xd0, 0xe0, 0xf0, 0xf8,
                                           0xfc, 0xc0, 0x80, 0x90, 0x98, 0x9c, 0xb0};
constexpr std::size_t short_code_count = std::size(short_codes_1);

constexpr std::uint32_t short_repeat = 9;  // the previous match again
constexpr std::uint32_t short_far = 14;    // a long length with a far distance
constexpr std::uint32_t short_switch_length = 0x101;
constexpr std::uint32_t max_average_short = 37;  // from here on the second table
constexpr std::uint32_t flush_threshold = 0x8000;
// Past the end an encoder's stream can only be peeked into, never consumed;
// a little slack for a final peek-sized read, the checksum decides the rest.
constexpr std::uint64_t overrun_slack_bits = 32;

}  // namespace

// ---- The bit reader ----------------------------------------------------------

// Most significant bit first. Bytes past the end read as zero; how far the
// caller went past the end is for it to judge.
class Unpacker::Bits {
 public:
  Bits(const RandomAccessSource& source, std::uint64_t offset, std::uint64_t size)
      : source_(source), offset_(offset), size_(size), buffer_(chunk + lookahead, 0) {}

  std::uint32_t peek16() {
    const std::uint64_t byte = position_ >> 3;
    if (byte < start_ || byte - start_ + lookahead > usable_) refill(byte);
    const std::uint8_t* p = buffer_.data() + (byte - start_);
    const std::uint32_t wide = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    return (wide >> (8 - (position_ & 7))) & 0xffff;
  }
  void skip(std::uint32_t bits) { position_ += bits; }

  std::uint64_t position() const { return position_; }
  std::uint64_t size_bits() const { return size_ * 8; }
  const Status& status() const { return status_; }

  // Reads `code`'s symbol and consumes its bits.
  std::uint32_t decode(const CodeTable& code) {
    const std::uint32_t peek = peek16() & 0xfff0;
    std::uint32_t index = 0;
    while (code.limits[index] <= peek) ++index;  // every table ends above any peek
    const std::uint32_t length = code.first_length + index;
    skip(length);
    const std::uint32_t first = index == 0 ? 0 : code.limits[index - 1];
    return ((peek - first) >> (16 - length)) + code.bases[length];
  }

 private:
  static constexpr std::size_t chunk = 64 * 1024;
  static constexpr std::size_t lookahead = 3;

  void refill(std::uint64_t byte) {
    start_ = byte;
    const std::uint64_t left = byte < size_ ? size_ - byte : 0;
    const std::size_t loaded = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, left));
    std::fill(buffer_.begin(), buffer_.end(), 0);
    if (loaded > 0 && status_) {
      status_ = source_.read_at(offset_ + byte, std::span(buffer_.data(), loaded));
    }
    // At the end the zero padding is usable too.
    usable_ = loaded == left ? buffer_.size() : loaded;
  }

  const RandomAccessSource& source_;
  std::uint64_t offset_;
  std::uint64_t size_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t start_ = 0;
  std::size_t usable_ = 0;
  std::uint64_t position_ = 0;
  Status status_;
};

// ---- State -------------------------------------------------------------------

namespace {

// Resets the frequency classes of an order: eight bands of 32 places, the
// first band the most frequent; `places[c]` is where class c begins.
void rebalance(std::array<std::uint16_t, 256>& order, std::array<std::uint8_t, 256>& places) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = static_cast<std::uint16_t>((order[i] & 0xff00) | (7 - i / 32));
  }
  places.fill(0);
  for (std::uint32_t band = 0; band < 7; ++band) places[band] = static_cast<std::uint8_t>((7 - band) * 32);
}

// Moves the symbol at `place` up one frequency class, trading places with
// the first symbol of its new class; every class is reset whenever one would
// pass `max_class`. Returns the entry as it now stands.
std::uint16_t promote(std::array<std::uint16_t, 256>& order, std::array<std::uint8_t, 256>& places, std::uint32_t place,
                      std::uint32_t max_class) {
  while (true) {
    const std::uint32_t entry = order[place];
    const std::uint32_t new_class = (entry & 0xff) + 1;
    const std::uint32_t new_place = places[entry & 0xff]++;
    if (new_class <= max_class) {
      const auto promoted = static_cast<std::uint16_t>((entry & 0xff00) | new_class);
      order[place] = order[new_place];
      order[new_place] = promoted;
      return promoted;
    }
    rebalance(order, places);
  }
}

constexpr std::uint32_t max_class = 0xff;
constexpr std::uint32_t max_literal_class = 0xa1;

}  // namespace

Unpacker::Unpacker() { reset(); }

void Unpacker::reset() {
  window_.fill(0);
  position_ = flushed_ = 0;
  for (std::uint32_t i = 0; i < 256; ++i) {
    literal_order_[i] = long_order_[i] = static_cast<std::uint16_t>(i << 8);
    short_order_[i] = static_cast<std::uint16_t>(i);
    flag_order_[i] = static_cast<std::uint16_t>(((0x100 - i) & 0xff) << 8);
  }
  literal_place_.fill(0);
  long_place_.fill(0);
  flag_place_.fill(0);
  rebalance(long_order_, long_place_);

  old_distances_.fill(0);
  old_distance_slot_ = last_distance_ = last_length_ = 0;
  average_long_place_ = average_short_length_ = average_long_length_ = average_long_extra_ = 0;
  literal_run_ = short_len_switch_ = 0;
  average_literal_place_ = 0x3500;
  max_distance_3_ = 0x2001;
  literal_weight_ = match_weight_ = 0x80;
}

// ---- The symbols -------------------------------------------------------------

void Unpacker::copy_match(std::uint32_t distance, std::uint32_t length) {
  const std::uint64_t count = std::min<std::uint64_t>(length, remaining_);
  remaining_ -= count;
  for (std::uint64_t i = 0; i < count; ++i) {
    window_[position_] = window_[(position_ - distance) & window_mask];
    position_ = (position_ + 1) & window_mask;
  }
}

// A match that is not a repeat joins the four previous distances.
void Unpacker::remember_and_copy(std::uint32_t distance, std::uint32_t length) {
  old_distances_[old_distance_slot_++] = distance;
  old_distance_slot_ &= 3;
  last_length_ = length;
  last_distance_ = distance;
  copy_match(distance, length);
}

// Eight flags, taken most significant first.
void Unpacker::read_flags(Bits& in) {
  const std::uint32_t place = in.decode(places_2);
  // The code has one symbol more than the order holds; only damaged data uses it.
  if (place >= flag_order_.size()) {
    damaged_ = true;
    return;
  }
  flag_bits_ = promote(flag_order_, flag_place_, place, max_class) >> 8;
}

bool Unpacker::next_flag(Bits& in) {
  if (--flags_left_ < 0) {
    read_flags(in);
    flags_left_ = 7;
  }
  const bool set = (flag_bits_ & 0x80) != 0;
  flag_bits_ <<= 1;
  return set;
}

void Unpacker::short_match(Bits& in) {
  literal_run_ = 0;
  std::uint32_t peek = in.peek16();
  if (repeat_count_ == 2) {
    in.skip(1);
    if (peek >= 0x8000) {
      copy_match(last_distance_, last_length_);
      return;
    }
    peek <<= 1;
    repeat_count_ = 0;
  }
  peek >>= 8;

  const bool first_table = average_short_length_ < max_average_short;
  const std::uint32_t* codes = first_table ? short_codes_1 : short_codes_2;
  const std::uint32_t* sizes = first_table ? short_sizes_1 : short_sizes_2;
  const std::uint32_t switched = first_table ? 1 : 3;
  std::uint32_t length = 0;
  std::uint32_t size = 0;
  for (; length < short_code_count; ++length) {
    size = length == switched ? short_len_switch_ + 3 : sizes[length];
    if (((peek ^ codes[length]) & ~(0xffu >> size) & 0xff) == 0) break;
  }
  // Both tables are complete codes, so some entry always matches.
  in.skip(size);

  if (length >= short_repeat) {
    if (length == short_repeat) {
      ++repeat_count_;
      copy_match(last_distance_, last_length_);
      return;
    }
    repeat_count_ = 0;
    if (length == short_far) {
      length = in.decode(lengths_2) + 5;
      const std::uint32_t distance = (in.peek16() >> 1) | 0x8000;
      in.skip(15);
      last_length_ = length;
      last_distance_ = distance;
      copy_match(distance, length);
      return;
    }
    // One of the four previous distances, newest first.
    const std::uint32_t code = length;
    const std::uint32_t distance = old_distances_[(old_distance_slot_ - (code - short_repeat)) & 3];
    length = in.decode(lengths_1) + 2;
    if (length == short_switch_length && code == short_repeat + 1) {
      short_len_switch_ ^= 1;
      return;
    }
    if (distance > 256) ++length;
    if (distance >= max_distance_3_) ++length;
    remember_and_copy(distance, length);
    return;
  }

  repeat_count_ = 0;
  average_short_length_ += length;
  average_short_length_ -= average_short_length_ >> 4;

  const std::uint32_t place = in.decode(places_2) & 0xff;
  std::uint32_t distance = short_order_[place];
  if (place > 0) {
    short_order_[place] = short_order_[place - 1];
    short_order_[place - 1] = static_cast<std::uint16_t>(distance);
  }
  length += 2;
  ++distance;
  remember_and_copy(distance, length);
}

void Unpacker::long_match(Bits& in) {
  literal_run_ = 0;
  match_weight_ += 16;
  if (match_weight_ > 0xff) {
    match_weight_ = 0x90;
    literal_weight_ >>= 1;
  }
  const std::uint32_t old_average_length = average_long_length_;

  std::uint32_t length;
  std::uint32_t peek = in.peek16();
  if (average_long_length_ >= 122) {
    length = in.decode(lengths_2);
  } else if (average_long_length_ >= 64) {
    length = in.decode(lengths_1);
  } else if (peek < 0x100) {
    length = peek;
    in.skip(16);
  } else {
    // Unary: the count of zero bits before the first one.
    for (length = 0; ((peek << length) & 0x8000) == 0; ++length) {
    }
    in.skip(length + 1);
  }
  average_long_length_ += length;
  average_long_length_ -= average_long_length_ >> 5;

  const CodeTable& places = average_long_place_ > 0x28ff ? places_2 : average_long_place_ > 0x6ff ? places_1 : places_0;
  const std::uint32_t place = in.decode(places);
  // As with the flags, the extra symbol is one no encoder writes.
  if (place >= long_order_.size()) {
    damaged_ = true;
    return;
  }
  average_long_place_ += place;
  average_long_place_ -= average_long_place_ >> 8;

  std::uint32_t distance = promote(long_order_, long_place_, place, max_class);
  distance = ((distance & 0xff00) | (in.peek16() >> 8)) >> 1;
  in.skip(7);

  const std::uint32_t old_average_extra = average_long_extra_;
  if (length != 1 && length != 4) {
    if (length == 0 && distance <= max_distance_3_) {
      ++average_long_extra_;
      average_long_extra_ -= average_long_extra_ >> 8;
    } else if (average_long_extra_ > 0) {
      --average_long_extra_;
    }
  }
  length += 3;
  if (distance >= max_distance_3_) ++length;
  if (distance <= 256) length += 8;
  max_distance_3_ =
      old_average_extra > 0xb0 || (average_literal_place_ >= 0x2a00 && old_average_length < 0x40) ? 0x7f00 : 0x2001;
  remember_and_copy(distance, length);
}

// A literal; within a literal stream place 0 escapes to a short match or
// back to flagged coding.
void Unpacker::literal_or_escape(Bits& in) {
  const std::uint32_t peek = in.peek16();
  const CodeTable& places = average_literal_place_ > 0x75ff   ? places_4
                            : average_literal_place_ > 0x5dff ? places_3
                            : average_literal_place_ > 0x35ff ? places_2
                            : average_literal_place_ > 0x0dff ? places_1
                                                              : places_0;
  std::uint32_t place = in.decode(places) & 0xff;
  if (literal_stream_) {
    // The code's extra symbol wraps to 0 but stands for the last place.
    if (place == 0 && peek > 0xfff) place = 0x100;
    if (place == 0) {
      const std::uint32_t bits = in.peek16();
      in.skip(1);
      if ((bits & 0x8000) != 0) {
        literal_run_ = 0;
        literal_stream_ = false;
        return;
      }
      const std::uint32_t length = (bits & 0x4000) != 0 ? 4 : 3;
      in.skip(1);
      std::uint32_t distance = in.decode(places_2);
      distance = (distance << 5) | (in.peek16() >> 11);
      in.skip(5);
      copy_match(distance, length);
      return;
    }
    --place;
  } else if (literal_run_++ >= 16 && flags_left_ == 0) {
    literal_stream_ = true;
  }
  average_literal_place_ += place;
  average_literal_place_ -= average_literal_place_ >> 8;
  literal_weight_ += 16;
  if (literal_weight_ > 0xff) {
    literal_weight_ = 0x90;
    match_weight_ >>= 1;
  }

  window_[position_] = static_cast<std::uint8_t>(literal_order_[place] >> 8);
  position_ = (position_ + 1) & window_mask;
  --remaining_;

  promote(literal_order_, literal_place_, place, max_literal_class);
}

// ---- The loop ----------------------------------------------------------------

Status Unpacker::flush(const UnpackedSink& sink) {
  while (flushed_ != position_) {
    const std::uint32_t end = position_ > flushed_ ? position_ : window_size;
    if (auto written = sink(std::span(window_.data() + flushed_, end - flushed_)); !written) return written;
    flushed_ = end & window_mask;
  }
  return {};
}

Status Unpacker::unpack(const RandomAccessSource& source, std::uint64_t offset, std::uint64_t packed_size,
                        std::uint64_t unpacked_size, bool solid, const UnpackedSink& sink) {
  if (!solid || !started_) reset();
  started_ = true;
  // What an earlier member left unsent (it failed) is not this member's.
  flushed_ = position_;
  flags_left_ = 0;
  flag_bits_ = 0;
  literal_stream_ = false;
  repeat_count_ = 0;
  remaining_ = unpacked_size;
  if (remaining_ == 0) return {};

  damaged_ = false;
  Bits in(source, offset, packed_size);
  const std::uint64_t bit_limit = in.size_bits() + overrun_slack_bits;
  read_flags(in);
  flags_left_ = 8;
  while (remaining_ > 0) {
    if (!in.status()) return in.status();
    if (damaged_ || in.position() > bit_limit) return fail(ErrorKind::InvalidData, "RAR member data is damaged");
    // A symbol adds at most a few hundred bytes, far less than the window.
    if (((position_ - flushed_) & window_mask) >= flush_threshold) {
      if (auto flushed = flush(sink); !flushed) return flushed;
    }
    if (literal_stream_) {
      literal_or_escape(in);
      continue;
    }
    // 1: the favoured one of a literal and a long match, 01: the other, 00: a short match.
    const bool lz_favoured = match_weight_ > literal_weight_;
    if (next_flag(in)) {
      lz_favoured ? long_match(in) : literal_or_escape(in);
    } else if (next_flag(in)) {
      lz_favoured ? literal_or_escape(in) : long_match(in);
    } else {
      short_match(in);
    }
  }
  if (!in.status()) return in.status();
  if (damaged_ || in.position() > bit_limit) return fail(ErrorKind::InvalidData, "RAR member data is damaged");
  return flush(sink);
}

}  // namespace quillmere::rar13
