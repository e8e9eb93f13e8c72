// Sections:
//   [checks]     cancel flag and the change test
//   [planning]   the depth-first plan of the tree
//   [creating]   directories, links and files (clone, else stream copy)
//   [finishing]  directory metadata, deepest first
//   [rollback]   removing exactly what this copy created
#include "operations/execution/copy_with_progress.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "paths/path_parts.h"
#include "platform/extended_attributes.h"
#include "platform/file_clone.h"
#include "platform/file_system.h"
#include "platform_result.h"
#include "text/utf8.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t copy_buffer_size = 1024 * 1024;
constexpr std::uint64_t planning_report_interval = 128;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

Result<FileMetadata> link_status(const fs::path& path) { return from_platform(platform::link_status(path)); }

}  // namespace

// [checks] ------------------------------------------------------------------

Status check_file_operation_cancelled(const CancelFlag& cancel) {
  if (cancel.load(std::memory_order_relaxed)) return fail_cancelled();
  return {};
}

IoError changed_copy_entry(const fs::path& path) {
  return IoError::make(ErrorKind::Other,
                       "filesystem entry changed during copy; source retained: " + lossy_utf8(path.native()));
}

Status validate_copy_metadata(const FileMetadata& expected, const FileMetadata& actual, const fs::path& path) {
  const bool unchanged = expected.file_type() == actual.file_type() && expected.device == actual.device &&
                         expected.inode == actual.inode && expected.size == actual.size &&
                         expected.modified == actual.modified;
  if (!unchanged) return std::unexpected(changed_copy_entry(path));
  return {};
}

Status validate_source_entry(const FileCopyPlanEntry& entry) {
  auto current = link_status(entry.source);
  if (!current) return std::unexpected(current.error());
  return validate_copy_metadata(entry.metadata, *current, entry.source);
}

Status copy_symbolic_link(const fs::path& target, const fs::path& destination) {
  return from_platform(platform::make_symbolic_link(target, destination));
}

namespace {

// `created` is the destination's status when it was made: an owner or mode
// it already has is not set again. A copied file's caller checks the open
// source right after this step, which also covers the time before it, so
// only directories are checked here.
Status preserve_metadata_onto(const FileCopyPlanEntry& entry, int source_fd, int destination_fd,
                              const FileMetadata* created) {
  if (!created) {
    auto source_now = from_platform(platform::handle_status(source_fd));
    if (!source_now) return std::unexpected(source_now.error());
    if (auto same = validate_copy_metadata(entry.metadata, *source_now, entry.source); !same) return same;
  }
  const FileMetadata& snapshot = entry.metadata;
  if (auto s = from_platform(platform::copy_user_attributes(source_fd, destination_fd)); !s) return s;
  // Ownership first: changing the owner clears set-id bits, which the mode
  // below puts back.
  const bool owner_differs = !created || created->owner != snapshot.owner || created->group != snapshot.group;
  if (owner_differs) {
    if (auto s = from_platform(platform::set_handle_owner(destination_fd, snapshot.owner, snapshot.group)); !s) {
      return s;
    }
  }
  if (auto s = from_platform(platform::set_handle_times(destination_fd, snapshot.accessed, snapshot.modified)); !s) {
    return s;
  }
  if (!owner_differs && created->permission_bits() == snapshot.permission_bits()) return {};
  return from_platform(platform::set_handle_mode(destination_fd, snapshot.permission_bits()));
}

}  // namespace

Status preserve_copy_metadata(const FileCopyPlanEntry& entry, int source_fd, int destination_fd) {
  return preserve_metadata_onto(entry, source_fd, destination_fd, nullptr);
}

void report_renamed_operation_progress(const fs::path& source, const fs::path& destination,
                                       const ProgressCallback& progress) {
  std::uint64_t size = 0;
  if (auto status = platform::followed_status(destination); status && !status->is_directory()) size = status->size;
  FileOperationProgress report;
  report.current_path = source;
  report.total_items = 1;
  report.completed_items = 1;
  report.total_bytes = size;
  report.completed_bytes = size;
  report.current_item_bytes = size;
  report.current_item_completed_bytes = size;
  if (progress) progress(std::move(report));
}

namespace {

// One call of copy_path_with_progress: the plan, what has been created so
// far, and the running progress record.
class CopyRun {
 public:
  CopyRun(const CancelFlag& cancel, const ProgressCallback& progress) : cancel_(cancel), progress_(progress) {}

  Result<FileCopyPlan> run(const fs::path& source, const fs::path& destination);

 private:
  Status plan(const fs::path& source, const fs::path& destination);
  Status create_directories();
  Status copy_files();
  Status copy_one_file(FileCopyPlanEntry& entry);
  Status stream_or_clone(FileCopyPlanEntry& entry, std::uint64_t& written);
  Status finish_directories();
  IoError roll_back(IoError error);

  Status record_created(const fs::path& path);
  Status record_created(const fs::path& path, int fd);
  void report() {
    if (progress_) progress_(progress_record_);
  }

  const CancelFlag& cancel_;
  const ProgressCallback& progress_;
  FileCopyPlan plan_;
  std::vector<CreatedCopyEntry> created_;
  FileOperationProgress progress_record_;
  std::vector<char> buffer_;
  bool clone_refused_ = false;
};

// [planning] -----------------------------------------------------------------

Status CopyRun::plan(const fs::path& source, const fs::path& destination) {
  if (auto c = check_file_operation_cancelled(cancel_); !c) return c;
  progress_record_ = {};
  progress_record_.current_path = source;
  report();

  std::vector<std::pair<fs::path, fs::path>> stack;
  stack.emplace_back(source, destination);
  while (!stack.empty()) {
    auto [from, to] = std::move(stack.back());
    stack.pop_back();
    if (auto c = check_file_operation_cancelled(cancel_); !c) return c;
    auto status = link_status(from);
    if (!status) return std::unexpected(status.error());

    FileCopyPlanEntry entry;
    entry.metadata = *status;
    if (status->is_directory()) {
      std::vector<std::pair<fs::path, std::string>> children;
      std::error_code ec;
      fs::directory_iterator it(from, ec);
      if (ec) return fail_code(ec);
      for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (auto c = check_file_operation_cancelled(cancel_); !c) return c;
        fs::path child = it->path();
        std::string name = child.filename().native();
        children.emplace_back(std::move(child), std::move(name));
      }
      if (ec) return fail_code(ec);
      std::sort(children.begin(), children.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
      for (auto child = children.rbegin(); child != children.rend(); ++child) {
        stack.emplace_back(std::move(child->first), to / child->second);
      }
      entry.source = std::move(from);
      entry.destination = std::move(to);
      plan_.directories.push_back(std::move(entry));
    } else if (status->is_regular_file()) {
      entry.bytes = status->size;
      plan_.total_bytes = saturating_add(plan_.total_bytes, entry.bytes);
      entry.source = std::move(from);
      entry.destination = std::move(to);
      plan_.files.push_back(std::move(entry));
    } else if (status->is_symbolic_link()) {
      auto target = from_platform(platform::read_symbolic_link(from));
      if (!target) return std::unexpected(target.error());
      entry.link_target = std::move(*target);
      entry.source = std::move(from);
      entry.destination = std::move(to);
      plan_.files.push_back(std::move(entry));
    } else {
      return fail(ErrorKind::Unsupported, "cannot copy a special filesystem entry");
    }

    const std::uint64_t planned = plan_.directories.size() + plan_.files.size();
    if (planned % planning_report_interval == 0) {
      const bool was_directory = status->is_directory();
      progress_record_.current_path = was_directory ? plan_.directories.back().source : plan_.files.back().source;
      progress_record_.total_items = planned;
      progress_record_.total_bytes = plan_.total_bytes;
      report();
    }
  }

  progress_record_.current_path = source;
  progress_record_.total_items = plan_.directories.size() + plan_.files.size();
  progress_record_.total_bytes = plan_.total_bytes;
  report();
  return {};
}

// [creating] -----------------------------------------------------------------

Status CopyRun::record_created(const fs::path& path) {
  auto status = link_status(path);
  if (!status) return std::unexpected(status.error());
  created_.push_back({path, *status});
  return {};
}

Status CopyRun::record_created(const fs::path& path, int fd) {
  auto status = from_platform(platform::handle_status(fd));
  if (!status) return std::unexpected(status.error());
  created_.push_back({path, *status});
  return {};
}

Status CopyRun::create_directories() {
  for (const auto& entry : plan_.directories) {
    if (auto c = check_file_operation_cancelled(cancel_); !c) return c;
    if (auto same = validate_source_entry(entry); !same) return same;
    if (auto made = from_platform(platform::make_directory(entry.destination, 0777)); !made) return made;
    if (auto recorded = record_created(entry.destination); !recorded) return recorded;
  }
  return {};
}

Status CopyRun::copy_files() {
  for (auto& entry : plan_.files) {
    if (auto copied = copy_one_file(entry); !copied) return copied;
  }
  return {};
}

Status CopyRun::copy_one_file(FileCopyPlanEntry& entry) {
  if (auto c = check_file_operation_cancelled(cancel_); !c) return c;
  // A regular file is checked through its open handle right after opening
  // (links are not followed there either), which tells everything this
  // status read would.
  if (entry.link_target) {
    if (auto same = validate_source_entry(entry); !same) return same;
  }
  progress_record_.current_path = entry.source;
  progress_record_.current_item_bytes = entry.bytes;
  progress_record_.current_item_completed_bytes = 0;
  report();
  if (auto c = check_file_operation_cancelled(cancel_); !c) return c;

  std::uint64_t written = 0;
  if (entry.link_target) {
    if (auto made = copy_symbolic_link(*entry.link_target, entry.destination); !made) return made;
    if (auto recorded = record_created(entry.destination); !recorded) return recorded;
  } else if (auto copied = stream_or_clone(entry, written); !copied) {
    return copied;
  }

  auto finished = link_status(entry.destination);
  if (!finished) return std::unexpected(finished.error());
  entry.copied_metadata = *finished;
  progress_record_.completed_items = saturating_add(progress_record_.completed_items, 1);
  progress_record_.current_item_completed_bytes = written;
  report();
  return {};
}

// The destination is created exclusively before the clone is asked for, so
// a failed clone leaves an empty file that the stream copy then fills.
Status CopyRun::stream_or_clone(FileCopyPlanEntry& entry, std::uint64_t& written) {
  auto source = from_platform(platform::open_for_reading(entry.source));
  if (!source) return std::unexpected(source.error());
  auto opened = from_platform(platform::handle_status(source->get()));
  if (!opened) return std::unexpected(opened.error());
  if (auto same = validate_copy_metadata(entry.metadata, *opened, entry.source); !same) return same;
  auto destination = from_platform(platform::create_exclusive(entry.destination, 0666));
  if (!destination) return std::unexpected(destination.error());
  if (auto recorded = record_created(entry.destination, destination->get()); !recorded) return recorded;
  const FileMetadata created = created_.back().metadata;

  auto validate_source_handle = [&]() -> Status {
    auto now = from_platform(platform::handle_status(source->get()));
    if (!now) return std::unexpected(now.error());
    return validate_copy_metadata(entry.metadata, *now, entry.source);
  };
  // The metadata step checks the open source once more before it starts.
  auto finish = [&]() -> Status {
    if (auto s = validate_source_entry(entry); !s) return s;
    if (auto s = preserve_metadata_onto(entry, source->get(), destination->get(), &created); !s) return s;
    if (auto s = validate_source_handle(); !s) return s;
    if (auto s = from_platform(destination->close()); !s) return s;
    return from_platform(source->close());
  };

  if (!clone_refused_ && entry.bytes > 0) {
    if (platform::clone_file_contents(source->get(), destination->get())) {
      auto clone = from_platform(platform::handle_status(destination->get()));
      if (!clone) return std::unexpected(clone.error());
      if (clone->size != entry.bytes) return std::unexpected(changed_copy_entry(entry.source));
      progress_record_.completed_bytes = saturating_add(progress_record_.completed_bytes, entry.bytes);
      written = entry.bytes;
      return finish();
    }
    // A volume that refuses one clone refuses them all; the stream copy
    // below serves every remaining file of this copy.
    clone_refused_ = true;
  }

  if (buffer_.empty()) buffer_.assign(copy_buffer_size, '\0');
  platform::ChunkCopier copier(buffer_);
  for (;;) {
    if (auto c = check_file_operation_cancelled(cancel_); !c) return c;
    auto chunk = from_platform(copier.copy_chunk(source->get(), destination->get()));
    if (!chunk) return std::unexpected(chunk.error());
    if (*chunk == 0) {
      if (written != entry.bytes) return std::unexpected(changed_copy_entry(entry.source));
      return finish();
    }
    progress_record_.completed_bytes = saturating_add(progress_record_.completed_bytes, *chunk);
    written = saturating_add(written, *chunk);
    if (written > entry.bytes) return std::unexpected(changed_copy_entry(entry.source));
    progress_record_.current_item_completed_bytes = written;
    report();
    // With the planned size reached, a file that grew meanwhile shows in the
    // size of its status, which finish() compares; no further read is needed.
    if (written == entry.bytes) {
      if (auto c = check_file_operation_cancelled(cancel_); !c) return c;
      return finish();
    }
  }
}

// [finishing] ----------------------------------------------------------------

Status CopyRun::finish_directories() {
  for (std::size_t index = plan_.directories.size(); index-- > 0;) {
    auto* entry = &plan_.directories[index];
    if (auto c = check_file_operation_cancelled(cancel_); !c) return c;
    if (auto same = validate_source_entry(*entry); !same) return same;
    auto source = from_platform(platform::open_directory(entry->source));
    if (!source) return std::unexpected(source.error());
    auto destination = from_platform(platform::open_directory(entry->destination));
    if (!destination) return std::unexpected(destination.error());
    // The directories were created first, in plan order, so created_[index]
    // is this one. A folder put in its place meanwhile is not given the
    // source's owner, mode and times.
    auto opened = from_platform(platform::handle_status(destination->get()));
    if (!opened) return std::unexpected(opened.error());
    if (!opened->same_identity(created_[index].metadata)) {
      return std::unexpected(changed_copy_entry(entry->destination));
    }
    if (auto s = preserve_copy_metadata(*entry, source->get(), destination->get()); !s) return s;
    if (auto s = from_platform(destination->close()); !s) return s;
    if (auto s = from_platform(source->close()); !s) return s;
    auto finished = link_status(entry->destination);
    if (!finished) return std::unexpected(finished.error());
    entry->copied_metadata = *finished;
    progress_record_.current_path = entry->source;
    progress_record_.completed_items = saturating_add(progress_record_.completed_items, 1);
    report();
  }
  return {};
}

// [rollback] -----------------------------------------------------------------

IoError CopyRun::roll_back(IoError error) {
  if (created_.empty()) return error;
  // A finished read-only directory would refuse the removal of its own
  // contents; directories this copy made are opened up again first.
  for (const auto& item : created_) {
    if (!item.metadata.is_directory()) continue;
    auto now = platform::link_status(item.path);
    if (now && now->same_identity(item.metadata)) (void)platform::change_path_mode(item.path, 0700);
  }
  std::optional<std::string> first_failure;
  auto note = [&](const fs::path& path, const IoError& failure) {
    if (!first_failure) first_failure = lossy_utf8(path.native()) + ": " + failure.message();
  };
  for (auto item = created_.rbegin(); item != created_.rend(); ++item) {
    auto now = link_status(item->path);
    if (!now) {
      if (now.error().kind() != ErrorKind::NotFound) note(item->path, now.error());
      continue;
    }
    if (!now->same_identity(item->metadata)) continue;  // not ours any more
    auto removed = now->is_directory() ? from_platform(platform::remove_empty_directory(item->path))
                                       : from_platform(platform::remove_file(item->path));
    if (!removed) note(item->path, removed.error());
  }
  if (!first_failure) return error;
  return IoError::make(ErrorKind::Other,
                       error.message() + "; incomplete copy could not be fully removed: " + *first_failure);
}

Result<FileCopyPlan> CopyRun::run(const fs::path& source, const fs::path& destination) {
  Status done = plan(source, destination);
  if (done) done = create_directories();
  if (done) done = copy_files();
  if (done) done = finish_directories();
  if (done) done = check_file_operation_cancelled(cancel_);
  if (!done) return std::unexpected(roll_back(std::move(done.error())));
  progress_record_.current_path = source;
  progress_record_.completed_items = plan_.directories.size() + plan_.files.size();
  report();
  return std::move(plan_);
}

}  // namespace

Result<FileCopyPlan> copy_path_with_progress(const fs::path& source, const fs::path& destination,
                                             const CancelFlag& cancel, const ProgressCallback& progress) {
  CopyRun run(cancel, progress);
  return run.run(source, destination);
}

}  // namespace quillmere
