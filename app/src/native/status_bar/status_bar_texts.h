#pragma once
// What the status bar says: the count of the items shown or selected with
// the size of the selection, and how far the background activities are.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/file_entry.h"
#include "native/app_state/background_activity.h"
#include "native/app_state/instant.h"
#include "native/file_list/entry_list.h"
#include "native/file_list/file_item_interaction_state.h"
#include "native/file_list/listing/folder_entries.h"
#include "native/file_list/listing/selection_after_merge.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

// With a selection: "{n} items selected" and, when a selected entry of the
// folder's listing has a size, ", {size}" of their sum (folders and
// entries without a size add nothing; a selected path not in the listing
// counts but adds nothing). Without: "{m} items" of the displayed count.
std::string native_status_bar_count_text(std::span<const std::filesystem::path> selected,
                                         NativeEntryList folder_entries, std::size_t displayed_count);
// The same for the folder's own entries: a few selected items of a listing
// are found by binary search, as the bar is drawn every frame and a pass
// over a large folder per frame is too slow.
std::string native_status_bar_count_text(std::span<const std::filesystem::path> selected,
                                         const NativeFolderEntries& folder_entries, std::size_t displayed_count);

// The count text of the status bar and the side panes, asked for in every
// frame: for a large selection (more than 1,024 items) it is a pass over the
// folder against a set of the selected paths, so it is worked out again only
// when the selection or the folder's entries change.
class NativeSelectionCountText {
 public:
  // `selected` is the selection `lookup` was refreshed with.
  const std::string& text(std::span<const std::filesystem::path> selected, const NativeSelectedPathLookup& lookup,
                          const NativeFolderEntries& folder_entries, std::size_t displayed_count);
  // Follows a merge of the watch's changes through the selected entries it
  // took away and put back (`change`), without a pass: the text kept was of
  // the lookup's revision `lookup_revision_before` and the entries'
  // `generation_before`, and is now of `lookup` (refreshed with the
  // selection of `selected_count` paths) and the entries as they are. A text
  // of anything else is left to be worked out by the next text().
  void follow_merge(const NativeSelectedEntriesChange& change, std::uint64_t lookup_revision_before,
                    std::uint64_t generation_before, const NativeSelectedPathLookup& lookup,
                    const NativeFolderEntries& folder_entries, std::size_t selected_count);

 private:
  struct Key {
    std::uint64_t large_selection_revision = 0;
    std::uint64_t entries_generation = 0;
    bool operator==(const Key&) const = default;
  };
  std::optional<Key> key_;
  std::string text_;
  // The sum the text shows (the largest number once it overflowed) and how
  // many selected files have a size.
  std::uint64_t total_ = 0;
  std::size_t sized_ = 0;
};

// The activities that ran 120 ms or more (those that finished sooner never
// show); none when no activity qualifies, else done over total (0 with a
// zero total, at most 1).
std::optional<float> native_background_activity_fraction(std::span<const NativeBackgroundActivity> activities,
                                                         NativeInstant now);

// The error text's red, (180, 36, 36); on a fill it does not stand out from
// by 4.5 to 1 (the black of high contrast, the dark theme's grey) the lighter
// red (255, 128, 128).
NativeColor native_status_error_color(NativeColor background);
// The contrast ratio of two opaque colours (1 to 21).
double native_contrast_ratio(NativeColor a, NativeColor b);

}  // namespace quillmere::native
