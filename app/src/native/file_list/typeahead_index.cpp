/*
 * Finds the first displayed name that begins with a typed text, in two ways meant to agree. The
 * walk folds names as it reaches them; the index folds each name once in build, keeps its first
 * bytes as an integer, and find compares integers. Both paths fold through
 * native_typeahead_folded_name, so they see a name alike. find works by position, so it needs the
 * same list in the same order as build had.
 */
#include "native/file_list/typeahead_index.h"

#include <algorithm>
#include <cstring>

#include "native/formatting_files/display_names.h"
#include "text/unicode_text.h"

namespace quillmere::native {
namespace {

constexpr std::size_t kPrefixBytes = sizeof(std::uint64_t);

// The bytes keep their memory order, so the number means nothing by itself. It is only tested for
// equality under mask_of, which fills bytes in the same order. "abc" gives its three bytes and
// five zeros.
std::uint64_t prefix_of(std::string_view text) {
  std::uint64_t prefix = 0;
  std::memcpy(&prefix, text.data(), std::min(text.size(), kPrefixBytes));
  return prefix;
}

// The bytes of a prefix that a text of `length` bytes fills.
std::uint64_t mask_of(std::size_t length) {
  if (length >= kPrefixBytes) return ~std::uint64_t{0};
  std::uint64_t mask = 0;
  std::memset(&mask, 0xff, length);
  return mask;
}

}  // namespace

std::string native_typeahead_folded_name(const FileEntry& entry, const NativeViewOptions& options) {
  return unicode_fold(native_display_name_for_entry(entry, options));
}

std::optional<std::size_t> native_typeahead_walk(NativeEntryList entries, const NativeViewOptions& options,
                                                 std::string_view folded_query, std::size_t start) {
  const std::size_t count = entries.size();
  if (count == 0) return std::nullopt;
  for (std::size_t visited = 0; visited < count; ++visited) {
    // With 5 entries and a start of 3 the order is 3, 4, 0, 1, 2, so each name is tried once.
    const std::size_t at = (start + visited) % count;
    if (native_typeahead_folded_name(entries[at], options).starts_with(folded_query)) return at;
  }
  return std::nullopt;
}

std::optional<NativeTypeaheadIndex> NativeTypeaheadIndex::build(NativeEntryList entries,
                                                                const NativeViewOptions& options,
                                                                const std::atomic<bool>* cancel) {
  NativeTypeaheadIndex index;
  index.options_ = options;
  index.prefixes_.reserve(entries.size());
  for (const FileEntry& entry : entries) {
    // The flag is read once in 4096 names, the first time before any name is folded.
    if (cancel != nullptr && (index.prefixes_.size() & 4095) == 0 && cancel->load(std::memory_order_relaxed)) {
      return std::nullopt;
    }
    index.prefixes_.push_back(prefix_of(native_typeahead_folded_name(entry, options)));
  }
  return index;
}

std::optional<std::size_t> NativeTypeaheadIndex::find(NativeEntryList entries, std::string_view folded_query,
                                                      std::size_t start) const {
  const std::size_t count = prefixes_.size();
  // In a list of another length the positions would stand for other names.
  if (count == 0 || entries.size() != count) return std::nullopt;
  // A name shorter than the text has zero bytes where the text has none.
  const std::uint64_t mask = mask_of(folded_query.size());
  const std::uint64_t wanted = prefix_of(folded_query) & mask;
  // Up to eight bytes the integers decide alone. For the nine bytes of "file-0500" they only rule
  // names out, and the full name is folded again to check the rest.
  const bool whole = folded_query.size() <= kPrefixBytes;
  start %= count;
  auto matches = [&](std::size_t at) {
    if ((prefixes_[at] & mask) != wanted) return false;
    return whole || native_typeahead_folded_name(entries[at], options_).starts_with(folded_query);
  };
  for (std::size_t at = start; at < count; ++at) {
    if (matches(at)) return at;
  }
  for (std::size_t at = 0; at < start; ++at) {
    if (matches(at)) return at;
  }
  return std::nullopt;
}

}  // namespace quillmere::native
