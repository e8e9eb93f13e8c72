#pragma once
// Type-ahead's name test over a long displayed list. Names and the typed
// text are compared folded (NFC and case folding: "café" typed with a
// precomposed é finds "cafe" + U+0301, in any case). The index keeps the
// first eight bytes of each displayed name so folded, made once per list,
// so a key is matched by a walk over integers (8 bytes an entry); only a
// text longer than eight bytes reads the names that begin as it does.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/file_entry.h"
#include "native/file_list/entry_list.h"
#include "native/navigation/view_options.h"

namespace quillmere::native {

// The entry's display name as type-ahead compares it.
std::string native_typeahead_folded_name(const FileEntry& entry, const NativeViewOptions& options);

// The first entry from `start` on (wrapping) whose folded display name
// begins with `folded_query`, reading every name: the answer the index
// gives, for short lists.
std::optional<std::size_t> native_typeahead_walk(NativeEntryList entries, const NativeViewOptions& options,
                                                 std::string_view folded_query, std::size_t start);

class NativeTypeaheadIndex {
 public:
  // Made from the list as the options name its entries; none when `cancel`
  // (may be null) was set meanwhile.
  static std::optional<NativeTypeaheadIndex> build(NativeEntryList entries, const NativeViewOptions& options,
                                                   const std::atomic<bool>* cancel = nullptr);

  std::size_t size() const { return prefixes_.size(); }
  const NativeViewOptions& options() const { return options_; }

  // native_typeahead_walk's answer; `entries` is the list it was made from.
  std::optional<std::size_t> find(NativeEntryList entries, std::string_view folded_query, std::size_t start) const;

 private:
  std::vector<std::uint64_t> prefixes_;  // the folded name's first 8 bytes, zero-padded
  NativeViewOptions options_;
};

}  // namespace quillmere::native
