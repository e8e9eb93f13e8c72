#pragma once
// The folder watch's changes waiting to be merged. Every frame takes its
// events (at most 128) into the backlog; the shown entries take the backlog
// at most every 100 ms, and while a burst still fills the channel faster
// than frames take it, once the burst is in (or at the latest 500 ms after
// its first change). A merge passes over all entries once and the view sorts
// them again after it, so one merge serves the changes of many frames instead
// of each frame paying for its own. After a quiet spell the first change is
// merged at once.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "native/app_state/instant.h"
#include "native/file_list/listing/folder_changes.h"

namespace quillmere::native {

inline constexpr std::chrono::milliseconds native_folder_change_merge_spacing{100};
inline constexpr std::chrono::milliseconds native_folder_change_burst_wait{500};

struct NativeFolderChangeBacklog {
  bool affects_folder = false;
  bool needs_rescan = false;
  std::vector<std::filesystem::path> changed_children;  // distinct, in arrival order
  std::optional<NativeInstant> last_merge;
  std::optional<NativeInstant> first_pending;  // when the oldest waiting change came

  void add(const NativeFolderChangeBatch& batch, NativeInstant now);
  // Whether a burst has waited as long as it may.
  bool burst_waited_enough(NativeInstant now) const {
    return first_pending && now - *first_pending >= native_folder_change_burst_wait;
  }
  bool empty() const { return !affects_folder; }
  // How long until the backlog may be merged (zero: now).
  std::chrono::milliseconds wait_before_merge(NativeInstant now) const;
  // The changes, for one merge at `now`; the backlog is left empty.
  NativeFolderChangeBatch take(NativeInstant now);
  // Forgets the changes (the watch moved to another folder).
  void clear();

 private:
  std::unordered_set<std::string> known_;
};

}  // namespace quillmere::native
