#pragma once
// The Properties dialog's model: what is read of the one selected item (and,
// for a drive, of its volume) when the dialog opens, and the rows of its
// General, Security and Details tabs.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "native/file_list_locations/volume_space.h"

namespace quillmere::native {

struct NativePropertiesDriveSummary {
  std::string file_system;  // the type name, or "Unavailable"
  std::string used;         // capacity texts: "1.5 GB"
  std::string free;
  std::string capacity;
  std::uint16_t used_per_ten_thousand = 0;  // 0 to 10000
  bool operator==(const NativePropertiesDriveSummary&) const = default;
};

struct NativePropertiesSummary {
  std::string title;  // "{name} Info"
  std::string name;
  std::string type;
  std::string location;
  std::string size;
  std::vector<std::string> extended_attribute_names{};
  std::array<std::string, 3> tab_labels{};  // General, Security, Details
  std::optional<NativePropertiesDriveSummary> drive{};
  std::optional<std::string> permissions{};  // "0644"
  std::optional<std::string> created{};
  std::optional<std::string> modified{};
  std::optional<std::string> accessed{};
  bool read_only = false;
  bool operator==(const NativePropertiesSummary&) const = default;
};

struct NativePropertiesRow {
  std::string label;
  std::string value;
  bool operator==(const NativePropertiesRow&) const = default;
};

enum class NativePropertiesTab : std::uint8_t { General = 0, Security = 1, Details = 2 };

// The current-language text of the tab's key, and the tab whose text equals
// a label exactly.
std::string native_properties_tab_label(NativePropertiesTab tab);
std::optional<NativePropertiesTab> native_properties_tab_from_label(std::string_view label);

// The item's attribute names (links followed), every namespace, sorted and
// without repeats; any failure gives none.
std::vector<std::string> native_extended_attribute_names(const std::filesystem::path& path);

// The type name or "Unavailable", the three sizes as capacity texts, and the
// used share rounded half up from used × 10000 / total, at most 10000, 0 for
// a volume that reports no size.
NativePropertiesDriveSummary native_properties_drive_summary_from_volume_space(const NativeVolumeSpaceSummary& space);

// What is read of the item itself, before a drive part is known.
struct NativePropertiesItemFacts {
  std::string name;
  std::string location;
  bool is_folder = false;
  std::uint64_t size_bytes = 0;
  std::string type_label;  // the short type label of the item
  std::string permissions;
  std::optional<std::string> created{};
  std::optional<std::string> modified{};
  std::optional<std::string> accessed{};
  bool read_only = false;
  std::vector<std::string> extended_attribute_names{};
};

// Reads the item (links followed): a few status queries and the attribute
// list. Fails with the error of reading its status.
Result<NativePropertiesItemFacts> native_properties_item_facts(const std::filesystem::path& path);

// The summary of the facts with the drive part, if any.
NativePropertiesSummary native_properties_summary_from_facts(NativePropertiesItemFacts facts,
                                                             std::optional<NativePropertiesDriveSummary> drive);

// Both steps at once. Costs file-system queries that can hang on a network
// volume: the window opens the dialog through native_open_properties_summary.
Result<NativePropertiesSummary> native_properties_summary_for_path_with_drive_summary(
    const std::filesystem::path& path, std::optional<NativePropertiesDriveSummary> drive);

std::vector<NativePropertiesRow> native_properties_general_rows(const NativePropertiesSummary& summary);
std::vector<NativePropertiesRow> native_properties_security_rows(const NativePropertiesSummary& summary);
std::vector<NativePropertiesRow> native_properties_details_rows(const NativePropertiesSummary& summary);
std::vector<NativePropertiesRow> native_properties_rows_for_tab(const NativePropertiesSummary& summary,
                                                                NativePropertiesTab tab);

// "Yes" or "No".
std::string native_yes_no(bool value);

}  // namespace quillmere::native
