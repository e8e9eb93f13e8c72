#pragma once
// The entries of the Locations (This PC) and Network pages as the window
// shows them: the volumes with an empty search box, else the bounded search
// over the pages' roots; their status texts; and the background job that
// builds them, since reading a hung network mount can take minutes.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/file_list_locations/volume_space.h"
#include "native/folder_options/folder_options_values.h"
#include "native/navigation/location_kind.h"
#include "native/navigation/view_options.h"
#include "platform/background_job.h"

namespace quillmere::native {

// What one page list is built from; a finished job whose request differs
// from what the window shows now is stale.
struct NativeLocationsPageRequest {
  NativeLocationKind kind = NativeLocationKind::ThisPc;  // ThisPc or Network
  // The folder tree's root: first on Locations and the first root of its search.
  std::filesystem::path primary_root;
  // The window's Locations or Network volume roots.
  std::vector<std::filesystem::path> volume_roots;
  // GIO's last answer on Network: the shares' names come from it.
  std::vector<platform::MountRecord> gio_mounts;
  std::string query;  // as typed
  NativeViewOptions view_options;
  // Whether the search enters hidden and system folders.
  NativeFolderOptionsSearchOptions search_options;
  bool operator==(const NativeLocationsPageRequest&) const = default;
};

// The roots that key a page's search: the primary root and the volume roots
// on Locations, the volume roots on Network.
std::vector<std::filesystem::path> native_locations_search_roots(const NativeLocationsPageRequest& request);

// Locations with an empty query: the primary root and the volumes (64 at
// most, empty drives left out when the view options say so).
Result<std::vector<FileEntry>> native_this_pc_page_volume_entries(const NativeLocationsPageRequest& request,
                                                                  const NativeVolumeSpaceLookup& space);

// The network roots that are folders now, as network volumes (64 at most);
// a share GIO mounted is named as GIO names it.
std::vector<FileEntry> native_network_volume_entries(const std::vector<std::filesystem::path>& roots,
                                                     const std::vector<platform::MountRecord>& gio_mounts = {});

// The page's list: the volumes with an empty query, else the search (200
// results within 2000 folders) from the Locations volumes' paths or from the
// network roots. Only the Locations primary root can fail it.
Result<std::vector<FileEntry>> native_locations_page_entries(const NativeLocationsPageRequest& request,
                                                             const NativeVolumeSpaceLookup& space,
                                                             const std::atomic<bool>* cancel = nullptr);

// "No local volumes available.", "1 volume in Locations.", "3 volumes in Locations."
std::string native_this_pc_count_summary(std::size_t count);
// "No network locations available.", "1 network location.", "2 network locations."
std::string native_network_count_summary(std::size_t count);

// The status text of a page with nothing selected, from the page's list as
// the request's query made it: the search result count while a query is
// typed, else the volume count. The list's error is returned.
Result<std::string> native_this_pc_empty_selection_summary(std::string_view query,
                                                           const Result<std::vector<FileEntry>>& page_entries);
Result<std::string> native_network_empty_selection_summary(std::string_view query,
                                                           const Result<std::vector<FileEntry>>& page_entries);

struct NativeLocationsPageJobResult {
  NativeLocationsPageRequest request;
  Result<std::vector<FileEntry>> entries;
};

// Builds the page's list on a thread of its own and sends it, then calls
// `wake` when given. A cancelled job sends nothing. `space` is called on that
// thread (a lookup that waits a bounded time suits it).
void native_start_locations_page_job(NativeLocationsPageRequest request, NativeVolumeSpaceLookup space,
                                     platform::Sender<NativeLocationsPageJobResult> sender, platform::SharedCancelFlag cancel,
                                     std::function<void()> wake = {});

}  // namespace quillmere::native
