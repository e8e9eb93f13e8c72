#pragma once
// The details pane's summary of several selected items: how many files and
// folders of the folder's listing are selected ("2 files and 1 folder
// selected") and the total of their known sizes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "native/file_list/listing/folder_entries.h"
#include "native/file_list/listing/selection_after_merge.h"

namespace quillmere::native {

struct NativeSelectionKinds {
  std::size_t files = 0;
  std::size_t folders = 0;
  // The sum of the selected files' known sizes; none when no selected entry
  // has one.
  std::optional<std::uint64_t> size;
  bool operator==(const NativeSelectionKinds&) const = default;
};

// Over the folder's own entries (not the filtered view), each listed entry
// once however often it is selected.
NativeSelectionKinds native_selection_kinds(std::span<const std::filesystem::path> selected,
                                            const NativeFolderEntries& folder_entries);
// The same, telling in `sized` how many of the files summed have a size.
NativeSelectionKinds native_selection_kinds(std::span<const std::filesystem::path> selected,
                                            const NativeFolderEntries& folder_entries, std::size_t* sized);

// "{files} {file_noun} and {folders} {folder_noun} selected" when both are
// selected, "{count} {noun} selected" of files or of folders when only one
// kind is, and of the selection's length with the item nouns when none of
// the selected paths is listed.
std::string native_selection_kinds_text(const NativeSelectionKinds& kinds, std::size_t selected_count);

// The summary asked for in every frame: for a large selection (more than
// 1,024 items) worked out again only when the selection or the folder's
// entries change (a pass over a large folder per frame is too slow).
class NativeSelectionKindsCache {
 public:
  const NativeSelectionKinds& kinds(std::span<const std::filesystem::path> selected, std::uint64_t selection_revision,
                                    const NativeFolderEntries& folder_entries);
  // Follows a merge of the watch's changes through the selected entries it
  // took away and put back (`change`), without a pass: the summary kept was
  // of the selection's revision `revision_before` with `size_before` paths
  // (in the same storage as `selected` now) and the entries'
  // `generation_before`. A summary of anything else is left to the next
  // kinds().
  void follow_merge(const NativeSelectedEntriesChange& change, std::uint64_t revision_before, std::size_t size_before,
                    std::uint64_t generation_before, std::span<const std::filesystem::path> selected,
                    std::uint64_t selection_revision, const NativeFolderEntries& folder_entries);

 private:
  struct Key {
    std::uint64_t selection_revision = 0;
    const std::filesystem::path* data = nullptr;
    std::size_t size = 0;
    std::uint64_t entries_generation = 0;
    bool operator==(const Key&) const = default;
  };
  std::optional<Key> key_;
  NativeSelectionKinds kinds_;
  std::size_t sized_ = 0;  // how many of the files summed have a size
};

}  // namespace quillmere::native
