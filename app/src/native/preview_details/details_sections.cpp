/*
 * Turns a folder details snapshot into display text, either as label-value rows for the
 * information area or as a few summary lines. Both routes make the same two checks on the folder
 * totals, whether they are known yet and whether the scan has ended, so the two views agree at
 * each stage of a scan. Nothing is kept between calls: the text is built from the snapshot given,
 * with labels taken from the localization lookup. An optional fact that is absent leaves out its
 * row or line instead of showing a blank.
 */
#include "native/preview_details/details_sections.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "native/formatting_files/size_and_time_text.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

// "Calculating…" before anything is known, the value while the scan runs
// ("… (calculating…)"), the value alone once it has ended.
std::string contents_value(const NativeFolderContentsSummary& contents, const std::string& value) {
  // This test comes first because callers have already formatted the totals; without it a number
  // would be shown before the scan has reported one.
  if (!native_folder_contents_known(contents)) return native_text("preview.folder.calculating");
  if (contents.complete) return value;
  return native_format_text("preview.folder.calculating_value", {{"value", value}});
}

// Gives the rounded size and the exact grouped byte count together, since rounding hides small
// differences: 1536 and 1537 bytes both round to "1.50 KB".
std::string size_value(std::uint64_t bytes) {
  return native_format_text("preview.folder.size_value",
                            {{"size", native_human_readable_size(bytes)}, {"bytes", format_grouped_u64(bytes)}});
}

std::string counts_value(const NativeFolderContentsSummary& contents) {
  const std::uint64_t files = contents.file_count;
  const std::uint64_t folders = contents.folder_count;
  // Only a count of exactly 1 takes the singular text, so 0 uses the same form as 2. Files and
  // folders choose separately.
  const std::string files_text = native_format_text(files == 1 ? "preview.folder.files_one" : "preview.folder.files_many",
                                                    {{"count", format_grouped_u64(files)}});
  const std::string folders_text = native_format_text(
      folders == 1 ? "preview.folder.folders_one" : "preview.folder.folders_many", {{"count", format_grouped_u64(folders)}});
  return native_format_text("preview.folder.contents_value", {{"files", files_text}, {"folders", folders_text}});
}

// The label is looked up only when there is a value. A value that is present but empty still makes
// a row, so whoever fills the snapshot must leave unknown facts unset.
void add_row(std::vector<NativeDetailsPaneProperty>& rows, const char* key, const std::optional<std::string>& value) {
  if (value) rows.push_back({native_text(key), *value});
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// None for an empty list, which makes add_row drop the row. If just one of the two main names is
// present, it alone is shown: i386 with x86_64 gives "x86-64". With neither, the names are joined
// in their given order, as in "ppc, i386".
std::optional<std::string> architecture_text(const std::vector<std::string>& architectures) {
  if (architectures.empty()) return std::nullopt;
  const bool arm = contains(architectures, "arm64");
  const bool intel = contains(architectures, "x86_64");
  // Named as Linux names them (uname -m), not by the other platform's products.
  if (arm && intel) return native_format_text("preview.app.architecture_universal", {{"architectures", "ARM64, x86-64"}});
  if (intel) return std::string("x86-64");
  if (arm) return std::string("ARM64");
  std::string joined;
  for (const auto& name : architectures) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined;
}

}  // namespace

std::string native_human_readable_size(std::uint64_t bytes) {
  if (bytes < 1024) return format_optional_size(bytes);
  static constexpr std::array<const char*, 5> units{"KB", "MB", "GB", "TB", "PB"};
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  // The bound on the unit keeps the index inside the table, so sizes past the last unit grow in
  // number instead: 2^60 bytes ends as "1024 PB". For 157,286,400 bytes the value goes from 153600
  // KB to 150 MB and prints without decimals.
  while (value >= 1024.0 && unit + 1 < units.size()) {
    value /= 1024.0;
    ++unit;
  }
  const char* format = value < 10.0 ? "%.2f %s" : value < 100.0 ? "%.1f %s" : "%.0f %s";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value, units[unit]);
  return buffer;
}

std::vector<NativeDetailsPaneSection> native_folder_details_sections(const FileEntry& entry,
                                                                     const NativeFolderDetails& details) {
  const auto& contents = details.contents;
  NativeDetailsPaneSection first;
  const std::string size_label = native_text("dialog.properties.size");
  for (auto& row : native_details_pane_properties_for_entry(entry)) {
    // The Size row is recognized by its translated label, so the property rows must take that
    // label from the same key. If the two texts differed, the row would pass through unchanged and
    // the three folder rows would not appear.
    if (row.label != size_label || !entry.is_dir) {
      first.rows.push_back(std::move(row));
      continue;
    }
    first.rows.push_back({size_label, contents_value(contents, size_value(contents.total_bytes))});
    first.rows.push_back(
        {native_text("preview.folder.size_on_disk"), contents_value(contents, size_value(contents.allocated_bytes))});
    first.rows.push_back({native_text("preview.folder.contents"), contents_value(contents, counts_value(contents))});
  }
  add_row(first.rows, "dialog.properties.permissions", details.permissions);
  add_row(first.rows, "preview.folder.owner", details.owner);
  // The wording depends on the presence of an application record, whether it came from a bundle or
  // from a desktop entry.
  if (details.date_added) {
    first.rows.push_back({native_text(details.app ? "preview.folder.date_installed" : "preview.folder.date_added"),
                          format_system_time(*details.date_added)});
  }
  if (details.last_opened) {
    first.rows.push_back({native_text("preview.folder.last_opened"), format_system_time(*details.last_opened)});
  }

  std::vector<NativeDetailsPaneSection> sections;
  sections.push_back(std::move(first));
  if (!details.app) return sections;
  const NativeAppBundleDetails& app = *details.app;

  // The section is added once there is a record, even if none of its facts is known, so a reader
  // of the result must cope with a title that has no rows.
  NativeDetailsPaneSection application{native_text("preview.app.section"), {}};
  add_row(application.rows, "preview.app.name", app.name);
  add_row(application.rows, "preview.app.version", app.version);
  add_row(application.rows, "preview.app.build", app.build);
  add_row(application.rows, "preview.app.bundle_id", app.bundle_identifier);
  add_row(application.rows, "preview.app.executable", app.executable);
  add_row(application.rows, "preview.app.architecture", architecture_text(app.architectures));
  add_row(application.rows, "preview.app.minimum_os", app.minimum_system_version);
  add_row(application.rows, "preview.app.category", app.category);
  add_row(application.rows, "preview.app.copyright", app.copyright);
  sections.push_back(std::move(application));
  return sections;
}

std::vector<std::string> native_folder_summary_lines(const NativeFolderDetails& details) {
  std::vector<std::string> lines;
  if (details.app) {
    const auto& version = details.app->version;
    const auto& build = details.app->build;
    // A build alone stands in for the version. Version 2.1 with build 2.1 is shown once, 2.1 with
    // build 450 shows both, and with neither there is no version line.
    if (!version && build) {
      lines.push_back(native_format_text("preview.app.version_only", {{"version", *build}}));
    } else if (version && (!build || *build == *version)) {
      lines.push_back(native_format_text("preview.app.version_only", {{"version", *version}}));
    } else if (version && build) {
      lines.push_back(native_format_text("preview.app.version_summary", {{"version", *version}, {"build", *build}}));
    }
  }
  const auto& contents = details.contents;
  if (!native_folder_contents_known(contents)) {
    lines.push_back(native_text("preview.folder.calculating"));
    return lines;
  }
  std::string line = native_human_readable_size(contents.total_bytes) + " · " + counts_value(contents);
  // The whole line is wrapped once, so the calculating note appears a single time and not after
  // both the size and the counts.
  if (!contents.complete) line = native_format_text("preview.folder.calculating_value", {{"value", line}});
  lines.push_back(std::move(line));
  return lines;
}

}  // namespace quillmere::native
