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
#include "native/file_list/listing/folder_entries.h"
#include "native/file_list_gallery/gallery_snapshot.h"
#include "native/file_list_home/home_snapshot.h"
#include "native/file_list_locations/location_pages.h"
#include "platform/background_job.h"

namespace quillmere::native {

// One page's background job: what it was started for, its channel and its
// cancel flag. Starting another drops (and cancels) the one before.
template <class Key, class Value>
struct NativePageJob {
  std::optional<Key> awaited;
  std::optional<platform::Receiver<Value>> receiver;
  platform::SharedCancelFlag cancel;

  bool running() const { return awaited.has_value(); }
  void stop() {
    if (cancel) cancel->store(true);
    cancel.reset();
    receiver.reset();
    awaited.reset();
  }
  // A fresh channel and flag for a job about to start for `key`.
  platform::Sender<Value> restart(Key key) {
    stop();
    auto [sender, channel] = platform::make_channel<Value>();
    receiver.emplace(std::move(channel));
    cancel = platform::make_cancel_flag();
    awaited = std::move(key);
    return std::move(sender);
  }
  // The job's result, once; none while it runs or when nothing runs.
  std::optional<Value> take() {
    if (!receiver) return std::nullopt;
    std::optional<Value> value = receiver->try_receive();
    if (value) {
      receiver.reset();
      cancel.reset();
      awaited.reset();
    }
    return value;
  }
};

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
