#include "native/file_list/view_sort_keys.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/background_job.h"
#include "platform/processor_count.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Eight bytes of the text from `from`, big-endian and padded with zeros: the
// padding sorts a prefix first, as byte order does (the sizes settle the
// rare name that holds zero bytes).
std::uint64_t head_of(std::string_view text, std::size_t from) {
  if (from + 8 <= text.size()) {
    // Eight whole bytes: one load (every name of a listing has a key made).
    std::uint64_t word;
    std::memcpy(&word, text.data() + from, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
  }
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const std::size_t at = from + i;
    head = (head << 8) | (at < text.size() ? static_cast<std::uint8_t>(text[at]) : 0);
  }
  return head;
}

int sign_of(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// A large folder's keys are sorted in up to four ranges at once (the
// calling thread takes the first, and any whose thread cannot be started),
// then merged: a listing of 100,000 entries is sorted on the interface
// thread when a folder is entered. The threads live only for the call.
constexpr std::size_t kRecordsPerThread = 16'384;
constexpr std::size_t kMostThreads = 4;

template <typename Item, typename Less>
void sort_in_parallel(std::vector<Item>& items, const Less& less) {
  const std::size_t ranges = std::min<std::size_t>(
      {std::max<std::size_t>(items.size() / kRecordsPerThread, 1), kMostThreads, platform::usable_processor_count()});
  const auto at = [&](std::size_t range) {
    return items.begin() + static_cast<std::ptrdiff_t>(items.size() * range / ranges);
  };
  platform::run_on_helper_threads(ranges, [&](std::size_t range) { std::sort(at(range), at(range + 1), less); });
  // Neighbouring ranges merged, until one is left.
  for (std::size_t width = 1; width < ranges; width *= 2) {
    for (std::size_t first = 0; first + width < ranges; first += 2 * width) {
      std::inplace_merge(at(first), at(first + width), at(std::min(first + 2 * width, ranges)), less);
    }
  }
}

constexpr std::size_t kHeadBytes = 16;

}  // namespace

NativeViewSortKeys::NativeViewSortKeys(std::size_t expected_count) {
  records_.reserve(expected_count);
  rests_.reserve(expected_count);
}

void NativeViewSortKeys::add(std::string_view name, bool is_dir, std::uint64_t number) {
  const std::string_view lower = lower_cased(name);
  const auto index = static_cast<std::uint32_t>(records_.size());
  records_.push_back({number, {head_of(lower, 0), head_of(lower, 8)}, index, is_dir ? 0u : 1u});
  rests_.push_back({name, static_cast<std::uint32_t>(tails_.size()), static_cast<std::uint32_t>(lower.size())});
  if (lower.size() > kHeadBytes) tails_.append(lower.substr(kHeadBytes));
}

// ASCII letters by table; any other valid UTF-8 by ICU's full,
// locale-independent lower-casing, as unicode_lower does.
std::string_view NativeViewSortKeys::lower_cased(std::string_view name) {
  if (is_ascii(name)) {
    scratch_.assign(name);
    for (char& c : scratch_) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
  } else if (!lower_with_case_map(name)) {
    scratch_ = unicode_lower(name);
  }
  return scratch_;
}

bool NativeViewSortKeys::lower_with_case_map(std::string_view name) {
  if (!is_valid_utf8(name) || name.size() > 0x3fffffff) return false;
  if (!case_map_) {
    UErrorCode status = U_ZERO_ERROR;
    case_map_.reset(ucasemap_open("", 0, &status));
    if (U_FAILURE(status)) case_map_.reset();
    if (!case_map_) return false;
  }
  for (std::size_t capacity = name.size() * 3 + 4;;) {
    scratch_.resize(capacity);
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t length =
        ucasemap_utf8ToLower(case_map_.get(), scratch_.data(), static_cast<std::int32_t>(capacity), name.data(),
                             static_cast<std::int32_t>(name.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && static_cast<std::size_t>(length) > capacity) {
      capacity = static_cast<std::size_t>(length);
      continue;
    }
    if (U_FAILURE(status)) return false;
    scratch_.resize(static_cast<std::size_t>(length));
    return true;
  }
}

std::string_view NativeViewSortKeys::tail_of(const Rest& rest) const {
  const std::size_t size = rest.lower_size > kHeadBytes ? rest.lower_size - kHeadBytes : 0;
  return std::string_view(tails_).substr(rest.tail_offset, size);
}

// Once the first 16 lower-cased bytes tie: the rest of the lower-cased names,
// their sizes, then the names byte by byte.
int NativeViewSortKeys::compare_names(std::size_t a, std::size_t b) const {
  const Rest& x = rests_[a];
  const Rest& y = rests_[b];
  if (const int c = tail_of(x).compare(tail_of(y)); c != 0) return sign_of(c);
  if (x.lower_size != y.lower_size) return x.lower_size < y.lower_size ? -1 : 1;
  return sign_of(x.name.compare(y.name));
}

int NativeViewSortKeys::compare(std::size_t a, std::size_t b, bool descending) const {
  const Record& x = records_[a];
  const Record& y = records_[b];
  int c = 0;
  if (x.folder_rank != y.folder_rank) return x.folder_rank < y.folder_rank ? -1 : 1;
  if (x.number != y.number) {
    c = x.number < y.number ? -1 : 1;
  } else if (x.head[0] != y.head[0]) {
    c = x.head[0] < y.head[0] ? -1 : 1;
  } else if (x.head[1] != y.head[1]) {
    c = x.head[1] < y.head[1] ? -1 : 1;
  } else {
    c = compare_names(a, b);
  }
  return descending ? -c : c;
}

std::vector<std::uint32_t> NativeViewSortKeys::order(bool descending) && {
  // A descending sort compares the number and the heads complemented, so
  // that one ascending comparison serves both directions.
  std::vector<Record>& records = records_;
  if (descending) {
    for (Record& record : records) {
      record.number = ~record.number;
      record.head[0] = ~record.head[0];
      record.head[1] = ~record.head[1];
    }
  }
  // The position is the last tie-break, so no two records are equal and the
  // faster unstable sort gives the stable order.
  const auto less = [this, descending](const Record& a, const Record& b) {
    if (a.folder_rank != b.folder_rank) return a.folder_rank < b.folder_rank;
    if (a.number != b.number) return a.number < b.number;
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    if (const int c = compare_names(a.index, b.index); c != 0) return descending ? c > 0 : c < 0;
    return a.index < b.index;
  };
  sort_in_parallel(records, less);
  std::vector<std::uint32_t> positions;
  positions.reserve(records.size());
  for (const Record& record : records) positions.push_back(record.index);
  return positions;
}

}  // namespace quillmere::native
