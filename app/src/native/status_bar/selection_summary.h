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
};

}  // namespace quillmere::native
