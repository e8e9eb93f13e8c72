#pragma once
// The periodic rescan of the shown folder as a background listing: the
// folder is read in full on a job of its own, and the window compares the
// result with what it shows, so that a large folder costs the interface
// nothing while it is read. One job at a time, on a channel of its own; a
// job that ends without a result is reported once and never waited for.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/app_state/instant.h"
#include "native/file_list/file_entry_order.h"
#include "native/file_list/listing/folder_entries.h"
#include "platform/background_job.h"

namespace quillmere::native {

// A digest of one folder's listing as the window compares it, whatever the
// entries' order: of a quick listing the names and folder flags, of a full
// one every field of every entry that `native_file_entries_equal` reads
// (the kind follows from the name, the alias flag from bytes whose size and
// times it holds).
std::uint64_t native_folder_listing_digest(std::span<const FileEntry> entries, bool quick);
// The same digest of the folder as it is now, read in one pass (with a
// status call per entry for a full listing) and with no entries made.
Result<std::uint64_t> native_read_folder_listing_digest(const std::filesystem::path& folder, bool quick);

// The digest of the listing the window shows, for as long as its entries
// keep this generation.
struct NativeShownListingDigest {
  std::uint64_t generation = 0;
  bool quick = false;
  std::uint64_t digest = 0;
};

// A large or application-like folder is read quickly (names and kinds, as
// its quick listing shows it first), any other in full.
struct NativeFolderRescanResult {
  std::filesystem::path path;
  Result<std::vector<FileEntry>> entries;
  bool quick = false;  // the quick listing: no sizes or times
  std::uint64_t digest = 0;  // of what was read
  // What was read has the digest the job was given of what the window
  // shows: no entries are sent (the job frees them, not the window).
  bool unchanged = false;
  // The entries' orders in the view sorts.
  std::shared_ptr<const NativeEntryViewOrders> view_orders = nullptr;
};

// What a poll of the running job found.
struct NativeFolderRescanPoll {
  std::optional<NativeFolderRescanResult> result;
  bool worker_stopped = false;  // the job ended and sent nothing
};

struct NativeFolderRescanJob {
  std::optional<std::filesystem::path> folder;  // the folder being read
  NativeInstant started{};                      // when the job was started
  std::optional<platform::Receiver<NativeFolderRescanResult>> receiver;
  // Known once a rescan was compared with what the window shows; the next
  // job is given it, so that a folder that did not change costs the
  // interface thread no comparison of a large listing.
  std::optional<NativeShownListingDigest> shown;

  bool running() const { return receiver.has_value(); }
  // Starts a job that reads `folder` (quickly or in full, as above), in
  // place of any earlier one, given the digest of what the window shows
  // when it is known, and the labels' ranks of a changed listing's Type order.
  void start(const std::filesystem::path& folder, std::optional<NativeShownListingDigest> shown_digest = std::nullopt,
             const NativeKindRanks& kind_ranks = {});
  // Waits for a job whose sender the caller made (the frame loop's tests).
  void await(const std::filesystem::path& folder, platform::Receiver<NativeFolderRescanResult> job_receiver);
  // Never waits. A result or a stopped worker ends the job.
  NativeFolderRescanPoll poll();
  void clear();
};

}  // namespace quillmere::native
