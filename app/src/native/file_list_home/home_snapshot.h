#pragma once
// The Home page's snapshot: its pinned folders and recent files as built
// once, with the error text of a section that could not be built, read with
// the search box applied; the page's status text; and the background job
// that builds it, so that walking a large home folder never holds up a frame.

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/folder_options/folder_options_values.h"
#include "platform/background_job.h"

namespace quillmere::native {

struct NativeHomeEntriesSnapshot {
  std::vector<FileEntry> pinned_entries;
  std::vector<FileEntry> recent_entries;
  std::optional<std::string> pinned_error;
  std::optional<std::string> recent_error;
};

// What the snapshot is built from; a finished job whose inputs differ from
// the window's is stale.
struct NativeHomeSnapshotInputs {
  std::filesystem::path home_folder;
  std::vector<std::filesystem::path> quick_access_pins;
  NativeFolderOptionsPrivacyOptions privacy;
  // Folders the recent files leave out (native_home_recent_excluded_folders).
  std::vector<std::filesystem::path> recent_excluded_folders{};
  bool operator==(const NativeHomeSnapshotInputs&) const = default;
};

// Never fails: a section that cannot be built is empty and keeps its error's
// text. The pinned folders are the standard folders and the pins when the
// frequent-folders option is on, else the pins alone (at most 12); the recent
// files (20 within 2000 folders) only when the recent-files option is on.
NativeHomeEntriesSnapshot native_build_home_entries_snapshot(const NativeHomeSnapshotInputs& inputs,
                                                             const std::atomic<bool>* cancel = nullptr);

// A section reduced by the query; its stored error as an error of kind Other.
Result<std::vector<FileEntry>> native_home_pinned_entries_of(const NativeHomeEntriesSnapshot& snapshot,
                                                             std::string_view query);
Result<std::vector<FileEntry>> native_home_recent_entries_of(const NativeHomeEntriesSnapshot& snapshot,
                                                             std::string_view query);
// The pinned entries, then the recent ones.
Result<std::vector<FileEntry>> native_home_displayed_entries_of(const NativeHomeEntriesSnapshot& snapshot,
                                                                std::string_view query);

// The status text of Home with nothing selected: the search result count
// while a query is typed, else the pinned and recent counts.
Result<std::string> native_home_empty_selection_summary(const NativeHomeEntriesSnapshot& snapshot,
                                                        std::string_view query);

struct NativeHomeSnapshotJobResult {
  NativeHomeSnapshotInputs inputs;
  NativeHomeEntriesSnapshot snapshot;
};

// Builds the snapshot on a thread of its own and sends it, then calls `wake`
// (a repaint request) when given. A cancelled job sends nothing.
void native_start_home_snapshot_job(NativeHomeSnapshotInputs inputs,
                                    platform::Sender<NativeHomeSnapshotJobResult> sender, platform::SharedCancelFlag cancel,
                                    std::function<void()> wake = {});

}  // namespace quillmere::native
