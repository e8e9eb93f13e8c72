#pragma once
// The copying engine: plans the whole tree, creates it (a clone where the
// volume allows one, else a stream copy), checks before, during and after
// every file that the source has not changed since planning, carries the
// metadata over, and on any failure removes everything it created, and only
// what it created.
//
// The copy is built under a temporary hidden name beside its destination
// (announced first in the operation's journal) and takes its real name by an
// exclusive rename only once every file and folder of it is complete and
// flushed to disk, so that a crash never leaves a partial copy under the
// real name. A copy of one file is made with no name at all where the
// volume allows, and linked under its name the same way. Everything is made
// through open handles of the folders the copy made itself, never by path:
// a folder of the copy replaced by a link meanwhile cannot lead the copy
// outside its destination.

#include <filesystem>
#include <vector>

#include "io_error.h"
#include "operations/execution/copy_plan.h"
#include "operations/execution/progress.h"

namespace quillmere {

// One item the copy created, with its status right after creation.
struct CreatedCopyEntry {
  std::filesystem::path path;
  FileMetadata metadata;
};

class OperationJournal;

struct CopyOptions {
  // A move's copy: an item on another mounted volume inside the source fails
  // the plan with "folder contains a mounted volume: " + its path, before
  // anything is copied. A plain copy goes across mounts, as cp -a does.
  bool stay_on_device = false;
  // False builds the copy under its real name from the start; only for
  // measuring what the temporary name costs.
  bool hidden_until_complete = true;
  // Where the temporary name is announced; the copy keeps a journal of its
  // own when none is given.
  OperationJournal* journal = nullptr;
  // Threads the caller lends: a tree's files are copied on a few of them at
  // once (its folders are all made first, in order, and its one flush comes
  // at the end, as on one thread). None copies on the calling thread.
  HelperThreads helpers;
};

// Copies the item at `source` (a whole tree for a directory; a link is copied
// as a link) to `destination`, which must not exist and whose parent must.
// The plan comes back with every copied_metadata filled.
Result<FileCopyPlan> copy_path_with_progress(const std::filesystem::path& source,
                                             const std::filesystem::path& destination, const CancelFlag& cancel,
                                             const ProgressCallback& progress);
Result<FileCopyPlan> copy_path_with_options(const std::filesystem::path& source,
                                            const std::filesystem::path& destination, const CancelFlag& cancel,
                                            const ProgressCallback& progress, const CopyOptions& options);

// Removes a finished copy again (a replacement that must be undone), when
// what is at its destination is still the copy's own top item.
Status remove_finished_copy(const FileCopyPlan& plan);

// Reports one finished move that was a single rename.
void report_renamed_operation_progress(const std::filesystem::path& source, const std::filesystem::path& destination,
                                       const ProgressCallback& progress);

// Unchanged: same type, device, inode, size and modification time.
Status validate_copy_metadata(const FileMetadata& expected, const FileMetadata& actual,
                              const std::filesystem::path& path);
// Re-reads the entry's source and compares it to its plan-time status.
Status validate_source_entry(const FileCopyPlanEntry& entry);
// "filesystem entry changed during copy; source retained: " + path.
IoError changed_copy_entry(const std::filesystem::path& path);

Status copy_symbolic_link(const std::filesystem::path& target, const std::filesystem::path& destination);
// User attributes, access lists, owner, the plan-time times and permission
// bits, from the open source to the open destination.
Status preserve_copy_metadata(const FileCopyPlanEntry& entry, int source_fd, int destination_fd);

}  // namespace quillmere
