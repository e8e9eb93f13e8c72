/*
 * Gathers what Home shows: the pinned folders, the recent files, the query filter and the status
 * sentence. The pinned list starts from the standard folders read under the home folder, put in
 * order by the view function, and then takes in user pins not yet present. The recent list comes
 * from one bounded walk that collects files with their metadata and leaves the choice of the
 * newest to a final step. Nothing is kept between calls, so each result rests on the arguments,
 * the disk and the localized texts.
 */
#include "native/file_list_home/home_page_model.h"

#include <algorithm>
#include <array>

#include "native/file_list/bounded_walk.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// The position in this array is the pinned order that native_home_pinned_order returns, so moving
// a name changes how the folders sort on the page.
constexpr std::array<std::string_view, 6> kStandardFolders = {"Desktop",  "Downloads", "Documents",
                                                              "Pictures", "Music",     "Videos"};

// A plain scan is enough here, because the lists it is used on stop growing at the pinned limit.
bool contains_path(const std::vector<FileEntry>& entries, const fs::path& path) {
  return std::any_of(entries.begin(), entries.end(), [&](const FileEntry& e) { return paths_equal(e.path(), path); });
}

}  // namespace

// "MUSIC" gives 4, while a translated folder name such as "Musik" gives nothing and so is not
// treated as a standard folder.
std::optional<std::size_t> native_home_pinned_order(std::string_view name) {
  for (std::size_t i = 0; i < kStandardFolders.size(); ++i) {
    if (equals_ignoring_ascii_case(name, kStandardFolders[i])) return i;
  }
  return std::nullopt;
}

// Files and folders without a pinned order are dropped before sorting, so they never use up a
// place within the limit.
std::vector<FileEntry> native_home_pinned_entries_for_view(std::vector<FileEntry> entries, std::size_t limit) {
  struct Pinned {
    std::size_t order;
    std::string lower_name;
    FileEntry entry;
  };
  std::vector<Pinned> pinned;
  for (FileEntry& entry : entries) {
    if (!entry.is_dir) continue;
    const std::optional<std::size_t> order = native_home_pinned_order(entry.name);
    if (!order) continue;
    // Worked out once per entry, not in every comparison, and before the entry is moved away on
    // the next line.
    std::string lower = unicode_lower(entry.name);
    pinned.push_back({*order, std::move(lower), std::move(entry)});
  }
  // "Music" and "music" from a case-sensitive disk share order 4 and the lower-case name "music",
  // so their paths decide which comes first.
  std::stable_sort(pinned.begin(), pinned.end(), [](const Pinned& a, const Pinned& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.lower_name != b.lower_name) return a.lower_name < b.lower_name;
    return native_compare_paths_by_components(a.entry.path(), b.entry.path()) < 0;
  });
  std::vector<FileEntry> out;
  for (Pinned& item : pinned) {
    // Tested before the push, so a limit of 0 gives an empty list.
    if (out.size() >= limit) break;
    out.push_back(std::move(item.entry));
  }
  return out;
}

std::vector<FileEntry> native_home_pinned_entries(const fs::path& home, std::size_t limit) {
  std::vector<FileEntry> entries;
  for (std::string_view name : kStandardFolders) {
    // A standard folder that cannot be read is passed over without an error. A plain file of that
    // name is still added here and falls out in the view function, which keeps folders only.
    Result<FileEntry> entry = native_file_entry_from_path(home / name);
    if (entry) entries.push_back(std::move(*entry));
  }
  return native_home_pinned_entries_for_view(std::move(entries), limit);
}

// The limit counts accepted folders, not pins looked at: with limit 2, the pins gone, a, a, b
// still give a and b.
std::vector<FileEntry> native_user_pinned_entries(const std::vector<fs::path>& pinned_paths, std::size_t limit) {
  std::vector<FileEntry> entries;
  for (const fs::path& path : pinned_paths) {
    if (entries.size() >= limit) break;
    // Comes before the disk read, so repeating an accepted pin costs no second look at the file
    // system.
    if (contains_path(entries, path)) continue;
    Result<FileEntry> entry = native_file_entry_from_path(path);
    if (!entry || !entry->is_dir) continue;
    entries.push_back(std::move(*entry));
  }
  return entries;
}

Result<std::vector<FileEntry>> native_home_pinned_entries_with_user_paths(const fs::path& home,
                                                                          const std::vector<fs::path>& pinned_paths,
                                                                          std::size_t limit) {
  // The home folder is checked on its own because the standard folder reads below skip their
  // failures. Without this check an unreadable home would look the same as one that has no
  // standard folders.
  auto metadata = platform::read_path_metadata(home, true);
  if (!metadata) return fail_errno(metadata.error());
  if (metadata->type != platform::DirectoryEntryType::Directory) {
    return fail(ErrorKind::InvalidInput, "home pinned root is not a folder");
  }
  std::vector<FileEntry> entries = native_home_pinned_entries(home, limit);
  // The pins are read up to the full limit although some places are taken, since some may repeat
  // standard folders. With limit 12, 6 standard folders and 12 pins that include those 6, the
  // repeats are skipped and the other 6 fill the list exactly.
  for (FileEntry& pin : native_user_pinned_entries(pinned_paths, limit)) {
    if (entries.size() >= limit) break;
    if (!contains_path(entries, pin.path())) entries.push_back(std::move(pin));
  }
  if (entries.size() > limit) entries.resize(limit);
  return entries;
}

// The file limit cannot end the walk early, because the newest file may lie in the last folder
// visited. All files found are therefore held until the walk is over, and the folder budget is
// what bounds the work.
Result<std::vector<FileEntry>> native_home_recent_entries_bounded(const fs::path& root, std::size_t file_limit,
                                                                  std::size_t folder_budget,
                                                                  const std::atomic<bool>* cancel,
                                                                  std::span<const fs::path> excluded) {
  std::vector<NativeFoundFile> found;
  const fs::path roots[] = {root};
  // Not queueing a folder leaves out everything below it as well. With no exclusions the entry's
  // path is not even built.
  auto enter = [&](const NativeWalkEntry& entry) -> NativeWalkStep {
    if (excluded.empty()) return {.queue = true};
    const fs::path folder = entry.path();
    const bool left_out = std::ranges::any_of(excluded, [&](const fs::path& out) { return paths_equal(out, folder); });
    return {.queue = !left_out};
  };
  Status walked = native_walk_breadth_first(roots, NativeWalkLimits{folder_budget, true, cancel},
                                            [&](NativeWalkEntry& entry) -> NativeWalkStep {
                                              // A folder the file system names as one needs no status read: it is
                                              // only queued, and one that vanishes meanwhile fails to open.
                                              if (entry.raw.type == platform::DirectoryEntryType::Directory)
                                                return enter(entry);
                                              auto metadata = entry.reader.metadata_of(entry.raw.name);
                                              // An entry whose metadata cannot be read is skipped
                                              // and the walk goes on.
                                              if (!metadata) return {};
                                              // An entry not listed as a folder can still prove to
                                              // be one by its metadata, and it must pass the same
                                              // exclusion test.
                                              if (metadata->type == platform::DirectoryEntryType::Directory)
                                                return enter(entry);
                                              found.push_back({entry.path(), *metadata});
                                              return {};
                                            });
  if (!walked) return std::unexpected(walked.error());
  return native_newest_file_entries(std::move(found), file_limit);
}

std::vector<fs::path> native_home_recent_excluded_folders(const char* xdg_cache_home, const char* home,
                                                          const std::optional<fs::path>& settings_folder,
                                                          const std::optional<fs::path>& state_folder) {
  std::vector<fs::path> folders;
  // A relative or empty XDG_CACHE_HOME is ignored and the default under HOME is used. If neither
  // value is absolute, no cache folder is left out.
  if (xdg_cache_home != nullptr && xdg_cache_home[0] == '/') {
    folders.emplace_back(xdg_cache_home);
  } else if (home != nullptr && home[0] == '/') {
    folders.push_back(fs::path(home) / ".cache");
  }
  if (settings_folder) folders.push_back(*settings_folder);
  if (state_folder) folders.push_back(*state_folder);
  for (fs::path& folder : folders) {
    folder = folder.lexically_normal();
    // Normalizing keeps a trailing slash: "/home/u/x/../.cache/" becomes "/home/u/.cache/", whose
    // parent_path is "/home/u/.cache". The relative path test leaves a bare "/" as it is.
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();  // "…/.cache/"
  }
  return folders;
}

std::vector<FileEntry> native_home_recent_entries_for_view(std::vector<FileEntry> entries, std::size_t file_limit) {
  // Folders go before the cut, so that they do not take places from files.
  std::erase_if(entries, [](const FileEntry& e) { return e.is_dir; });
  native_sort_entries_newest_first(entries);
  if (entries.size() > file_limit) entries.resize(file_limit);
  return entries;
}

// A zero count is left out of the sentence when the other is not zero: 6 and 0 name only the
// pinned folders. With 0 and 0 the recent form is used.
std::string native_home_summary_text(std::size_t pinned_count, std::size_t recent_count) {
  auto part = [](std::size_t count, const char* one_key, const char* many_key) {
    // Only exactly 1 takes the singular text; 0 takes the plural one.
    return count == 1 ? "1 " + native_text(one_key) : std::to_string(count) + " " + native_text(many_key);
  };
  const std::string pinned = part(pinned_count, "status.pinned_folder_one", "status.pinned_folder_many");
  const std::string recent = part(recent_count, "status.recent_item_one", "status.recent_item_many");
  if (pinned_count > 0 && recent_count > 0) {
    return native_format_text("status.home_pinned_recent", {{"pinned", pinned}, {"recent", recent}});
  }
  if (pinned_count > 0) return native_format_text("status.home_pinned", {{"pinned", pinned}});
  return native_format_text("status.home_recent", {{"recent", recent}});
}

std::string native_query_needle(std::string_view query) { return unicode_lower(trim_unicode_whitespace(query)); }

// The needle is compared as given, so it must come from native_query_needle: "Doc" could never be
// found in lower-cased text. The name is tried first, and the path's display text is built only
// when the name does not match.
bool native_entry_matches_query_needle(const FileEntry& entry, std::string_view needle) {
  if (needle.empty() || unicode_lower(entry.name).find(needle) != std::string::npos) return true;
  return unicode_lower(native_path_display_text(entry.path())).find(needle) != std::string::npos;
}

void retain_entries_matching_query(std::vector<FileEntry>& entries, std::string_view query) {
  // Prepared once for the whole list; a query of nothing but whitespace becomes empty and leaves
  // the list untouched.
  const std::string needle = native_query_needle(query);
  if (needle.empty()) return;
  std::erase_if(entries, [&](const FileEntry& entry) { return !native_entry_matches_query_needle(entry, needle); });
}

}  // namespace quillmere::native
