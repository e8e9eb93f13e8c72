#pragma once
// The decoder of the compression written by RAR 1.3 and 1.4 (the same method
// is "version 15" in later RAR headers): LZ77 over a 64 KiB window, whose
// literals, match lengths, distances and flag bytes are prefix codes from
// fixed tables, read through move-to-front orders that adapt to the data.
//
// The state lives on between members because a solid archive continues one
// stream across them.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "archives/random_access_source.h"
#include "io_error.h"

namespace quillmere::rar13 {

// Receives the decoded bytes in order.
using UnpackedSink = std::function<Status(std::span<const std::uint8_t>)>;

class Unpacker {
 public:
  Unpacker();

  // Decodes the `packed_size` bytes at `offset` of `source` into exactly
  // `unpacked_size` bytes for `sink`. `solid` continues the state of the
  // previous call; otherwise everything starts afresh. Data that cannot be
  // what an encoder wrote (it needs bits past its end) is InvalidData.
  Status unpack(const RandomAccessSource& source, std::uint64_t offset, std::uint64_t packed_size,
                std::uint64_t unpacked_size, bool solid, const UnpackedSink& sink);

 private:
  class Bits;
  static constexpr std::uint32_t window_size = 0x10000;
  static constexpr std::uint32_t window_mask = window_size - 1;

  void reset();
  void read_flags(Bits& in);
  bool next_flag(Bits& in);
  void short_match(Bits& in);
  void long_match(Bits& in);
  void literal_or_escape(Bits& in);
  void copy_match(std::uint32_t distance, std::uint32_t length);
  void remember_and_copy(std::uint32_t distance, std::uint32_t length);
  Status flush(const UnpackedSink& sink);

  std::array<std::uint8_t, window_size> window_{};
  std::uint32_t position_ = 0;   // next byte of the window to write
  std::uint32_t flushed_ = 0;    // first byte of the window not yet given to the sink
  std::uint64_t remaining_ = 0;  // bytes still owed by this member

  // Move-to-front orders: high byte the symbol, low byte its frequency class.
  std::array<std::uint16_t, 256> literal_order_{};  // literals
  std::array<std::uint16_t, 256> short_order_{};    // short-match distances (plain values)
  std::array<std::uint16_t, 256> long_order_{};     // long-match distance high bits
  std::array<std::uint16_t, 256> flag_order_{};     // flag bytes
  std::array<std::uint8_t, 256> literal_place_{};
  std::array<std::uint8_t, 256> long_place_{};
  std::array<std::uint8_t, 256> flag_place_{};

  std::array<std::uint32_t, 4> old_distances_{};
  std::uint32_t old_distance_slot_ = 0;
  std::uint32_t last_distance_ = 0;
  std::uint32_t last_length_ = 0;

  // Running averages that choose between the code tables.
  std::uint32_t average_literal_place_ = 0;
  std::uint32_t average_long_place_ = 0;
  std::uint32_t average_short_length_ = 0;
  std::uint32_t average_long_length_ = 0;
  std::uint32_t average_long_extra_ = 0;
  std::uint32_t literal_weight_ = 0;  // rises with literals, halves with long matches
  std::uint32_t match_weight_ = 0;    // the reverse
  std::uint32_t max_distance_3_ = 0;
  std::uint32_t literal_run_ = 0;
  std::uint32_t short_len_switch_ = 0;  // toggles the length of one short-match code

  std::uint32_t flag_bits_ = 0;
  int flags_left_ = 0;
  bool literal_stream_ = false;  // a run of literals coded without flags
  std::uint32_t repeat_count_ = 0;
  bool started_ = false;
  bool damaged_ = false;  // a code only damaged data can hold
};

}  // namespace quillmere::rar13
