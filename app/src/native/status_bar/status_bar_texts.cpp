/*
 * Turns a selection, a folder's entries and the background activities into the short texts,
 * fraction and error colour shown to the user. A count text starts from the selected paths; the
 * listing supplies the sizes, and selected_count_text words the result. Small selections are
 * worked out on each call, while NativeSelectionCountText keeps the sum of a large one under a key
 * of two revision numbers. follow_merge moves that kept sum and its key forward together, so it
 * needs a lookup already refreshed for the new selection.
 */
#include "native/status_bar/status_bar_texts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/selection_in_listing_order.h"
#include "native/formatting_files/size_and_time_text.h"
#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

constexpr auto kActivityDelay = std::chrono::milliseconds(120);

std::string noun_of(std::size_t count) { return native_text(count == 1 ? "status.item" : "status.items"); }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // Tests the room left above `a` before adding, since an unsigned sum would wrap to a small
  // number. The largest value therefore also serves as the mark of an overflowed sum.
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

namespace {

std::string displayed_count_text(std::size_t displayed_count) {
  return native_format_text("status.item_count",
                            {{"count", std::to_string(displayed_count)}, {"noun", noun_of(displayed_count)}});
}

// Declared early because the functions below call it, while its body stands further down.
std::string selected_count_text(std::size_t count, std::uint64_t total, bool any_size);

}  // namespace

std::string native_status_bar_count_text(std::span<const std::filesystem::path> selected,
                                         NativeEntryList folder_entries, std::size_t displayed_count) {
  if (selected.empty()) return displayed_count_text(displayed_count);
  // One pass over the listing against a set of the selected spellings.
  std::unordered_set<std::string> wanted;
  wanted.reserve(selected.size());
  for (const std::filesystem::path& path : selected) wanted.insert(path.native());
  std::uint64_t total = 0;
  bool any_size = false;
  for (const FileEntry& entry : folder_entries) {
    // Folders and entries without a size are dropped before the set is asked, which spares a hash
    // of their paths.
    if (entry.is_dir || !entry.size) continue;
    if (!wanted.contains(entry.path().native())) continue;
    total = saturating_add(total, *entry.size);
    any_size = true;
  }
  // The number comes from the selection and the sum from the listing: a path selected twice counts
  // as two items, yet its size is added once.
  return selected_count_text(selected.size(), total, any_size);
}

std::string native_status_bar_count_text(std::span<const std::filesystem::path> selected,
                                         const NativeFolderEntries& folder_entries, std::size_t displayed_count) {
  constexpr std::size_t kSearchedPaths = 1024;
  // Binary search needs the listing's order. Without it, or with more than 1,024 paths, the single
  // pass over the listing takes over.
  if (!folder_entries.in_listing_order() || selected.size() > kSearchedPaths) {
    // The explicit NativeEntryList picks the overload above; handing on `folder_entries` itself
    // would call this function again without end.
    return native_status_bar_count_text(selected, NativeEntryList(folder_entries.list()), displayed_count);
  }
  if (selected.empty()) return displayed_count_text(displayed_count);
  // Each listed entry once, however often it is selected.
  std::vector<std::size_t> positions;
  for (const std::filesystem::path& path : selected) {
    if (std::optional<std::size_t> at = native_listing_position_of(folder_entries.list(), path)) positions.push_back(*at);
  }
  // unique drops equal neighbours only, so the sort has to come first: positions 7, 3, 7 become 3,
  // 7, 7 and then 3, 7.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  std::uint64_t total = 0;
  bool any_size = false;
  for (const std::size_t at : positions) {
    const FileEntry& entry = folder_entries[at];
    if (entry.is_dir || !entry.size) continue;
    total = saturating_add(total, *entry.size);
    any_size = true;
  }
  return selected_count_text(selected.size(), total, any_size);
}

const std::string& NativeSelectionCountText::text(std::span<const std::filesystem::path> selected,
                                                   const NativeSelectedPathLookup& lookup,
                                                   const NativeFolderEntries& folder_entries,
                                                   std::size_t displayed_count) {
  constexpr std::size_t kKeptFrom = 1025;
  // 1,024 paths or fewer go to the function above, whose search limit is the same number. Dropping
  // the key keeps follow_merge, and a later large selection, from taking this text for a kept one.
  if (selected.size() < kKeptFrom) {
    key_.reset();
    text_ = native_status_bar_count_text(selected, folder_entries, displayed_count);
    return text_;
  }
  // With a selection the displayed count is not part of the text.
  const Key key{lookup.large_selection_revision(), folder_entries.generation()};
  // The same revision and generation mean the same selection and entries, so the kept text is
  // returned without touching the listing.
  if (key_ == key) return text_;
  key_ = key;
  total_ = 0;
  sized_ = 0;
  const auto add = [&](const FileEntry& entry) {
    if (entry.is_dir || !entry.size) return;
    total_ = saturating_add(total_, *entry.size);
    ++sized_;
  };
  // A selection in the listing's order: its entries by one walk in step.
  bool walked = false;
  if (folder_entries.in_listing_order()) {
    // An empty result means the selection does not follow the listing's order; `walked` then stays
    // false and the pass below does the work.
    if (auto positions = native_selection_in_listing_order(folder_entries.list(), selected)) {
      for (const std::size_t at : *positions) add(folder_entries.list()[at]);
      walked = true;
    }
  }
  if (!walked) {
    // Else one pass over the listing against the lookup's set, each path's
    // text made in one buffer.
    std::string path_text;
    for (const FileEntry& entry : folder_entries.list()) {
      // `add` makes the same test, but testing here avoids building the path text of entries that
      // could add nothing.
      if (entry.is_dir || !entry.size) continue;
      path_text.clear();
      entry.append_path_text(path_text);
      if (lookup.contains_text(path_text)) add(entry);
    }
  }
  text_ = selected_count_text(selected.size(), total_, sized_ > 0);
  return text_;
}

void NativeSelectionCountText::follow_merge(const NativeSelectedEntriesChange& change,
                                            std::uint64_t lookup_revision_before, std::uint64_t generation_before,
                                            const NativeSelectedPathLookup& lookup,
                                            const NativeFolderEntries& folder_entries, std::size_t selected_count) {
  // An empty key differs from any Key, so after a small selection there is nothing to follow. A
  // key of another revision or generation is left alone, and the next text() finds it stale.
  if (key_ != Key{lookup_revision_before, generation_before}) return;
  // A sum that overflowed cannot be taken from.
  if (total_ == std::numeric_limits<std::uint64_t>::max()) {
    key_.reset();
    return;
  }
  // What left is taken off before what came is added: adding first could reach the largest value,
  // and the subtraction would then give a wrong sum. For example, 10 with 4 leaving and 6 coming
  // goes to 6, then 12.
  for (const FileEntry* entry : change.left) {
    if (entry->is_dir || !entry->size) continue;
    total_ -= std::min(total_, static_cast<std::uint64_t>(*entry->size));
    if (sized_ > 0) --sized_;
  }
  for (const FileEntry* entry : change.came) {
    if (entry->is_dir || !entry->size) continue;
    total_ = saturating_add(total_, *entry->size);
    ++sized_;
  }
  // The key now names the state after the merge, so the next text() with a large selection returns
  // this text instead of making a pass.
  key_ = Key{lookup.large_selection_revision(), folder_entries.generation()};
  text_ = selected_count_text(selected_count, total_, sized_ > 0);
}

namespace {

std::string selected_count_text(std::size_t count, std::uint64_t total, bool any_size) {
  // The flag, not a zero total, decides the wording: a selected file of 0 bytes has a size to
  // show, a selected folder has none.
  if (!any_size) {
    return native_format_text("status.selected_items", {{"count", std::to_string(count)}, {"noun", noun_of(count)}});
  }
  return native_format_text(
      "status.selected_items_with_size",
      {{"count", std::to_string(count)}, {"noun", noun_of(count)}, {"size", format_optional_size(total)}});
}

}  // namespace

std::optional<float> native_background_activity_fraction(std::span<const NativeBackgroundActivity> activities,
                                                         NativeInstant now) {
  bool any = false;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  for (const NativeBackgroundActivity& activity : activities) {
    if (now - activity.started < kActivityDelay) continue;
    // An activity that finished after 80 ms passes the test above once 120 ms have gone by since
    // its start, so its own running time has to be tested too.
    if (activity.finished && *activity.finished - activity.started < kActivityDelay) continue;
    any = true;
    done = saturating_add(done, activity.done);
    total = saturating_add(total, activity.total);
  }
  if (!any) return std::nullopt;
  if (total == 0) return 0.0f;
  // The sums are pooled, not averaged: 30 of 100 and 50 of 300 give 80 / 400 = 0.2. The cap covers
  // a `done` that has run past `total`.
  return std::min(static_cast<float>(static_cast<double>(done) / static_cast<double>(total)), 1.0f);
}

namespace {

double linear_channel(std::uint8_t value) {
  const double c = value / 255.0;
  // The sRGB decoding curve, straight near black and a power above it: 10 / 255 = 0.039 takes the
  // straight part, 11 / 255 = 0.043 the power.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relative_luminance(NativeColor color) {
  return 0.2126 * linear_channel(color.r) + 0.7152 * linear_channel(color.g) + 0.0722 * linear_channel(color.b);
}

}  // namespace

double native_contrast_ratio(NativeColor a, NativeColor b) {
  const double la = relative_luminance(a);
  const double lb = relative_luminance(b);
  // Putting the lighter colour on top makes the order of the arguments irrelevant. White and black
  // give 1.05 / 0.05 = 21, and equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

NativeColor native_status_error_color(NativeColor background) {
  constexpr NativeColor kRed{180, 36, 36, 255};
  constexpr NativeColor kLightRed{255, 128, 128, 255};
  // On white the darker red reaches about 6.5 and is kept; on black it reaches about 3.2, so the
  // lighter one is returned. The background's alpha plays no part.
  return native_contrast_ratio(kRed, background) >= 4.5 ? kRed : kLightRed;
}

}  // namespace quillmere::native
