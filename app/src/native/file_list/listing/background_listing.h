#pragma once
// The background listing of the shown folder: the channel its jobs send
// their full listings over, the folder the window waits for, and a listing
// asked for again while one runs. One short-lived job per listing; the frame
// loop takes the results with non-blocking receives and uses only the one
// for the awaited folder while it is still the shown one. The job does the
// work per entry that taking the listing would otherwise cost the interface
// thread: it works out the entries' orders in every view sort (their
// positions; the entries stay in listing order) and makes the digest the
// periodic rescan compares with. A folder the navigation showed only the
// first part of is read by its names first: that quick listing comes as a
// message of its own, ahead of the full one.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/file_list/file_entry_order.h"
#include "native/file_list/listing/folder_entries.h"
#include "native/file_list/listing/folder_rescan_job.h"
#include "platform/background_job.h"
#include "platform/job_control.h"

namespace quillmere::native {

// The message of a background folder listing: the folder and its full
// listing, or the error that stopped it; with a listing, its orders in the
// view sorts and its digest as the folder's rescan reads it.
struct NativeDirectoryEntriesLoadResult {
  std::filesystem::path path;
  Result<std::vector<FileEntry>> entries;
  std::shared_ptr<const NativeEntryViewOrders> view_orders = nullptr;
  NativeShownListingDigest digest{};  // its generation is left for the taker
  bool application_folder = false;  // native_should_use_fast_application_folder_listing of it
  // The quick listing of a folder shown from its first part: names and kinds
  // with their view orders and the application-folder test, the full listing
  // still to come. Its error ends the job.
  bool names_only = false;
};

// What the job does with a listing: the view orders (the Type order by the
// labels' ranks `kind_ranks`), the digest and the application-folder test.
NativeDirectoryEntriesLoadResult native_prepared_listing_result(std::filesystem::path folder,
                                                                Result<std::vector<FileEntry>> entries,
                                                                const NativeKindRanks& kind_ranks);
// The same for the quick listing that goes ahead of the full one.
NativeDirectoryEntriesLoadResult native_prepared_names_result(std::filesystem::path folder,
                                                              Result<std::vector<FileEntry>> entries,
                                                              const NativeKindRanks& kind_ranks);

// What a quick refresh of the shown folder did.
enum class NativeQuickRefreshOutcome : std::uint8_t { NotHandled = 0, Unchanged = 1, Replaced = 2 };

struct NativeBackgroundListing {
  NativeBackgroundListing() : NativeBackgroundListing(platform::make_channel<NativeDirectoryEntriesLoadResult>()) {}

  // Both ends live as long as the window, so that each job gets a copy of the sender.
  platform::Sender<NativeDirectoryEntriesLoadResult> listing_sender;
  platform::Receiver<NativeDirectoryEntriesLoadResult> listing_receiver;
  std::optional<std::filesystem::path> awaited_listing_path;
  std::optional<std::filesystem::path> reload_requested_path;

  // Starts the job that lists `folder` fully, its Type order by the labels'
  // ranks `kind_ranks`, and awaits it; with `names_first`, the job sends the
  // folder's quick listing before. While the same folder is already being
  // listed, a new listing is asked for after it instead (its result would
  // miss the changes since it began). A job for another folder still
  // reading names lists no details after them.
  void start(const std::filesystem::path& folder, const NativeKindRanks& kind_ranks = {}, bool names_first = false);
  // Whether a listing of `folder` runs now.
  bool awaits(const std::filesystem::path& folder) const;

 private:
  // Set when the window moved on from the running job's folder.
  platform::SharedCancelFlag running_job_dropped_;
  explicit NativeBackgroundListing(std::pair<platform::Sender<NativeDirectoryEntriesLoadResult>,
                                             platform::Receiver<NativeDirectoryEntriesLoadResult>>
                                       channel)
      : listing_sender(std::move(channel.first)), listing_receiver(std::move(channel.second)) {}
};

}  // namespace quillmere::native
