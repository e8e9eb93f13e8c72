/*
 * Runs the gathering for one folder on a background job and merges what it sends into a snapshot
 * that the window reads each frame. details_for compares paths, restarts the load when they
 * differ, and drains the channel; the job sends the basic facts first, then running totals, then
 * the final ones. The two sides share only the channel and the cancel flag. Each load gets a new
 * pair of these, so a job left over from an earlier folder cannot add to the present snapshot.
 */
#include "native/preview_details/folder_info/folder_details_loader.h"

#include <utility>

#include "paths/path_parts.h"

namespace quillmere::native {
namespace fs = std::filesystem;

namespace {

using Sender = platform::Sender<NativeFolderDetailsUpdate>;

bool cancelled(const platform::SharedCancelFlag& cancel) { return cancel->load(std::memory_order_relaxed); }

// Sends and asks for a frame; false when the loader has let go of the load.
bool send(const Sender& sender, const NativeRepaintRequest& repaint, NativeFolderDetailsUpdate update) {
  if (!sender.send(std::move(update))) return false;
  if (repaint) repaint();
  return true;
}

void run_details_thread(const fs::path& path, NativeFolderDetailsTarget target, const Sender& sender,
                        const platform::SharedCancelFlag& cancel, const NativeRepaintRequest& repaint,
                        const NativeFolderDetailsWork& work) {
  NativeFolderBasicDetails basic = work.basic_details(path, target);
  // The basic facts may take a while to gather, so the flag is looked at again before anything is
  // sent.
  if (cancelled(cancel)) return;
  // A desktop entry is a file: its record is all there is to show.
  const bool file = target == NativeFolderDetailsTarget::DesktopEntry && !basic.is_folder;
  if (!send(sender, repaint, std::move(basic))) return;
  if (file) return;

  // Starting the timer here means the real scan reports no progress during its first 250 ms; a
  // small folder sends just its final totals.
  auto progress_timer = NativeFolderScanClock::now();
  NativeFolderContentsSummary totals =
      work.scan(path, *cancel, progress_timer, [&](const NativeFolderContentsSummary& so_far) {
        if (!cancelled(cancel)) send(sender, repaint, so_far);
      });
  // A stopped scan still returns the partial totals it had, and these must not be sent as the
  // result.
  if (cancelled(cancel)) return;
  send(sender, repaint, totals);
}

}  // namespace

NativeFolderDetailsWork native_folder_details_work() {
  NativeFolderDetailsWork work;
  work.basic_details = native_folder_basic_details;
  work.scan = native_scan_folder_contents;
  return work;
}

NativeFolderDetailsLoader::NativeFolderDetailsLoader(NativeFolderDetailsWork work) : work_(std::move(work)) {}

NativeFolderDetailsLoader::~NativeFolderDetailsLoader() { reset(); }

const NativeFolderDetails& NativeFolderDetailsLoader::details_for(const NativeRepaintRequest& repaint,
                                                                  const fs::path& folder) {
  requested_this_frame = true;
  if (!path || !paths_equal(*path, folder)) {
    reset();
    // Set after reset, which clears it, and before start, which copies it into the job.
    path = folder;
    start(repaint, native_folder_details_target(folder));
  }
  while (receiver) {
    auto update = receiver->try_receive();
    if (!update) break;
    apply(std::move(*update));
  }
  return details;
}

void NativeFolderDetailsLoader::reset() {
  // The running job holds this same flag. It is never set back to false; start puts a new one in
  // its place.
  cancel->store(true, std::memory_order_relaxed);
  path.reset();
  details = NativeFolderDetails{};
  receiver.reset();
}

bool NativeFolderDetailsLoader::loaded() const {
  return receiver && receiver->status() == platform::ReceiveStatus::Disconnected;
}

void NativeFolderDetailsLoader::start(const NativeRepaintRequest& repaint, NativeFolderDetailsTarget target) {
  auto [sender, new_receiver] = platform::make_channel<NativeFolderDetailsUpdate>();
  receiver.emplace(std::move(new_receiver));
  cancel = platform::make_cancel_flag();
  // Everything is captured by value and the loader itself is not, so the job may outlive it.
  platform::spawn_background_job([path = *path, target, sender = std::move(sender), cancel = cancel, repaint,
                                  work = work_] { run_details_thread(path, target, sender, cancel, repaint, work); });
}

void NativeFolderDetailsLoader::apply(NativeFolderDetailsUpdate update) {
  if (auto* contents = std::get_if<NativeFolderContentsSummary>(&update)) {
    // Totals are cumulative, so each message replaces the one before instead of being added.
    details.contents = *contents;
  } else if (auto* basic = std::get_if<NativeFolderBasicDetails>(&update)) {
    details.permissions = std::move(basic->permissions);
    details.owner = std::move(basic->owner);
    details.date_added = basic->date_added;
    details.last_opened = basic->last_opened;
    details.app = std::move(basic->app);
  }
}

}  // namespace quillmere::native
