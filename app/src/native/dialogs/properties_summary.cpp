/*
 * Reads one item from the disk into facts, turns the facts and an optional drive part into a
 * summary of display texts, and lays that summary out as label and value rows for a tab. The usual
 * path is native_properties_item_facts, then native_properties_summary_from_facts, then
 * native_properties_rows_for_tab. The row functions work from the summary alone, so redrawing a
 * tab reads nothing from the item. Values such as the type and size texts keep the language they
 * were made in, while row labels are looked up at each call.
 */
#include "native/dialogs/properties_summary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "model/file_kind.h"
#include "native/file_list/cell_labels.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/file_type_labels.h"
#include "native/formatting_files/size_and_time_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "platform/extended_attributes.h"
#include "platform/file_birth_time.h"
#include "platform/file_status.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace fs = std::filesystem;

namespace {

// The order must match the values of NativePropertiesTab: the enum value is used as an index here,
// and an index found here is cast back to the enum. The summary's tab_labels are filled in the
// same order.
constexpr std::array<const char*, 3> tab_keys{"dialog.properties.general", "dialog.properties.security",
                                              "dialog.properties.details"};

// Both parts are added as nanoseconds and then cast to the clock's own unit; the cast is explicit
// because a coarser unit would not convert by itself and drops the remainder.
FileTime file_time(std::int64_t seconds, std::int64_t nanoseconds) {
  return FileTime(std::chrono::duration_cast<FileTime::duration>(std::chrono::seconds(seconds) +
                                                                 std::chrono::nanoseconds(nanoseconds)));
}

// {"user.a", "user.b"} gives "user.a, user.b"; an empty list gives the localized word for none, so
// the row is not left blank.
std::string joined_names_or_none(const std::vector<std::string>& names) {
  if (names.empty()) return native_text("common.none");
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined;
}

// Only a missing value becomes the localized "unavailable" text; an empty string counts as a value
// and is returned as it is.
std::string value_or_unavailable(const std::optional<std::string>& value) {
  return value ? *value : native_text("common.unavailable");
}

NativePropertiesRow row(const char* key, std::string value) { return {native_text(key), std::move(value)}; }

}  // namespace

// The enum value is the index, with no range check, so the tab must be one of the three
// enumerators.
std::string native_properties_tab_label(NativePropertiesTab tab) {
  return native_text(tab_keys[static_cast<std::size_t>(tab)]);
}

// Compares with the texts of the current language, so a label kept from before a language change
// may find no tab. If two tabs had the same text, the first would win.
std::optional<NativePropertiesTab> native_properties_tab_from_label(std::string_view label) {
  for (std::size_t i = 0; i < tab_keys.size(); ++i) {
    if (native_text(tab_keys[i]) == label) return static_cast<NativePropertiesTab>(i);
  }
  return std::nullopt;
}

std::vector<std::string> native_extended_attribute_names(const fs::path& path) {
  auto names = platform::list_attribute_names(path);
  // An item whose attributes cannot be listed looks the same to the caller as one without
  // attributes.
  if (!names) return {};
  std::vector<std::string> result;
  result.reserve(names->size());
  // The conversion to UTF-8 can lose bytes, so two different names may become equal here; that is
  // why repeats are removed after it and not before.
  for (auto& name : *names) result.push_back(lossy_utf8(name));
  // std::unique drops only neighbouring repeats, so the sort has to come first: b, a, b becomes a,
  // b, b and then a, b.
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

NativePropertiesDriveSummary native_properties_drive_summary_from_volume_space(const NativeVolumeSpaceSummary& space) {
  NativePropertiesDriveSummary drive;
  drive.file_system = space.file_system_type ? *space.file_system_type : std::string("Unavailable");
  drive.used = native_format_capacity_bytes(space.used_bytes);
  drive.free = native_format_capacity_bytes(space.free_bytes);
  drive.capacity = native_format_capacity_bytes(space.total_bytes);
  // The check keeps the division below from dividing by zero; the share then stays at its default
  // of 0.
  if (space.total_bytes != 0) {
    // The 128-bit type is needed because used × 10000 passes 64 bits from about 1.8 × 10^15 bytes.
    // Adding half the total rounds to the nearest: 2 used of 3 gives (20000 + 1) / 3 = 6667, and 1
    // of 3 gives 10001 / 3 = 3333.
    const unsigned __int128 share =
        (static_cast<unsigned __int128>(space.used_bytes) * 10000 + space.total_bytes / 2) / space.total_bytes;
    // Capped before the narrowing cast, so a volume that reports more used than total still gives
    // 10000 and the value fits 16 bits.
    drive.used_per_ten_thousand = static_cast<std::uint16_t>(std::min<unsigned __int128>(share, 10000));
  }
  return drive;
}

// Only the status read can make this fail. A missing birth time leaves `created` empty and
// unreadable attributes leave the name list empty, so the item can still be shown.
Result<NativePropertiesItemFacts> native_properties_item_facts(const fs::path& path) {
  auto status = platform::followed_status(path);
  if (!status) {
    // This error value is picked out first and gets its own text; the others are passed to
    // fail_errno as system errors.
    if (status.error() == platform::path_has_zero_byte) {
      return fail(ErrorKind::InvalidInput, "path contains a zero byte");
    }
    return fail_errno(status.error());
  }
  NativePropertiesItemFacts facts;
  facts.is_folder = status->is_directory();
  facts.size_bytes = status->size;
  facts.name = native_path_title(path);
  // A path without a parent, such as the root, shows "/" as its location.
  const auto parent = path_parent(path);
  facts.location = parent ? native_visible_name_text(native_location_text(*parent)) : std::string("/");
  // The mask keeps the set-user, set-group and sticky bits along with the nine access bits, padded
  // to four digits: 0644 gives "0644" and 04755 gives "4755".
  char octal[16];
  std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(status->permission_bits() & 07777));
  facts.permissions = octal;
  // True when neither owner, group nor others have a write bit: 0444 is read-only, 0464 is not. It
  // looks at the mode bits alone, not at whether the current user may write.
  facts.read_only = (status->mode & 0222) == 0;
  if (auto born = platform::file_birth_time(path.c_str())) {
    facts.created = format_system_time(file_time(born->tv_sec, born->tv_nsec));
  }
  facts.modified = format_system_time(file_time(status->modified.seconds, status->modified.nanoseconds));
  facts.accessed = format_system_time(file_time(status->accessed.seconds, status->accessed.nanoseconds));
  facts.extended_attribute_names = native_extended_attribute_names(path);
  facts.type_label = native_file_type_label_for_path(path, FileKind::from_path(path, facts.is_folder), facts.is_folder);
  return facts;
}

NativePropertiesSummary native_properties_summary_from_facts(NativePropertiesItemFacts facts,
                                                             std::optional<NativePropertiesDriveSummary> drive) {
  NativePropertiesSummary summary;
  summary.name = std::move(facts.name);
  // Uses summary.name because facts.name was moved from on the line before.
  summary.title = native_format_text("dialog.properties.title", {{"name", summary.name}});
  summary.location = std::move(facts.location);
  summary.type = drive ? native_text("common.drive") : std::move(facts.type_label);
  if (!facts.is_folder) {
    summary.size = format_optional_size(facts.size_bytes);
  } else {
    // A drive is a folder whose size text is the capacity of its volume; any other folder shows
    // the word for folder, as its contents are not added up.
    summary.size = drive ? drive->capacity : native_text("common.folder");
  }
  summary.extended_attribute_names = std::move(facts.extended_attribute_names);
  for (std::size_t i = 0; i < tab_keys.size(); ++i) summary.tab_labels[i] = native_text(tab_keys[i]);
  // The drive part is moved only now, after the type and the size have read it.
  summary.drive = std::move(drive);
  summary.permissions = std::move(facts.permissions);
  summary.created = std::move(facts.created);
  summary.modified = std::move(facts.modified);
  summary.accessed = std::move(facts.accessed);
  summary.read_only = facts.read_only;
  return summary;
}

Result<NativePropertiesSummary> native_properties_summary_for_path_with_drive_summary(
    const fs::path& path, std::optional<NativePropertiesDriveSummary> drive) {
  auto facts = native_properties_item_facts(path);
  if (!facts) return std::unexpected(facts.error());
  return native_properties_summary_from_facts(std::move(*facts), std::move(drive));
}

std::vector<NativePropertiesRow> native_properties_general_rows(const NativePropertiesSummary& summary) {
  std::vector<NativePropertiesRow> rows{
      row("dialog.properties.type", summary.type),
      row("dialog.properties.location", summary.location),
      row("dialog.properties.size", summary.size),
  };
  // The drive rows stand between the size and the dates, and appear only when the volume gave an
  // answer.
  if (summary.drive) {
    rows.push_back(row("dialog.properties.file_system", summary.drive->file_system));
    rows.push_back(row("dialog.properties.used_space", summary.drive->used));
    rows.push_back(row("dialog.properties.free_space", summary.drive->free));
    rows.push_back(row("dialog.properties.capacity", summary.drive->capacity));
  }
  rows.push_back(row("dialog.properties.created", value_or_unavailable(summary.created)));
  rows.push_back(row("dialog.properties.modified", value_or_unavailable(summary.modified)));
  rows.push_back(row("dialog.properties.accessed", value_or_unavailable(summary.accessed)));
  rows.push_back(
      row("dialog.properties.attributes", native_text(summary.read_only ? "common.read_only" : "common.normal")));
  rows.push_back(row("dialog.properties.permissions", value_or_unavailable(summary.permissions)));
  rows.push_back(row("dialog.properties.extended_attributes", joined_names_or_none(summary.extended_attribute_names)));
  return rows;
}

std::vector<NativePropertiesRow> native_properties_security_rows(const NativePropertiesSummary& summary) {
  return {
      row("dialog.properties.object_name", summary.name),
      row("dialog.properties.permission_mode", value_or_unavailable(summary.permissions)),
      row("common.read_only", native_yes_no(summary.read_only)),
      row("dialog.properties.extended_attributes", joined_names_or_none(summary.extended_attribute_names)),
  };
}

std::vector<NativePropertiesRow> native_properties_details_rows(const NativePropertiesSummary& summary) {
  std::vector<NativePropertiesRow> rows{
      row("dialog.properties.name", summary.name),
      row("dialog.properties.type", summary.type),
      row("dialog.properties.folder_path", summary.location),
      row("dialog.properties.size", summary.size),
  };
  // Unlike the General tab, this one leaves out the used space.
  if (summary.drive) {
    rows.push_back(row("dialog.properties.file_system", summary.drive->file_system));
    rows.push_back(row("dialog.properties.free_space", summary.drive->free));
    rows.push_back(row("dialog.properties.capacity", summary.drive->capacity));
  }
  rows.push_back(row("dialog.properties.date_created", value_or_unavailable(summary.created)));
  rows.push_back(row("dialog.properties.date_modified", value_or_unavailable(summary.modified)));
  rows.push_back(row("dialog.properties.date_accessed", value_or_unavailable(summary.accessed)));
  return rows;
}

std::vector<NativePropertiesRow> native_properties_rows_for_tab(const NativePropertiesSummary& summary,
                                                                NativePropertiesTab tab) {
  switch (tab) {
    case NativePropertiesTab::Security: return native_properties_security_rows(summary);
    case NativePropertiesTab::Details: return native_properties_details_rows(summary);
    // General leaves the switch and shares the final return, so a value outside the enum also gets
    // the General rows. With no default label, a compiler can warn when a new tab is not handled.
    case NativePropertiesTab::General: break;
  }
  return native_properties_general_rows(summary);
}

std::string native_yes_no(bool value) { return native_text(value ? "common.yes" : "common.no"); }

}  // namespace quillmere::native
