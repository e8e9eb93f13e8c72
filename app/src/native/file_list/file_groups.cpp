#include "native/file_list/file_groups.h"

#include <unicode/utf8.h>

#include <array>
#include <chrono>
#include <optional>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "native/file_list/cell_labels.h"
#include "native/file_list/file_entry_order.h"
#include "native/formatting_files/file_type_labels.h"
#include "native/localization/localization.h"
#include "text/unicode_text.h"

namespace quillmere::native {
namespace {

std::string_view name_group_label(std::string_view name) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  const auto length = static_cast<std::int32_t>(name.size());
  std::int32_t at = 0;
  while (at < length) {
    UChar32 c;
    U8_NEXT(bytes, at, length, c);
    if (c < 0 || !is_unicode_alphanumeric(static_cast<char32_t>(c))) continue;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c >= 'A' && c <= 'H') return "A - H";
    if (c >= 'I' && c <= 'P') return "I - P";
    if (c >= 'Q' && c <= 'Z') return "Q - Z";
    if (c >= '0' && c <= '9') return "0 - 9";
    return "Other";
  }
  return "Other";
}

// Local dates of many entries: every time inside one quarter of an hour
// (UTC-aligned) falls on the same local day, since zone offsets and their
// changes come in whole quarters of an hour. Older times, when some zones
// still kept odd local mean offsets, are not cached.
class LocalDateLabels {
 public:
  std::string label(FileTime time) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
    if (seconds < cache_from_seconds) return native_local_date_label(time);
    const std::int64_t quarter = seconds / 900;
    auto [slot, inserted] = cache_.try_emplace(quarter);
    if (inserted) slot->second = native_local_date_label(time);
    return slot->second;
  }

 private:
  static constexpr std::int64_t cache_from_seconds = 100'000'000;  // March 1973
  std::unordered_map<std::int64_t, std::string> cache_;
};

// The label of each entry of one grouping; the fixed texts are looked up once.
class GroupLabels {
 public:
  explicit GroupLabels(NativeGroupKey key) : key_(key) {
    if (key == NativeGroupKey::Size) {
      size_labels_ = {native_text("group.size.folders"), native_text("group.size.small"),
                      native_text("group.size.medium"), native_text("group.size.large"),
                      native_text("group.size.huge")};
    }
  }

  std::string label(const FileEntry& entry) {
    switch (key_) {
      case NativeGroupKey::None: return {};
      case NativeGroupKey::Name: return std::string(name_group_label(entry.name));
      case NativeGroupKey::Type: return native_file_type_label_for_path(entry.path, entry.kind, entry.is_dir);
      case NativeGroupKey::DateModified: return entry.modified ? dates_.label(*entry.modified) : "Unknown date";
      case NativeGroupKey::Size: return size_labels_[size_class(entry.size)];
    }
    return {};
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

  NativeGroupKey key_;
  std::array<std::string, 5> size_labels_;
  LocalDateLabels dates_;
};

}  // namespace

std::string native_file_group_label(const FileEntry& entry, NativeGroupKey key) {
  return GroupLabels(key).label(entry);
}

std::vector<NativeFileGroup> grouped_file_entries_for_view(std::vector<FileEntry> entries, NativeGroupKey group_key,
                                                           bool descending, NativeSortKey sort_key) {
  sort_file_entries_for_view(entries, descending, sort_key);
  std::vector<NativeFileGroup> groups;
  if (group_key == NativeGroupKey::None) {
    groups.push_back({std::string(), std::move(entries)});
    return groups;
  }
  // A label finds its group through the map; the groups stay in the order in
  // which their labels first appear.
  std::unordered_map<std::string, std::size_t> group_of_label;
  GroupLabels labels(group_key);
  for (auto& entry : entries) {
    std::string label = labels.label(entry);
    auto [slot, inserted] = group_of_label.try_emplace(label, groups.size());
    if (inserted) groups.push_back({std::move(label), {}});
    groups[slot->second].entries.push_back(std::move(entry));
  }
  return groups;
}

}  // namespace quillmere::native
