#pragma once
// The totals of everything below a folder: files, folders, logical bytes and
// allocated bytes. Depth-first with an explicit stack of paths (no recursion,
// no open handles kept) shared by a few threads that live only for the call,
// each reading through descriptors of its own; a folder too large for one
// thread has batches of its names shared out while others wait, read through
// its one open descriptor. Links never followed, nothing
// inside opened, and a folder on another volume (a mount point: /proc, /sys,
// a network share below "/") counted but not entered.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>

#include "native/preview_details/folder_info/folder_details.h"

namespace quillmere::native {

using NativeFolderScanClock = std::chrono::steady_clock;
inline constexpr std::chrono::milliseconds native_folder_scan_progress_interval{250};

// Called with the running totals (complete false) after a listed folder (or
// a batch of a large one's names), at most once per progress interval, never
// by two threads at once.
using NativeFolderScanProgress = std::function<void(const NativeFolderContentsSummary&)>;

// Scans below `folder`, returning once every thread of the scan has ended.
// The cancel flag is read before each entry; when it is set the totals so
// far come back with complete false. A folder that
// cannot be listed and an entry whose status cannot be read are left out.
// `progress_timer` is the time of the last progress report (or the start).
NativeFolderContentsSummary native_scan_folder_contents(const std::filesystem::path& folder,
                                                        const std::atomic<bool>& cancel,
                                                        NativeFolderScanClock::time_point& progress_timer,
                                                        const NativeFolderScanProgress& progress);

}  // namespace quillmere::native
