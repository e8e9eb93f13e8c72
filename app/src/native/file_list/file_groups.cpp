#include "native/file_list/file_groups.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "native/file_list/cell_labels.h"
#include "native/file_list/file_entry_order.h"
#include "native/file_list/local_day_spans.h"
#include "native/file_list/view_sort_keys.h"
#include "native/formatting_files/file_type_labels.h"
#include "native/localization/localization.h"
#include "text/unicode_text.h"

namespace quillmere::native {
namespace {

// The five letter-range groups, by their place in name_group_labels.
constexpr std::array<std::string_view, 5> name_group_labels{"A - H", "I - P", "Q - Z", "0 - 9", "Other"};

std::size_t name_group_slot(std::string_view name) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  const auto length = static_cast<std::int32_t>(name.size());
  std::int32_t at = 0;
  while (at < length) {
    UChar32 c;
    U8_NEXT(bytes, at, length, c);
    if (c < 0 || !is_unicode_alphanumeric(static_cast<char32_t>(c))) continue;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c >= 'A' && c <= 'H') return 0;
    if (c >= 'I' && c <= 'P') return 1;
    if (c >= 'Q' && c <= 'Z') return 2;
    if (c >= '0' && c <= '9') return 3;
    return 4;
  }
  return 4;
}

// Assigns each entry of one grouping to its group: the label is worked out
// once per distinct value (letter range, size class, local day), and the
// fixed texts are looked up once.
class GroupAssigner {
 public:
  explicit GroupAssigner(NativeGroupKey key) : key_(key) {
    if (key == NativeGroupKey::Size) {
      size_labels_ = {native_text("group.size.folders"), native_text("group.size.small"),
                      native_text("group.size.medium"), native_text("group.size.large"),
                      native_text("group.size.huge")};
    }
  }

  // The group of the entry, made at the end of `labels` when its label is new.
  std::size_t group_of(const FileEntry& entry, std::vector<std::string>& labels) {
    switch (key_) {
      case NativeGroupKey::None: return group_for_label({}, labels);
      case NativeGroupKey::Name: {
        const std::size_t slot = name_group_slot(entry.name);
        return group_for_slot(slot, name_group_labels[slot], labels);
      }
      case NativeGroupKey::Type: return group_for_label(native_file_type_label_for_entry(entry), labels);
      case NativeGroupKey::DateModified: return date_group(entry.modified, labels);
      case NativeGroupKey::Size: {
        const std::size_t slot = size_class(entry.size);
        return group_for_slot(slot, size_labels_[slot], labels);
      }
    }
    return group_for_label({}, labels);
  }

  std::string label(const FileEntry& entry) {
    std::vector<std::string> labels;
    return labels[group_of(entry, labels)];
  }

  // The group of a label, made at the end of `labels` when it is new.
  std::size_t group_for_label(std::string label, std::vector<std::string>& labels) {
    auto [slot, inserted] = group_of_label_.try_emplace(std::move(label), labels.size());
    if (inserted) labels.push_back(slot->first);
    return slot->second;
  }

  // The same for one of a few fixed labels: the label is looked up at the
  // first entry of its slot only (two slots may share a label).
  std::size_t group_for_slot(std::size_t slot, std::string_view label, std::vector<std::string>& labels) {
    if (group_of_slot_[slot] == no_group) group_of_slot_[slot] = group_for_label(std::string(label), labels);
    return group_of_slot_[slot];
  }

 private:
  // Folders (no size), then below 100 KiB, 1 MiB, 128 MiB, and the rest.
  static std::size_t size_class(const std::optional<std::uint64_t>& size) {
    if (!size) return 0;
    if (*size < 102400) return 1;
    if (*size < 1048576) return 2;
    if (*size < 134217728) return 3;
    return 4;
  }

  std::size_t date_group(const std::optional<FileTime>& time, std::vector<std::string>& labels) {
    const auto found = time ? local_days_.day_of(*time) : std::nullopt;
    if (!found) return group_for_label(time ? native_local_date_label(*time) : "Unknown date", labels);
    // Most days have a span: its group is found by its number, without a lookup by date.
    if (found->span && *found->span < group_of_span_.size() && group_of_span_[*found->span] != no_group) {
      return group_of_span_[*found->span];
    }
    const NativeLocalDay& day = found->day;
    const std::int64_t key = (std::int64_t{day.year} * 16 + day.month) * 32 + day.day;
    std::size_t group = no_group;
    if (auto known = group_of_day_.find(key); known != group_of_day_.end()) {
      group = known->second;
    } else {
      group = group_for_label(native_local_day_label(day), labels);
      group_of_day_.emplace(key, group);
    }
    if (found->span) {
      if (*found->span >= group_of_span_.size()) group_of_span_.resize(*found->span + 1, no_group);
      group_of_span_[*found->span] = group;
    }
    return group;
  }

  static constexpr std::size_t no_group = SIZE_MAX;
  NativeGroupKey key_;
  std::array<std::string, 5> size_labels_;
  std::array<std::size_t, 5> group_of_slot_{no_group, no_group, no_group, no_group, no_group};
  std::unordered_map<std::string, std::size_t> group_of_label_;
  std::unordered_map<std::int64_t, std::size_t> group_of_day_;
  NativeLocalDaySpans local_days_;
  std::vector<std::size_t> group_of_span_;  // by the day's span number; no_group where not met yet
};

}  // namespace

std::string native_file_group_label(const FileEntry& entry, NativeGroupKey key) {
  return GroupAssigner(key).label(entry);
}

NativeGroupPlacement native_group_placement(NativeEntryList entries, NativeGroupKey group_key) {
  NativeGroupPlacement placement;
  if (group_key == NativeGroupKey::None) return placement;
  // Groups follow the first appearance of their labels in sort order.
  GroupAssigner assigner(group_key);
  std::vector<std::string>& labels = placement.labels;
  std::vector<std::uint32_t>& group_of_entry = placement.group_of_entry;
  group_of_entry.reserve(entries.size());
  if (group_key == NativeGroupKey::Type) {
    // Type labels are made in one batch, as a few texts. Each text meets the group map once, at its first
    // entry, so the groups come in the same order as label by label.
    NativeFileTypeLabelIndex type_labels = native_file_type_label_index_for_entries(entries);
    std::vector<std::uint32_t> group_of_slot(type_labels.texts.size(), UINT32_MAX);
    for (std::uint32_t slot : type_labels.of_entry) {
      if (group_of_slot[slot] == UINT32_MAX) {
        group_of_slot[slot] = static_cast<std::uint32_t>(assigner.group_for_label(type_labels.texts[slot], labels));
      }
      group_of_entry.push_back(group_of_slot[slot]);
    }
  } else {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i + native_fetch_ahead < entries.size()) native_fetch_text(entries[i + native_fetch_ahead].name);
      group_of_entry.push_back(static_cast<std::uint32_t>(assigner.group_of(entries[i], labels)));
    }
  }
  return placement;
}

std::vector<NativeFileGroup> grouped_file_entries_for_view(std::vector<FileEntry> entries, NativeGroupKey group_key,
                                                           bool descending, NativeSortKey sort_key) {
  sort_file_entries_for_view(entries, descending, sort_key);
  std::vector<NativeFileGroup> groups;
  if (group_key == NativeGroupKey::None) {
    groups.push_back({std::string(), std::move(entries)});
    return groups;
  }
  // The entries are counted first so that each group's list is made once.
  NativeGroupPlacement placement = native_group_placement(entries, group_key);
  std::vector<std::string>& labels = placement.labels;
  const std::vector<std::uint32_t>& group_of_entry = placement.group_of_entry;
  if (labels.empty()) return groups;  // no entries
  std::vector<std::size_t> sizes(labels.size(), 0);
  for (std::uint32_t group : group_of_entry) ++sizes[group];
  // The largest group keeps the list the entries came in (its entries moved
  // to the front) when it holds at least a quarter of them; the others get
  // lists of their own. Fresh memory for 100,000 entries costs more than the
  // moves, and the kept list is at most four times what its group needs.
  auto largest = static_cast<std::uint32_t>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
  if (4 * sizes[largest] < entries.size()) largest = UINT32_MAX;
  groups.resize(labels.size());
  for (std::size_t group = 0; group < labels.size(); ++group) {
    groups[group].label = std::move(labels[group]);
    if (group != largest) groups[group].entries.reserve(sizes[group]);
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (group_of_entry[i] != largest) {
      groups[group_of_entry[i]].entries.push_back(std::move(entries[i]));
    } else {
      if (kept != i) entries[kept] = std::move(entries[i]);
      ++kept;
    }
  }
  if (largest != UINT32_MAX) {
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
    groups[largest].entries = std::move(entries);
  }
  return groups;
}

}  // namespace quillmere::native
