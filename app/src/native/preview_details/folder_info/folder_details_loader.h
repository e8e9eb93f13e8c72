#pragma once
// The folder details loader: for the one folder a pane shows, a background
// thread gathers its details (basic facts, then the contents scan with
// progress) and the window takes what has arrived each frame.
//
// Demand-driven: a pane calls details_for in every frame that draws the
// folder. The frame code calls begin_frame before the side pane is drawn and
// end_frame after it (or when no side pane is shown), which resets a loader
// that nobody asked in that frame, so work stops when the folder is no
// longer shown and starts afresh when it is shown again.
//
//   loader.begin_frame();
//   ... const NativeFolderDetails details = loader.details_for(repaint, entry.path);
//   loader.end_frame();

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>

#include "native/preview_details/folder_info/app_bundle_details.h"
#include "native/preview_details/folder_info/folder_contents_scan.h"
#include "native/preview_details/folder_info/folder_details.h"
#include "platform/background_job.h"

namespace quillmere::native {

// What the loader's threads run: the real work, or a test's stand-ins.
struct NativeFolderDetailsWork {
  std::function<NativeFolderBasicDetails(const std::filesystem::path&, NativeFolderDetailsTarget)> basic_details;
  std::function<NativeFolderContentsSummary(const std::filesystem::path&, const std::atomic<bool>&,
                                            NativeFolderScanClock::time_point&, const NativeFolderScanProgress&)>
      scan;
};

// The real work.
NativeFolderDetailsWork native_folder_details_work();

// Asks the window for another frame; called from the loader's threads.
using NativeRepaintRequest = std::function<void()>;

struct NativeFolderDetailsLoader {
  explicit NativeFolderDetailsLoader(NativeFolderDetailsWork work = native_folder_details_work());
  NativeFolderDetailsLoader(const NativeFolderDetailsLoader&) = delete;
  NativeFolderDetailsLoader& operator=(const NativeFolderDetailsLoader&) = delete;
  ~NativeFolderDetailsLoader();

  // Marks the loader as asked in this frame; starts loading when the path
  // differs (component by component) from the loaded one; applies every
  // update that has arrived. Never waits.
  const NativeFolderDetails& details_for(const NativeRepaintRequest& repaint, const std::filesystem::path& folder);
  // Stops the current load (its threads send nothing more) and forgets it.
  void reset();

  // The frame code's upkeep around the side pane.
  void begin_frame() { requested_this_frame = false; }
  void end_frame() {
    if (path && !requested_this_frame) reset();
  }

  // Every thread of the current load has ended and its messages are applied.
  bool loaded() const;

  std::optional<platform::Receiver<NativeFolderDetailsUpdate>> receiver;
  std::optional<std::filesystem::path> path;
  NativeFolderDetails details;
  platform::SharedCancelFlag cancel = platform::make_cancel_flag();
  bool requested_this_frame = false;

 private:
  void start(const NativeRepaintRequest& repaint, NativeFolderDetailsTarget target);
  void apply(NativeFolderDetailsUpdate update);

  NativeFolderDetailsWork work_;
};

}  // namespace quillmere::native
