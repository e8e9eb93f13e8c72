#pragma once
// The local calendar day of many times, for grouping large folders by date:
// each day met is worked out once, as the span of seconds it covers, and
// later times of that day are found by comparing seconds, without asking the
// C library for the local time again.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/file_entry.h"
#include "native/file_list/cell_labels.h"

namespace quillmere::native {

class NativeLocalDaySpans {
 public:
  // The day of a time: the same day as native_local_day(time) gives, in the
  // time zone in force when this object was first asked, and the number of
  // its span (0, 1, 2 ... in the order the days were first met; the same for
  // every time of that day), which a caller can index by. A day on which the
  // clocks change has no span.
  struct Day {
    NativeLocalDay day;
    std::optional<std::uint32_t> span;
  };
  std::optional<Day> day_of(FileTime time);

 private:
  // Seconds since the epoch in [start, end) fall on `day`.
  struct Span {
    std::int64_t start = 0;
    std::int64_t end = 0;
    NativeLocalDay day;
  };
  // What is known of one UTC day: a day of 24 hours meets at most a local
  // day's end and the next one's start. The spans answering its first part
  // (up to first_end) and its last part (from last_start), where known.
  struct UtcDay {
    std::int64_t number = INT64_MIN;
    std::int64_t first_end = INT64_MIN;
    std::int64_t last_start = INT64_MAX;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
  };
  static constexpr std::uint32_t no_span = UINT32_MAX;
  static constexpr std::size_t utc_day_slots = 4096;  // eleven years before two days share a slot

  std::optional<std::uint32_t> find(std::int64_t seconds) const;
  std::optional<std::uint32_t> remember_day_of(std::int64_t seconds, const NativeLocalDay& day, long utc_offset,
                                               int seconds_into_day);
  void note_in_utc_day(UtcDay& slot, std::int64_t utc_day, std::uint32_t span);

  std::vector<Span> spans_;              // in the order met, never overlapping
  std::vector<std::uint32_t> by_start_;  // the indexes of spans_ in the order of their start
  std::vector<UtcDay> utc_days_ = std::vector<UtcDay>(utc_day_slots);
};

}  // namespace quillmere::native
