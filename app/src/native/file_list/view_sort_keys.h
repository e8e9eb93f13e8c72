#pragma once
// The keys the file view and the folder listing sort by, made once per entry:
// the folder flag, one number (size, type rank or time), the lower-cased name
// and the name itself. The first 16 bytes of each lower-cased name are packed
// into integers, so most comparisons read neither name; only the rest of a
// longer lower-cased name is kept, side by side in one buffer. Freshly touched
// memory is a large part of sorting 100,000 entries, so the keys are kept
// small (about 56 bytes per entry). From 32,768 entries the keys are sorted
// on up to four threads, which live only for the call.
//
//   NativeViewSortKeys keys(entries.size());
//   for (const auto& entry : entries) keys.add(entry.name, entry.is_dir, number);
//   std::vector<std::uint32_t> order = std::move(keys).order(descending);

#include <unicode/ucasemap.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere::native {

class NativeViewSortKeys {
 public:
  explicit NativeViewSortKeys(std::size_t expected_count);

  // Adds the next entry; `name` must stay alive until `order` returns.
  void add(std::string_view name, bool is_dir, std::uint64_t number);

  // Positions of the added entries in sorted order: folders first, then the number,
  // then the Unicode lower-cased name byte by byte, then the name byte by
  // byte. Descending reverses everything but "folders first". Entries that
  // compare equal keep the order they were added in. Sorts the keys
  // themselves, so it is the last call on them.
  std::vector<std::uint32_t> order(bool descending) &&;

  // How the entries added at `a` and `b` compare in that order (-1, 0 or 1),
  // leaving the positions themselves aside.
  int compare(std::size_t a, std::size_t b, bool descending) const;

 private:
  struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
  };
  // What one comparison reads first, 32 bytes per entry.
  struct Record {
    std::uint64_t number;
    std::uint64_t head[2];  // lower-cased bytes 0..15, big-endian, zero-padded
    std::uint32_t index;
    std::uint32_t folder_rank;  // 0 for folders, which come first either way
  };
  // What a comparison reads when the first 16 lower-cased bytes tie.
  struct Rest {
    std::string_view name;
    std::uint32_t tail_offset;  // lower-cased bytes from 16 on, in tails_
    std::uint32_t lower_size;
  };

  std::string_view lower_cased(std::string_view name);
  bool lower_with_case_map(std::string_view name);
  std::string_view tail_of(const Rest& rest) const;
  int compare_names(std::size_t a, std::size_t b) const;

  std::vector<Record> records_;
  std::vector<Rest> rests_;
  std::string tails_;
  std::string scratch_;
  std::unique_ptr<UCaseMap, CaseMapCloser> case_map_;
};

// Entries whose texts lie elsewhere on the heap, visited in another order
// than the texts were made in, meet a cache miss per text: loops over many of
// them fetch the text a few entries ahead.
constexpr std::size_t native_fetch_ahead = 8;
inline void native_fetch_text(std::string_view text) { __builtin_prefetch(text.data()); }

// Puts `items` in the order of `order` (positions as `order` returns them),
// moving each item once or twice; no second list of items is made. The
// items of a cycle lie all over the list, so the next ones are fetched
// ahead while one is moved.
template <typename T>
void native_apply_order(std::vector<T>& items, std::vector<std::uint32_t> order) {
  for (std::uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    T held = std::move(items[start]);
    std::uint32_t at = start;
    while (order[at] != start) {
      const std::uint32_t from = order[at];
      const std::uint32_t next = order[from];
      __builtin_prefetch(&items[next]);
      __builtin_prefetch(reinterpret_cast<const char*>(&items[next]) + sizeof(T) - 1);
      __builtin_prefetch(&items[order[next]]);
      items[at] = std::move(items[from]);
      order[at] = at;
      at = from;
    }
    items[at] = std::move(held);
    order[at] = at;
  }
}

}  // namespace quillmere::native
