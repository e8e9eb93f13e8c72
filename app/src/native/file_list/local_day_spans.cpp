/*
 * Finds the local day of a time through three steps, from cheapest to dearest. First comes a table
 * slot for the time's UTC day, then a binary search over the known spans, and last the C library.
 * A day worked out by the library is kept as a span if it is a plain one, and the slot is then
 * updated. Span numbers are indexes into a list that only grows, so they stay valid for callers.
 */
#include "native/file_list/local_day_spans.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace quillmere::native {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

bool local_time_of(std::int64_t seconds, std::tm& local) {
  const auto t = static_cast<std::time_t>(seconds);
  return localtime_r(&t, &local) != nullptr;
}

NativeLocalDay day_from(const std::tm& local) {
  return NativeLocalDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Division rounds toward zero, so a negative remainder takes one more off: second -1 gives 0 - 1 =
// day -1, while -86,400 divides evenly and also gives day -1.
std::int64_t utc_day_of(std::int64_t seconds) {
  return seconds / kSecondsPerDay - (seconds % kSecondsPerDay < 0 ? 1 : 0);
}

}  // namespace

std::optional<NativeLocalDaySpans::Day> NativeLocalDaySpans::day_of(FileTime time) {
  const std::int64_t seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
  const std::int64_t utc_day = utc_day_of(seconds);
  // The unsigned cast gives days before 1970 a valid index too: day -1 lands in slot 4095. Days
  // 4096 apart share a slot, hence the check of the number.
  UtcDay& slot = utc_days_[static_cast<std::uint64_t>(utc_day) % utc_day_slots];
  if (slot.number == utc_day) {
    if (seconds < slot.first_end) return Day{spans_[slot.first].day, slot.first};
    if (seconds >= slot.last_start) return Day{spans_[slot.last].day, slot.last};
  }
  std::optional<std::uint32_t> span = find(seconds);
  if (!span) {
    std::tm local{};
    if (!local_time_of(seconds, local)) return std::nullopt;
    const NativeLocalDay day = day_from(local);
    span = remember_day_of(seconds, day, local.tm_gmtoff, local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    // A day without a span is still answered, but nothing about it is stored, so its next time
    // goes to the C library again.
    if (!span) return Day{day, std::nullopt};
  }
  note_in_utc_day(slot, utc_day, *span);
  return Day{spans_[*span].day, span};
}

std::optional<std::uint32_t> NativeLocalDaySpans::find(std::int64_t seconds) const {
  auto after = std::upper_bound(by_start_.begin(), by_start_.end(), seconds,
                                [&](std::int64_t value, std::uint32_t span) { return value < spans_[span].start; });
  if (after == by_start_.begin()) return std::nullopt;
  // The step back gives the last span starting at or before the time, the only one that can hold
  // it as spans never overlap.
  const std::uint32_t span = *(after - 1);
  if (seconds >= spans_[span].end) return std::nullopt;
  return span;
}

// Only a plain day is kept: 86,400 seconds from its midnight to the next,
// at one offset from UTC at both ends. A day on which the clocks change (or
// that holds a leap second) is asked of the C library time by time, so its
// odd hours come out exactly as native_local_day gives them.
std::optional<std::uint32_t> NativeLocalDaySpans::remember_day_of(std::int64_t seconds, const NativeLocalDay& day,
                                                                  long utc_offset, int seconds_into_day) {
  // At 10:30:00 local time 37,800 seconds of the day have passed, so the day's start is put that
  // far back. The checks below confirm that it really is midnight.
  const std::int64_t start = seconds - seconds_into_day;
  const std::int64_t end = start + kSecondsPerDay;
  if (seconds < start || seconds >= end || spans_.size() >= no_span) return std::nullopt;
  std::tm first{};
  std::tm last{};
  if (!local_time_of(start, first) || !local_time_of(end - 1, last)) return std::nullopt;
  // On a day of 23 hours, end - 1 already falls on the next day; on one of 25 hours it reads
  // 22:59:59. Both fail here.
  const bool plain = day_from(first) == day && day_from(last) == day && first.tm_gmtoff == utc_offset &&
                     last.tm_gmtoff == utc_offset && first.tm_hour == 0 && first.tm_min == 0 && first.tm_sec == 0 &&
                     last.tm_hour == 23 && last.tm_min == 59 && last.tm_sec == 59;
  if (!plain) return std::nullopt;
  auto at = std::upper_bound(by_start_.begin(), by_start_.end(), start,
                             [&](std::int64_t value, std::uint32_t span) { return value < spans_[span].start; });
  // Spans of different days never overlap; one that would is not kept.
  if (at != by_start_.begin() && spans_[*(at - 1)].end > start) return std::nullopt;
  if (at != by_start_.end() && spans_[*at].start < end) return std::nullopt;
  const auto span = static_cast<std::uint32_t>(spans_.size());
  spans_.push_back(Span{start, end, day});
  by_start_.insert(at, span);
  return span;
}

void NativeLocalDaySpans::note_in_utc_day(UtcDay& slot, std::int64_t utc_day, std::uint32_t span) {
  // A slot held by another day is emptied first. Its default limits match no time until a span is
  // noted.
  if (slot.number != utc_day) slot = UtcDay{utc_day};
  const Span& found = spans_[span];
  const std::int64_t day_start = utc_day * kSecondsPerDay;
  // Two hours ahead of UTC, a local day ends at 22:00 UTC: the span ending there answers the times
  // before it, and the next span those from it on. Where local time is UTC, one span does both.
  if (found.start <= day_start) {
    slot.first = span;
    slot.first_end = found.end;
  }
  if (found.end >= day_start + kSecondsPerDay) {
    slot.last = span;
    slot.last_start = found.start;
  }
}

}  // namespace quillmere::native
