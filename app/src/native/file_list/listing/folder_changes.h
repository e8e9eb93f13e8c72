#pragma once
// What the window does with the folder watch's messages: taking at most a
// frame's worth of them, and bringing the shown entries up to date with the
// items that changed, without reading the whole folder again.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/file_list/listing/folder_entries.h"
#include "native/navigation/navigation_rules.h"
#include "platform/background_job.h"

namespace quillmere::native {

// One message of the folder watch: a path that changed. `rescan` is set when
// the watch lost events or the folder itself went away, so only reading the
// whole folder again tells the truth.
struct NativeFolderChangeEvent {
  std::filesystem::path path;
  bool rescan = false;
};

inline constexpr std::size_t native_folder_change_events_per_frame = 128;

// The events of one frame, as far as they concern the shown folder.
struct NativeFolderChangeBatch {
  std::size_t taken = 0;
  bool disconnected = false;                            // the watch side has gone
  bool affects_folder = false;                          // some event concerns the folder or a direct child
  bool needs_rescan = false;                            // the folder itself changed, or events were lost
  std::vector<std::filesystem::path> changed_children;  // distinct, in arrival order
};

// Receives without waiting until `limit` events were taken or the channel is
// empty; the rest wait for the next frame. Works with any receiver that has
// try_receive() (an optional event) and status() (Disconnected once the
// watch side has gone).
template <class Receiver>
NativeFolderChangeBatch native_take_folder_change_events(Receiver& receiver, const std::filesystem::path& current,
                                                         std::size_t limit = native_folder_change_events_per_frame);

// Adds one event to the batch (the step behind native_take_folder_change_events).
void native_add_folder_change_event(NativeFolderChangeBatch& batch, const NativeFolderChangeEvent& event,
                                    const std::filesystem::path& current);

// Reads the entry of one changed item: the entry, nothing when the item is
// gone, or an error (the entry shown is then kept as it is).
using NativeChangedEntryReader = std::function<Result<std::optional<FileEntry>>(const std::filesystem::path&)>;

// The reader the window uses: the entry the full listing would give the item
// (its own metadata, links not followed, the directory entry's own name),
// without reading its bytes: it runs in a frame, so an alias file's flag is
// the one its entry had (the merge keeps it), and a new one's waits for the
// next listing of the folder.
Result<std::optional<FileEntry>> native_read_changed_entry(const std::filesystem::path& path);

// The order of the listing the entries are in (true when `a` comes first).
using NativeEntryOrder = std::function<bool(const FileEntry& a, const FileEntry& b)>;

// Brings `entries` (the items directly inside one folder, in `order`) up to
// date with the changed children: a gone item is removed, an existing one
// gets its fresh entry, a new one is inserted where `order` puts it. An
// entry's name must be its directory entry's name as text (invalid UTF-8
// replaced), as every listing gives it. At most one pass
// over the entries, so that it stays cheap for large folders. Answers whether
// anything changed.
//
// Where asked, it tells where it moved the entries, so that a view order of
// them can follow without sorting them again.
struct NativeFolderMergeMoves {
  static constexpr std::uint32_t kNone = 0xffffffffu;
  // For each entry before the merge its place after it; kNone for one
  // removed or given a fresh entry (whose sort keys may have changed).
  std::vector<std::uint32_t> place_of_old;
  // The places after the merge of the fresh and the new entries.
  std::vector<std::uint32_t> placed;
};
// With `entries_in_order` (the entries are known to be in `order`, a
// listing's) the changed items' entries are found by binary search instead
// of the pass. A refreshed entry whose place in `order` moved (a file
// replaced by a folder of its name) is put in again where it belongs.
//
// Where asked, it tells which items it changed, so that what is worked out
// from the entries (the selection, its size) follows those alone instead of
// walking all of them again.
struct NativeFolderMergeDelta {
  std::vector<FileEntry> removed;           // the entries of items gone
  std::vector<FileEntry> refreshed_before;  // entries given a fresh one, as they were
  std::vector<FileEntry> refreshed_after;   // and as they are, in the same order
  std::vector<FileEntry> added;             // the entries of new items
  // False when an entry left for another reason than its item going (a
  // second entry of one item): only a walk of the entries tells then.
  bool complete = true;
};
bool native_merge_folder_changes(std::vector<FileEntry>& entries,
                                 std::span<const std::filesystem::path> changed_children,
                                 const NativeChangedEntryReader& read_entry, const NativeEntryOrder& order,
                                 NativeFolderMergeMoves* moves = nullptr, NativeFolderMergeDelta* delta = nullptr,
                                 bool entries_in_order = false);

// The view orders `before` of the entries as a merge left them (`after`, as
// `moves` says): the entries it kept keep their order among themselves, and
// the fresh and new ones are put in by binary search, which gives the order
// a sort of `after` would. Linear in the entries, with no work per entry but
// their places. None when `before` does not fit the merge, or a fresh or new
// entry's name equals its neighbour's (names not valid UTF-8 shown alike).
std::shared_ptr<const NativeEntryViewOrders> native_view_orders_after_merge(const NativeEntryViewOrders& before,
                                                                            const NativeFolderMergeMoves& moves,
                                                                            std::span<const FileEntry> after);

template <class Receiver>
NativeFolderChangeBatch native_take_folder_change_events(Receiver& receiver, const std::filesystem::path& current,
                                                         std::size_t limit) {
  NativeFolderChangeBatch batch;
  while (batch.taken < limit) {
    std::optional<NativeFolderChangeEvent> event = receiver.try_receive();
    if (!event) {
      batch.disconnected = receiver.status() == platform::ReceiveStatus::Disconnected;
      break;
    }
    ++batch.taken;
    native_add_folder_change_event(batch, *event, current);
  }
  return batch;
}

// The last component of a path as spelled, without building a path object.
std::string_view native_path_tail_name(const std::filesystem::path& path);
// A cheap fingerprint of a name (its length and its first and last eight
// bytes, mixed to 12 bits), so that a pass over a large folder or selection
// looks up only the few that can be changed ones.
std::size_t native_name_fingerprint(std::string_view name);

}  // namespace quillmere::native
