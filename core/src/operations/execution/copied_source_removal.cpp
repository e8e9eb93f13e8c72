/*
 * Deletes the originals of a finished copy after comparing each source with the status it had when
 * planned and each copy with the status it had when finished. The first two loops only read;
 * before_removal then separates them from the two loops that remove. Verifying a large tree takes
 * time, so each item's source is checked again right before it goes, and each file's copy too.
 */
#include "operations/execution/copied_source_removal.h"

#include <string>
#include <system_error>
#include <unordered_set>

#include "operations/execution/copy_with_progress.h"
#include "operations/execution/crash_points.h"
#include "paths/path_parts.h"
#include "platform/file_system.h"
#include "platform_result.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

Result<FileMetadata> link_status(const fs::path& path) { return from_platform(platform::link_status(path)); }

Status check_unchanged_source(const FileCopyPlanEntry& entry) {
  auto source = link_status(entry.source);
  if (!source) return std::unexpected(source.error());
  return validate_copy_metadata(entry.metadata, *source, entry.source);
}

Status check_unchanged_copy(const FileCopyPlanEntry& entry, FileMetadata& copy) {
  // Without a recorded status there is nothing to compare the copy with, so it counts as changed
  // and its source stays.
  if (!entry.copied_metadata) return std::unexpected(changed_copy_entry(entry.destination));
  auto now = link_status(entry.destination);
  if (!now) return std::unexpected(now.error());
  copy = *now;
  return validate_copy_metadata(*entry.copied_metadata, copy, entry.destination);
}

// The copy flushed every file and folder it made, and its own name, before
// it reported success; what is left to check is that nothing changed since.
Status verify_file(const FileCopyPlanEntry& entry) {
  if (auto s = check_unchanged_source(entry); !s) return s;
  FileMetadata copy;
  return check_unchanged_copy(entry, copy);
}

Status verify_directory(const FileCopyPlanEntry& entry, const std::unordered_set<std::string>& planned,
                        const CancelFlag& cancel) {
  if (auto s = check_unchanged_source(entry); !s) return s;
  if (!entry.copied_metadata) return std::unexpected(changed_copy_entry(entry.destination));
  auto copy = link_status(entry.destination);
  if (!copy) return std::unexpected(copy.error());
  // The copied folder is compared by identity alone, so a changed modified time there does not
  // stop the removal, whereas the source folder has just passed the full check.
  if (!copy->same_identity(*entry.copied_metadata)) return std::unexpected(changed_copy_entry(entry.destination));
  std::error_code ec;
  fs::directory_iterator it(entry.source, ec);
  if (ec) return fail_code(ec);
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (auto c = check_file_operation_cancelled(cancel); !c) return c;
    // A name the plan lacks was never copied, and is found here before anything is removed. The
    // texts compare exactly because the iterator joins entry.source and the name just as planning
    // did.
    if (!planned.contains(it->path().native())) return std::unexpected(changed_copy_entry(entry.source));
  }
  // A failed increment also turns the iterator into the end, so only ec tells a broken listing
  // from a complete one.
  if (ec) return fail_code(ec);
  return {};
}

}  // namespace

Status remove_copied_source(const FileCopyPlan& plan, const CancelFlag& cancel,
                            const std::function<void()>& before_removal) {
  std::unordered_set<std::string> planned;
  planned.reserve(plan.directories.size() + plan.files.size());
  for (const auto& entry : plan.directories) planned.insert(entry.source.native());
  for (const auto& entry : plan.files) planned.insert(entry.source.native());

  for (const auto& entry : plan.files) {
    if (auto c = check_file_operation_cancelled(cancel); !c) return c;
    if (auto s = verify_file(entry); !s) return s;
  }
  for (const auto& entry : plan.directories) {
    if (auto c = check_file_operation_cancelled(cancel); !c) return c;
    if (auto s = verify_directory(entry, planned, cancel); !s) return s;
  }
  if (before_removal) before_removal();
  for (const auto& entry : plan.files) {
    if (auto s = check_unchanged_source(entry); !s) return s;
    FileMetadata copy;
    if (auto s = check_unchanged_copy(entry, copy); !s) return s;
    if (auto s = from_platform(platform::remove_file(entry.source)); !s) return s;
    reach_crash_point(CrashPoint::SourceItemRemoved);
  }
  // The plan lists parents before children, so walking it backwards empties each folder before its
  // own turn: a, a/b, a/b/c go as a/b/c, a/b, a.
  for (auto entry = plan.directories.rbegin(); entry != plan.directories.rend(); ++entry) {
    auto source = link_status(entry->source);
    if (!source) return std::unexpected(source.error());
    // Removing its contents has changed the folder's modified time, so the full check used earlier
    // would refuse it here; identity still shows that it is the planned folder.
    if (!source->same_identity(entry->metadata)) return std::unexpected(changed_copy_entry(entry->source));
    if (auto s = from_platform(platform::remove_empty_directory(entry->source)); !s) return s;
    reach_crash_point(CrashPoint::SourceItemRemoved);
  }
  return {};
}

}  // namespace quillmere
