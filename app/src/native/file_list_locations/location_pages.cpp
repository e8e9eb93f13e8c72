/*
 * Turns a page request into the entries of the Locations or Network page, and such a list into a
 * status text. A blank query lists the volumes themselves; a typed one walks the folders below
 * them with the bounded search. The job at the end does this on a background thread, where reading
 * a hung mount blocks nobody else, and sends the request back beside the entries so the receiver
 * can tell which question was answered. The functions share no state: what they need arrives in
 * the request, the space lookup and the cancel flag.
 */
#include "native/file_list_locations/location_pages.h"

#include <algorithm>

#include "native/file_list/bounded_walk.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/file_list_locations/this_pc_page_model.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/search_result_count.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "text/unicode_text.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// A query of blanks alone counts as empty, so typing a space keeps the volumes on the page instead
// of starting a search.
bool query_is_empty(std::string_view query) { return trim_unicode_whitespace(query).empty(); }

std::string count_summary(std::size_t count, const char* none_key, const char* one_key, const char* many_key) {
  if (count == 0) return native_text(none_key);
  return native_format_text(count == 1 ? one_key : many_key, {{"count", std::to_string(count)}});
}

// The error is handled first, since a failed list has no size to read. The query must be the one
// the list was made with: it alone decides whether the size is worded as search results or,
// through `volume_count`, as volumes.
Result<std::string> page_summary(std::string_view query, const Result<std::vector<FileEntry>>& page_entries,
                                 std::string (*volume_count)(std::size_t)) {
  if (!page_entries) return std::unexpected(page_entries.error());
  if (!query_is_empty(query)) return format_search_result_count(page_entries->size());
  return volume_count(page_entries->size());
}

}  // namespace

std::vector<fs::path> native_locations_search_roots(const NativeLocationsPageRequest& request) {
  std::vector<fs::path> roots;
  // On Network the primary root is ignored. The roots are returned as given, neither checked on
  // disk nor freed of duplicates.
  if (request.kind != NativeLocationKind::Network) roots.push_back(request.primary_root);
  roots.insert(roots.end(), request.volume_roots.begin(), request.volume_roots.end());
  return roots;
}

Result<std::vector<FileEntry>> native_this_pc_page_volume_entries(const NativeLocationsPageRequest& request,
                                                                  const NativeVolumeSpaceLookup& space) {
  // The limit cuts the list only after sorting and after empty drives are dropped, so a dropped
  // drive takes up no place.
  return native_this_pc_volume_entries_with_options(request.primary_root, request.volume_roots,
                                                    native_volume_entry_limit, request.view_options, space);
}

std::vector<FileEntry> native_network_volume_entries(const std::vector<fs::path>& roots,
                                                     const std::vector<platform::MountRecord>& gio_mounts) {
  std::vector<NativeMountedVolumeEntry> volumes;
  for (const fs::path& root : roots) {
    auto metadata = platform::read_path_metadata(root, true);
    // A root that cannot be read, or is no folder now, is left out without an error: one lost
    // share must not fail the page.
    if (!metadata || metadata->type != platform::DirectoryEntryType::Directory) continue;
    // The roots are network mounts already: the identity only has to say so.
    volumes.push_back({native_file_entry_from_path_with_metadata(root, *metadata),
                       NativeVolumeMountIdentity{"smbfs", native_path_display_text(root)}});
    // gvfs names a share's folder for its address ("dav:host=nas,ssl=false"):
    // the share keeps its folder and takes GIO's name.
    const auto gio = std::ranges::find_if(
        gio_mounts, [&](const platform::MountRecord& mount) { return paths_equal(mount.mount_point, root); });
    // Must follow the push_back, as back() is the entry just added. An empty GIO name leaves the
    // folder's own name. The name set here also decides where the share is sorted below.
    if (gio != gio_mounts.end() && !gio->display_name.empty()) volumes.back().entry.name = gio->display_name;
  }
  return native_network_volume_entries_for_view(std::move(volumes), native_volume_entry_limit);
}

Result<std::vector<FileEntry>> native_locations_page_entries(const NativeLocationsPageRequest& request,
                                                             const NativeVolumeSpaceLookup& space,
                                                             const std::atomic<bool>* cancel) {
  if (request.kind == NativeLocationKind::Network) {
    if (query_is_empty(request.query)) return native_network_volume_entries(request.volume_roots, request.gio_mounts);
    // The search starts from the roots as requested, without the folder check and the volume limit
    // that the plain list applies.
    return native_this_pc_search_entries_bounded(request.volume_roots, request.query,
                                                 native_location_search_result_limit, native_walk_folder_budget,
                                                 request.search_options, cancel);
  }
  auto volumes = native_this_pc_page_volume_entries(request, space);
  // A primary root that cannot be read fails the search as well as the listing, because the search
  // takes its roots from this list. Drives left out as empty are therefore not searched either.
  if (!volumes || query_is_empty(request.query)) return volumes;
  std::vector<fs::path> roots;
  roots.reserve(volumes->size());
  for (const FileEntry& volume : *volumes) roots.push_back(volume.path());
  return native_this_pc_search_entries_bounded(roots, request.query, native_location_search_result_limit,
                                               native_walk_folder_budget, request.search_options, cancel);
}

std::string native_this_pc_count_summary(std::size_t count) {
  // Zero uses the same text key as the line on the empty page, so the two agree.
  return count_summary(count, "empty.this_pc.local_drives", "status.this_pc_count_one", "status.this_pc_count_many");
}

std::string native_network_count_summary(std::size_t count) {
  return count_summary(count, "empty.network.locations", "status.network_count_one", "status.network_count_many");
}

Result<std::string> native_this_pc_empty_selection_summary(std::string_view query,
                                                           const Result<std::vector<FileEntry>>& page_entries) {
  return page_summary(query, page_entries, native_this_pc_count_summary);
}

Result<std::string> native_network_empty_selection_summary(std::string_view query,
                                                           const Result<std::vector<FileEntry>>& page_entries) {
  return page_summary(query, page_entries, native_network_count_summary);
}

void native_start_locations_page_job(NativeLocationsPageRequest request, NativeVolumeSpaceLookup space,
                                     platform::Sender<NativeLocationsPageJobResult> sender, platform::SharedCancelFlag cancel,
                                     std::function<void()> wake) {
  // The closure keeps its own hold on the cancel flag, so the raw pointer given to the walk stays
  // valid when the caller lets go of its copy. It is mutable because the request is moved out at
  // the end.
  platform::spawn_background_job([request = std::move(request), space = std::move(space), sender = std::move(sender),
                                  cancel = std::move(cancel), wake = std::move(wake)]() mutable {
    Result<std::vector<FileEntry>> entries = native_locations_page_entries(request, space, cancel.get());
    // Checked after the list is built: a cancelled walk may have stopped early, and its partial
    // list must not pass for an answer.
    if (cancel && cancel->load()) return;
    sender.send(NativeLocationsPageJobResult{std::move(request), std::move(entries)});
    // Called after the send, so that a receiver woken by it finds the result waiting.
    if (wake) wake();
  });
}

}  // namespace quillmere::native
