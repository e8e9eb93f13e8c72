#pragma once
// What the window keeps of its Home, Gallery, Locations (This PC) and Network
// pages: each page's last list, made on a background job (the walks read up to
// 2,000 folders, the volume scans can wait on a hung network mount), and the
// job it awaits. A page shows its last list, or nothing, until the job's
// result arrives; a result that is no longer awaited is dropped.

#include <cstdint>
#include <optional>
#include <string>

#include "io_error.h"
#include "native/app_state/awaited_job.h"
#include "native/file_list/listing/folder_entries.h"
#include "native/file_list_gallery/gallery_snapshot.h"
#include "native/file_list_home/home_snapshot.h"
#include "native/file_list_locations/location_pages.h"
#include "platform/background_job.h"

namespace quillmere::native {

// One page's background job (see app_state/awaited_job.h).
template <class Key, class Value>
using NativePageJob = NativeAwaitedJob<Key, Value>;

struct NativeHomePageState {
  std::optional<NativeHomeEntriesSnapshot> home_entries_snapshot;
  // Changes with every stored snapshot.
  std::uint64_t snapshot_generation = 0;
  NativePageJob<NativeHomeSnapshotInputs, NativeHomeSnapshotJobResult> job;

  // The pinned entries then the recent ones as the query reduces them, made
  // for one snapshot and query.
  NativeFolderEntries shown;
  std::optional<IoError> shown_error;
  std::optional<std::uint64_t> shown_generation;
  std::string shown_query;
};

struct NativeGalleryPageState {
  // None: not walked yet; an error: the last walk failed (shown until one succeeds).
  std::optional<Result<NativeFolderEntries>> gallery_entries_snapshot;
  NativePageJob<std::filesystem::path, NativeGallerySnapshotJobResult> job;
};

// The list of the Locations or the Network page, for the request it was made for.
struct NativeLocationsPageList {
  std::optional<NativeLocationsPageRequest> shown_request;
  std::optional<Result<NativeFolderEntries>> entries;
  NativePageJob<NativeLocationsPageRequest, NativeLocationsPageJobResult> job;
};

struct NativeLocationPagesState {
  NativeHomePageState home;
  NativeGalleryPageState gallery;
  NativeLocationsPageList this_pc;
  NativeLocationsPageList network;
};

}  // namespace quillmere::native
