// Sections:
//   [checks]     cancel flag and the change test
//   [metadata]   attributes, access lists, owner, times and mode
//   [handles]    open folders of the copy, by which everything is made
//   [planning]   the depth-first plan of the tree
//   [creating]   directories, links and files (clone, else stream copy)
//   [finishing]  directory metadata deepest first, the flush, the real name
//   [rollback]   removing exactly what this copy created
#include "operations/execution/copy_with_progress.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "operations/execution/crash_points.h"
#include "operations/execution/delete_tree.h"
#include "operations/execution/operation_journal.h"
#include "operations/execution/temporary_names.h"
#include "operations/execution/writeback_beside.h"
#include "paths/path_parts.h"
#include "platform/access_lists.h"
#include "platform/directory_reader.h"
#include "platform/exclusive_rename.h"
#include "platform/extended_attributes.h"
#include "platform/file_clone.h"
#include "platform/file_system.h"
#include "platform/processor_count.h"
#include "platform_result.h"
#include "text/utf8.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t copy_buffer_size = 1024 * 1024;
constexpr std::uint64_t planning_report_interval = 128;
// Writeback of a large file is started in runs of this many bytes: one
// request per chunk would wait on the disk's queue more often.
constexpr std::uint64_t writeback_batch = 8 * copy_buffer_size;
// Up to this many items a copy flushes each file and folder itself; a larger
// one on a volume whose one flush covers every file flushes the volume once
// at the end, so that no file waits on the disk.
constexpr std::uint64_t items_flushed_one_by_one = 16;
// Files whose flush is still to come keep their handles open, at most this
// many; the oldest is flushed when another joins, by which time the kernel
// has mostly written it.
constexpr std::size_t files_awaiting_flush = 16;
// Open folders of the copy kept for making what goes into them, and as many
// of the source for reading what comes out of them: a thread takes its files
// a batch of one folder at a time, round by round over the folders, and
// comes back to each of up to this many without opening it again.
constexpr std::size_t folders_kept_open = 32;
// The folder that holds the copy's top item.
constexpr std::size_t outer_folder = std::numeric_limits<std::size_t>::max();
// The files of a tree are copied on up to this many of the helper threads
// the caller lends (and no more than the processors the process may use): a
// small file's copy is a dozen calls into the kernel, which calls for files
// of different folders (or of one) do not wait on.
constexpr std::size_t most_copy_threads = 4;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

Result<FileMetadata> link_status(const fs::path& path) { return from_platform(platform::link_status(path)); }

IoError mounted_volume_inside(const fs::path& path) {
  return IoError::make(ErrorKind::InvalidInput, "folder contains a mounted volume: " + lossy_utf8(path.native()));
}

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

// [metadata] -----------------------------------------------------------------

namespace {

// `created` is the destination's status when it was made: an owner or mode
// it already has is not set again. A copied file's caller checks its source
// right after this step, which also covers the time before it, so only
// directories are checked here. `inherited_lists`: the destination's
// folder hands access lists down, which a copy without lists of its own
// must not keep.
Status preserve_metadata_onto(const FileCopyPlanEntry& entry, int source_fd, int destination_fd,
                              const FileMetadata* created, bool inherited_lists) {
  if (!created) {
    auto source_now = from_platform(platform::handle_status(source_fd));
    if (!source_now) return std::unexpected(source_now.error());
    if (auto same = validate_copy_metadata(entry.metadata, *source_now, entry.source); !same) return same;
  }
  const FileMetadata& snapshot = entry.metadata;
  auto source_has_lists = from_platform(platform::copy_user_attributes(source_fd, destination_fd));
  if (!source_has_lists) return std::unexpected(source_has_lists.error());

  // Access lists before the owner: setting them needs the owner the copy has
  // while it is still this process's own.
  std::uint32_t mode = snapshot.permission_bits();
  bool mode_to_set = false;
  platform::AccessLists lists;
  if (*source_has_lists) {
    auto read = from_platform(platform::read_access_lists(source_fd, snapshot.is_directory()));
    if (!read) return std::unexpected(read.error());
    lists = std::move(*read);
  }
  if (lists.access || lists.default_list || inherited_lists) {
    auto written = from_platform(platform::write_access_lists(destination_fd, lists, snapshot.is_directory()));
    if (!written) return std::unexpected(written.error());
    // Where the list cannot go, the copy is never more open than the source.
    if (!*written && lists.access) mode = platform::mode_within_access_list(mode, *lists.access);
    mode_to_set = true;
  }

  // Ownership next: changing the owner clears set-id bits, which the mode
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
  if (!mode_to_set && !owner_differs && created->permission_bits() == mode) return {};
  return from_platform(platform::set_handle_mode(destination_fd, mode));
}

}  // namespace

Status preserve_copy_metadata(const FileCopyPlanEntry& entry, int source_fd, int destination_fd) {
  return preserve_metadata_onto(entry, source_fd, destination_fd, nullptr, false);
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

// Where a planned item goes: the planned folder that holds it (outer_folder
// for the top item) and its name there.
struct PlannedPlace {
  std::size_t folder = outer_folder;
  std::string name;
};

// An item found while planning, still to be added to the plan.
struct PendingItem {
  fs::path source;
  fs::path destination;
  PlannedPlace place;
  FileMetadata status;
};

// A folder of at least this many names has their statuses read on the lent
// threads while the tree is planned, in runs of about this many each.
constexpr std::size_t names_read_on_threads = 512;
constexpr std::size_t names_in_a_share = 256;

// One item the copy made, with its status right after it was made.
struct CreatedItem {
  std::size_t folder = outer_folder;
  std::string name;
  FileMetadata metadata;
  const fs::path* path = nullptr;  // its planned destination in the plan, for messages
};

// Open folders by their index in the plan, at most a given number: the
// least recently used one is closed when another joins.
class KeptFolders {
 public:
  explicit KeptFolders(std::size_t most) : most_(most) {}

  // The handle of the planned folder, if kept (valid until the next keep).
  std::optional<int> find(std::size_t index) {
    for (std::size_t k = 0; k < folders_.size(); ++k) {
      if (folders_[k].first != index) continue;
      if (k + 1 != folders_.size()) std::rotate(folders_.begin() + k, folders_.begin() + k + 1, folders_.end());
      return folders_.back().second.get();
    }
    return std::nullopt;
  }
  int keep(std::size_t index, platform::FileHandle handle) {
    if (folders_.size() >= most_) folders_.erase(folders_.begin());
    folders_.emplace_back(index, std::move(handle));
    return folders_.back().second.get();
  }
  void forget(std::size_t index) {
    std::erase_if(folders_, [&](const auto& kept) { return kept.first == index; });
  }
  void clear() { folders_.clear(); }
  const std::vector<std::pair<std::size_t, platform::FileHandle>>& kept() const { return folders_; }

 private:
  std::vector<std::pair<std::size_t, platform::FileHandle>> folders_;  // most recently used last
  std::size_t most_;
};

// What one thread of the copy keeps to itself: the folders of the copy and
// of the source it has open, its files awaiting their flush, its stream
// buffer, and the item it is at, which an error of the system names.
struct CopyWorker {
  KeptFolders folders{folders_kept_open};
  KeptFolders source_folders{folders_kept_open};
  std::deque<platform::FileHandle> awaiting_flush;
  // Made on first use and left unwritten: the kernel copies between most
  // files itself, and a megabyte zeroed up front would be touched for nothing.
  std::unique_ptr<char[]> buffer;
  const fs::path* working_on = nullptr;
};

// One call of copy_path_with_options: the plan, what has been made so far,
// the open folders of the copy and the running progress record.
class CopyRun {
 public:
  CopyRun(const CancelFlag& cancel, const ProgressCallback& progress, const CopyOptions& options)
      : cancel_(cancel), progress_(progress), options_(options) {}

  Result<FileCopyPlan> run(const fs::path& source, const fs::path& destination);

 private:
  Status open_outer_folder(const fs::path& destination);
  Status plan(const fs::path& source, const fs::path& destination);
  Status read_tree(const PendingItem& top, std::vector<std::vector<PendingItem>>& listed, std::size_t& non_folders);
  Status plan_children(const platform::DirectoryReader& reader, const PendingItem& folder, std::size_t index,
                       const FileMetadata& volume, std::vector<std::string>& names, std::vector<PendingItem>& children,
                       std::uint64_t found_before, std::uint64_t bytes_before);
  std::size_t copy_threads(std::size_t items) const {
    return std::min({most_copy_threads, items, platform::usable_processor_count()});
  }
  Status create_directories();
  Status create_top_directory(FileCopyPlanEntry& entry, std::size_t index);
  Status copy_files();
  Status copy_files_on_helpers(std::size_t threads);
  Status copy_one_file(CopyWorker& worker, std::size_t index);
  Status stream_or_clone(CopyWorker& worker, FileCopyPlanEntry& entry, const PlannedPlace& place,
                         std::uint64_t& written, platform::FileHandle& made);
  Result<platform::FileHandle> create_file(CopyWorker& worker, const FileCopyPlanEntry& entry,
                                           const PlannedPlace& place, FileMetadata& created);
  Status finish_directories();
  Status flush_and_place();
  IoError roll_back(IoError error);

  CopyWorker& main_worker() { return workers_.front(); }
  Result<int> folder_handle(CopyWorker& worker, std::size_t index);
  Result<int> folder_handle(std::size_t index) { return folder_handle(main_worker(), index); }
  Result<int> source_folder_handle(CopyWorker& worker, std::size_t index);
  void keep_folder_handle(CopyWorker& worker, std::size_t index, platform::FileHandle handle);
  Status check_folder_in_place(std::size_t index);
  void forget_folder_handle(std::size_t index);
  const std::string& name_in_folder(const PlannedPlace& place) const {
    return place.folder == outer_folder ? top_name_ : place.name;
  }
  // Where a planned item is now: under the temporary name until placed.
  fs::path current_path(const fs::path& planned) const {
    if (top_name_ == final_name_) return planned;
    return outer_path_ / (top_name_ + planned.native().substr(destination_.native().size()));
  }
  Status await_flush(CopyWorker& worker, platform::FileHandle handle);
  // Cancelled, or another thread of the copy has failed.
  Status check_stopped() const {
    if (stopping_.load(std::memory_order_relaxed)) return fail_cancelled();
    return check_file_operation_cancelled(cancel_);
  }
  void note_created(CreatedItem item) {
    std::lock_guard lock(shared_mutex_);
    created_.push_back(std::move(item));
  }
  // Changes the running progress record and reports it; the threads of the
  // copy report one at a time.
  template <typename Change>
  void report_change(const Change& change) {
    std::lock_guard lock(shared_mutex_);
    change(progress_record_);
    report();
  }
  // The journal of the operation, else one of the copy's own, made at the
  // first temporary name.
  OperationJournal& journal() {
    if (options_.journal) return *options_.journal;
    if (!own_journal_) own_journal_.emplace(std::vector<fs::path>{outer_path_});
    return *own_journal_;
  }
  // The top item gets a temporary name, announced first.
  void announce_temporary_top() {
    top_name_ = temporary_copy_name(final_name_, journal().operation_id());
    partial_record_ = journal().announce_partial_copy(outer_path_ / top_name_);
  }
  void record_top_made(const FileMetadata& made) {
    if (partial_record_) journal().record_made(*partial_record_, {made.device, made.inode});
  }

  void report() {
    if (progress_) progress_(progress_record_);
  }

  const CancelFlag& cancel_;
  const ProgressCallback& progress_;
  const CopyOptions options_;
  std::optional<OperationJournal> own_journal_;

  FileCopyPlan plan_;
  std::vector<PlannedPlace> directory_places_;
  std::vector<PlannedPlace> file_places_;
  std::vector<FileMetadata> directories_made_;  // by plan index, once made
  std::vector<CreatedItem> created_;            // in the order made

  platform::FileHandle outer_;  // the folder the copy goes into
  fs::path outer_path_;
  fs::path destination_;
  std::string final_name_;
  std::string top_name_;  // the top item's current name: temporary until placed
  std::optional<std::uint64_t> partial_record_;
  bool inherited_lists_ = false;
  bool flush_volume_ = false;

  // The first is the calling thread's; the others are the helper threads'
  // while the files are copied (a deque: a worker stays where it is).
  std::deque<CopyWorker> workers_ = std::deque<CopyWorker>(1);
  bool unnamed_top_ = false;  // the top file has no name yet
  platform::FileHandle unnamed_top_handle_;

  // Guards what the threads copying files share: created_ and the record.
  std::mutex shared_mutex_;
  FileOperationProgress progress_record_;
  std::atomic<bool> clone_refused_ = false;
  std::atomic<bool> stopping_ = false;  // a thread copying files has failed
};

// [handles] ------------------------------------------------------------------

// The open handle of a folder the copy made, reopened through its own parent
// when it is no longer kept, and refused when something else has taken its
// place. The handle is only valid until the next call.
Result<int> CopyRun::folder_handle(CopyWorker& worker, std::size_t index) {
  if (index == outer_folder) return outer_.get();
  if (auto kept = worker.folders.find(index)) return *kept;
  const PlannedPlace& place = directory_places_[index];
  const fs::path& planned = plan_.directories[index].destination;
  auto parent = folder_handle(worker, place.folder);
  if (!parent) return std::unexpected(parent.error());
  auto opened = platform::open_directory_in(*parent, name_in_folder(place));
  if (!opened) {
    if (opened.error() == ENOENT || opened.error() == ELOOP || opened.error() == ENOTDIR) {
      return std::unexpected(changed_copy_entry(planned));
    }
    return std::unexpected(io_error_from_platform(opened.error()));
  }
  auto now = from_platform(platform::handle_status(opened->get()));
  if (!now) return std::unexpected(now.error());
  if (index >= directories_made_.size() || !now->same_identity(directories_made_[index])) {
    return std::unexpected(changed_copy_entry(planned));
  }
  return worker.folders.keep(index, std::move(*opened));
}

// The open handle of a planned folder of the source, opened by its path
// when this thread has none and refused when something else has taken its
// place since planning; none (-1) for the folder that holds the top item,
// which is read by its whole path. Valid until the next call.
Result<int> CopyRun::source_folder_handle(CopyWorker& worker, std::size_t index) {
  if (index == outer_folder) return -1;
  if (auto kept = worker.source_folders.find(index)) return *kept;
  const FileCopyPlanEntry& folder = plan_.directories[index];
  auto opened = concerning(from_platform(platform::open_directory(folder.source)), folder.source);
  if (!opened) return std::unexpected(opened.error());
  auto now = from_platform(platform::handle_status(opened->get()));
  if (!now) return std::unexpected(now.error());
  if (!now->same_identity(folder.metadata)) return std::unexpected(changed_copy_entry(folder.source));
  return worker.source_folders.keep(index, std::move(*opened));
}

Status CopyRun::check_folder_in_place(std::size_t index) {
  const PlannedPlace& place = directory_places_[index];
  auto parent = folder_handle(place.folder);
  if (!parent) return std::unexpected(parent.error());
  auto named = platform::status_in_directory(*parent, name_in_folder(place));
  if (!named || !named->same_identity(directories_made_[index])) {
    return std::unexpected(changed_copy_entry(plan_.directories[index].destination));
  }
  return {};
}

void CopyRun::keep_folder_handle(CopyWorker& worker, std::size_t index, platform::FileHandle handle) {
  worker.folders.keep(index, std::move(handle));
}

void CopyRun::forget_folder_handle(std::size_t index) { main_worker().folders.forget(index); }

Status CopyRun::open_outer_folder(const fs::path& destination) {
  const auto name = path_file_name(destination);
  if (!name) return fail(ErrorKind::InvalidInput, "destination path has no file name");
  destination_ = fs::path(normalized_path_key(destination));
  outer_path_ = path_parent(destination).value_or(fs::path());
  auto outer =
      concerning(from_platform(platform::open_folder(outer_path_.empty() ? fs::path(".") : outer_path_)), outer_path_);
  if (!outer) return std::unexpected(outer.error());
  outer_ = std::move(*outer);
  final_name_ = *name;
  top_name_ = *name;
  // Nothing is copied onto an existing name; the exclusive rename at the end
  // still catches one made meanwhile.
  auto existing = platform::status_in_directory(outer_.get(), final_name_);
  if (existing) return fail_errno(EEXIST);
  if (existing.error() != ENOENT) return std::unexpected(io_error_from_platform(existing.error()));
  auto inherited = platform::has_default_access_list(outer_.get());
  inherited_lists_ = inherited && *inherited;
  return {};
}

// [planning] -----------------------------------------------------------------

// The statuses of a folder's names, read through the folder's open handle,
// into `children` in the order of `names`: a large folder's on a few of the
// lent threads at once, each its own run of names. The error is that of the
// first name (in the folder's order) that failed, as one thread reading
// them in turn would stop at. `found_before` entries and `bytes_before`
// bytes were planned before this folder's: every 128th entry of the whole
// plan is reported with the bytes found so far.
Status CopyRun::plan_children(const platform::DirectoryReader& reader, const PendingItem& folder, std::size_t index,
                              const FileMetadata& volume, std::vector<std::string>& names,
                              std::vector<PendingItem>& children, std::uint64_t found_before,
                              std::uint64_t bytes_before) {
  const std::size_t shares =
      names.size() >= names_read_on_threads && options_.helpers ? copy_threads(names.size() / names_in_a_share) : 1;
  std::vector<std::optional<IoError>> failures(shares);  // each share's first
  // The planning is reported as its items are found, a large folder's too.
  std::atomic<std::uint64_t> read = 0;
  std::atomic<std::uint64_t> bytes = 0;
  auto read_share = [&](std::size_t share) {
    const std::size_t begin = names.size() * share / shares;
    const std::size_t end = names.size() * (share + 1) / shares;
    for (std::size_t k = begin; k < end; ++k) {
      auto stop = [&](IoError error) { failures[share] = std::move(error); };
      if (auto c = check_file_operation_cancelled(cancel_); !c) return stop(std::move(c.error()));
      auto status = reader.status_of(names[k]);
      if (!status) return stop(error_concerning(io_error_from_platform(status.error()), folder.source / names[k]));
      fs::path child_source = folder.source / names[k];
      if (options_.stay_on_device && !status->same_volume(volume)) return stop(mounted_volume_inside(child_source));
      fs::path child_destination = folder.destination / names[k];
      // Its bytes are counted before it is, so a report never lacks them.
      if (status->is_regular_file()) bytes.fetch_add(status->size, std::memory_order_relaxed);
      const std::uint64_t planned = found_before + read.fetch_add(1, std::memory_order_relaxed) + 1;
      if (planned % planning_report_interval == 0) {
        report_change([&](FileOperationProgress& record) {
          record.current_path = child_source;
          record.total_items = planned;
          record.total_bytes = saturating_add(bytes_before, bytes.load(std::memory_order_relaxed));
        });
      }
      children[k] = {std::move(child_source), std::move(child_destination), PlannedPlace{index, std::move(names[k])},
                     *status};
    }
  };
  if (shares > 1) {
    options_.helpers(shares, read_share);
  } else {
    read_share(0);
  }
  for (auto& failure : failures) {
    if (failure) return std::unexpected(std::move(*failure));
  }
  return {};
}

// Every folder of the tree is read first, in the order the plan will have
// the folders, and its items kept in name order; the plan's lists are then
// sized once for the whole tree and filled depth first. Grown item by item,
// each list would be moved to fresh memory again and again as it doubled.
Status CopyRun::read_tree(const PendingItem& top, std::vector<std::vector<PendingItem>>& listed,
                          std::size_t& non_folders) {
  std::uint64_t found = 1;
  std::uint64_t found_bytes = 0;
  std::vector<const PendingItem*> folders{&top};
  while (!folders.empty()) {
    const PendingItem& folder = *folders.back();
    folders.pop_back();
    if (auto c = check_file_operation_cancelled(cancel_); !c) return c;
    auto in_source = [&](int error) {
      return std::unexpected(error_concerning(io_error_from_platform(error), folder.source));
    };
    auto reader = platform::DirectoryReader::open(folder.source);
    if (!reader) return in_source(reader.error());
    auto status = reader->status_of(".");
    if (!status) return in_source(status.error());
    if (!status->same_identity(folder.status)) return std::unexpected(changed_copy_entry(folder.source));
    std::vector<std::string> names;
    while (auto child = reader->next()) {
      if (auto c = check_file_operation_cancelled(cancel_); !c) return c;
      if (!*child) return in_source(child->error());
      names.push_back(std::move((*child)->name));
    }
    std::vector<PendingItem> children(names.size());
    if (auto read = plan_children(*reader, folder, listed.size(), top.status, names, children, found, found_bytes);
        !read) {
      return read;
    }
    std::sort(children.begin(), children.end(),
              [](const PendingItem& a, const PendingItem& b) { return a.place.name < b.place.name; });
    // A kept list keeps its items where they are as `listed` grows.
    listed.push_back(std::move(children));
    for (auto child = listed.back().rbegin(); child != listed.back().rend(); ++child) {
      if (child->status.is_directory()) {
        folders.push_back(&*child);
        continue;
      }
      ++non_folders;
      if (child->status.is_regular_file()) found_bytes = saturating_add(found_bytes, child->status.size);
    }
    found += listed.back().size();
  }
  return {};
}

Status CopyRun::plan(const fs::path& source, const fs::path& destination) {
  if (auto c = check_file_operation_cancelled(cancel_); !c) return c;
  progress_record_ = {};
  progress_record_.current_path = source;
  report();

  auto top = concerning(link_status(source), source);
  if (!top) return std::unexpected(top.error());
  PendingItem top_item{source, destination, PlannedPlace{outer_folder, final_name_}, *top};
  std::vector<std::vector<PendingItem>> listed;  // by folder, in plan order
  std::size_t non_folders = top->is_directory() ? 0 : 1;
  if (top->is_directory()) {
    if (auto read = read_tree(top_item, listed, non_folders); !read) return read;
  }
  plan_.directories.reserve(listed.size());
  directory_places_.reserve(listed.size());
  plan_.files.reserve(non_folders);
  file_places_.reserve(non_folders);

  std::size_t next_listed = 0;
  std::vector<PendingItem> stack;
  stack.push_back(std::move(top_item));
  while (!stack.empty()) {
    PendingItem item = std::move(stack.back());
    stack.pop_back();
    if (auto c = check_file_operation_cancelled(cancel_); !c) return c;

    FileCopyPlanEntry entry;
    entry.metadata = item.status;
    if (item.status.is_directory()) {
      std::vector<PendingItem> children = std::move(listed[next_listed++]);
      for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back(std::move(*child));
      entry.source = std::move(item.source);
      entry.destination = std::move(item.destination);
      plan_.directories.push_back(std::move(entry));
      directory_places_.push_back(std::move(item.place));
    } else if (item.status.is_regular_file()) {
      entry.bytes = item.status.size;
      plan_.total_bytes = saturating_add(plan_.total_bytes, entry.bytes);
      entry.source = std::move(item.source);
      entry.destination = std::move(item.destination);
      plan_.files.push_back(std::move(entry));
      file_places_.push_back(std::move(item.place));
    } else if (item.status.is_symbolic_link()) {
      auto target = concerning(from_platform(platform::read_symbolic_link(item.source)), item.source);
      if (!target) return std::unexpected(target.error());
      entry.link_target = std::move(*target);
      entry.source = std::move(item.source);
      entry.destination = std::move(item.destination);
      plan_.files.push_back(std::move(entry));
      file_places_.push_back(std::move(item.place));
    } else {
      return fail(ErrorKind::Unsupported, "cannot copy a special filesystem entry");
    }
  }

  const std::uint64_t items = plan_.directories.size() + plan_.files.size();
  flush_volume_ = items > items_flushed_one_by_one && platform::volume_flush_covers_every_file(outer_.get());
  progress_record_.current_path = source;
  progress_record_.total_items = items;
  progress_record_.total_bytes = plan_.total_bytes;
  report();
  return {};
}

// [creating] -----------------------------------------------------------------

// The top directory is made under its temporary name, announced first.
Status CopyRun::create_top_directory(FileCopyPlanEntry& entry, std::size_t index) {
  for (int attempt = 0;; ++attempt) {
    if (options_.hidden_until_complete) announce_temporary_top();
    auto made = platform::make_directory_in(outer_.get(), top_name_, 0777);
    if (made) break;
    if (partial_record_) journal().resolve(*std::exchange(partial_record_, std::nullopt), false);
    if (made.error() != EEXIST || !options_.hidden_until_complete || attempt == 8) {
      return std::unexpected(io_error_from_platform(made.error()));
    }
  }
  auto opened = from_platform(platform::open_directory_in(outer_.get(), top_name_));
  if (!opened) return std::unexpected(opened.error());
  auto status = from_platform(platform::handle_status(opened->get()));
  if (!status) return std::unexpected(status.error());
  directories_made_.push_back(*status);
  created_.push_back({outer_folder, top_name_, *status, &entry.destination});
  keep_folder_handle(main_worker(), index, std::move(*opened));
  record_top_made(*status);
  return {};
}

Status CopyRun::create_directories() {
  for (std::size_t index = 0; index < plan_.directories.size(); ++index) {
    auto& entry = plan_.directories[index];
    if (auto c = check_file_operation_cancelled(cancel_); !c) return c;
    main_worker().working_on = &entry.source;
    if (auto same = validate_source_entry(entry); !same) return same;
    main_worker().working_on = &entry.destination;
    const PlannedPlace& place = directory_places_[index];
    if (place.folder == outer_folder) {
      if (auto made = create_top_directory(entry, index); !made) return made;
      continue;
    }
    auto parent = folder_handle(place.folder);
    if (!parent) return std::unexpected(parent.error());
    if (auto made = from_platform(platform::make_directory_in(*parent, place.name, 0777)); !made) return made;
    auto opened = from_platform(platform::open_directory_in(*parent, place.name));
    if (!opened) return std::unexpected(opened.error());
    auto status = from_platform(platform::handle_status(opened->get()));
    if (!status) return std::unexpected(status.error());
    directories_made_.push_back(*status);
    created_.push_back({place.folder, place.name, *status, &entry.destination});
    keep_folder_handle(main_worker(), index, std::move(*opened));
  }
  return {};
}

Status CopyRun::copy_files() {
  // Every file joins created_ under the threads' shared lock: its room is
  // made once here, not by moving the whole list while the others wait.
  created_.reserve(created_.size() + plan_.files.size());
  const std::size_t threads = copy_threads(plan_.files.size());
  if (options_.helpers && threads > 1) return copy_files_on_helpers(threads);
  for (std::size_t index = 0; index < plan_.files.size(); ++index) {
    if (auto copied = copy_one_file(main_worker(), index); !copied) return copied;
  }
  return {};
}

namespace {

// The files of a copy in runs of one folder each, cut into batches of at
// most this many, handed to the threads round by round over the folders:
// making a file takes its folder's lock, so threads in different folders
// do not wait on each other.
constexpr std::size_t files_in_a_batch = 32;

struct FileBatch {
  std::size_t begin = 0;
  std::size_t end = 0;
};

std::vector<FileBatch> batches_across_folders(const std::vector<PlannedPlace>& places) {
  std::vector<std::vector<FileBatch>> by_folder;
  for (std::size_t index = 0; index < places.size(); ++index) {
    const bool same_folder = index > 0 && places[index].folder == places[index - 1].folder;
    if (!same_folder) by_folder.emplace_back();
    auto& runs = by_folder.back();
    if (!same_folder || runs.back().end - runs.back().begin == files_in_a_batch) runs.push_back({index, index});
    runs.back().end = index + 1;
  }
  std::vector<FileBatch> batches;
  batches.reserve(places.size() / files_in_a_batch + by_folder.size());
  for (std::size_t round = 0;; ++round) {
    bool any = false;
    for (const auto& runs : by_folder) {
      if (round >= runs.size()) continue;
      batches.push_back(runs[round]);
      any = true;
    }
    if (!any) break;
  }
  return batches;
}

}  // namespace

// The files (all in folders made already) go to the threads a batch at a
// time. The first failure stops the others at their next check and is the
// copy's error; what any of them made is in created_ for the rollback.
Status CopyRun::copy_files_on_helpers(std::size_t threads) {
  // Each thread starts with the folders the calling thread has open, opened
  // afresh through those handles (descriptors of its own, and the very
  // folders the copy made, wherever another program has moved them since).
  while (workers_.size() < threads) {
    CopyWorker& worker = workers_.emplace_back();
    for (const auto& [index, handle] : main_worker().folders.kept()) {
      if (auto again = platform::open_directory_in(handle.get(), ".")) worker.folders.keep(index, std::move(*again));
    }
  }
  const std::vector<FileBatch> batches = batches_across_folders(file_places_);
  std::atomic<std::size_t> next_batch = 0;
  std::optional<IoError> failure;
  const fs::path* failed_on = nullptr;
  // With the whole volume flushed at the end, its writeback runs beside the
  // threads on one more share (writeback_beside.h). It is the last share, so
  // that where threads run out and shares run one after another on the
  // calling thread, the writers it waits for have all run before it.
  std::optional<WritebackBeside> writeback;
  if (flush_volume_) {
    if (auto own = platform::open_directory_in(outer_.get(), ".")) writeback.emplace(std::move(*own), threads);
  }
  auto copy_batches = [&](CopyWorker& worker) {
    while (true) {
      const std::size_t batch = next_batch.fetch_add(1, std::memory_order_relaxed);
      if (batch >= batches.size()) return;
      for (std::size_t index = batches[batch].begin; index < batches[batch].end; ++index) {
        if (stopping_.load(std::memory_order_relaxed)) return;
        auto copied = copy_one_file(worker, index);
        if (copied) continue;
        // Only the first failure is kept: the others are the stop it caused.
        if (!stopping_.exchange(true)) {
          failure = std::move(copied.error());
          failed_on = worker.working_on;
        }
        return;
      }
      if (writeback) writeback->wrote_more();
    }
  };
  options_.helpers(threads + (writeback ? 1 : 0), [&](std::size_t share) {
    if (share == threads) return writeback->flush_while_writing();
    copy_batches(workers_[share]);
    if (writeback) writeback->writer_done();
  });
  if (failure) {
    main_worker().working_on = failed_on;
    return std::unexpected(std::move(*failure));
  }
  // A share the helpers never ran would leave files uncopied.
  if (next_batch.load() < batches.size()) return fail(ErrorKind::Other, "copy threads ended early");
  return {};
}

Status CopyRun::copy_one_file(CopyWorker& worker, std::size_t index) {
  FileCopyPlanEntry& entry = plan_.files[index];
  const PlannedPlace& place = file_places_[index];
  if (auto c = check_stopped(); !c) return c;
  worker.working_on = &entry.source;
  // A regular file is checked through its open handle right after opening
  // (links are not followed there either), which tells everything this
  // status read would.
  if (entry.link_target) {
    if (auto same = validate_source_entry(entry); !same) return same;
  }
  report_change([&](FileOperationProgress& record) {
    record.current_path = entry.source;
    record.current_item_bytes = entry.bytes;
    record.current_item_completed_bytes = 0;
  });
  if (auto c = check_stopped(); !c) return c;

  std::uint64_t written = 0;
  worker.working_on = &entry.destination;
  if (entry.link_target) {
    const bool top = place.folder == outer_folder && options_.hidden_until_complete;
    if (top) announce_temporary_top();
    auto folder = folder_handle(worker, place.folder);
    if (!folder) return std::unexpected(folder.error());
    const std::string& name = name_in_folder(place);
    if (auto made = from_platform(platform::make_symbolic_link_in(*entry.link_target, *folder, name)); !made) {
      return made;
    }
    auto status = from_platform(platform::status_in_directory(*folder, name));
    if (!status) return std::unexpected(status.error());
    note_created({place.folder, name, *status, &entry.destination});
    if (top) record_top_made(*status);
    entry.copied_metadata = *status;
  } else {
    platform::FileHandle made;
    if (auto copied = stream_or_clone(worker, entry, place, written, made); !copied) return copied;
    auto finished = from_platform(platform::handle_status(made.get()));
    if (!finished) return std::unexpected(finished.error());
    entry.copied_metadata = *finished;
    if (auto handed = await_flush(worker, std::move(made)); !handed) return handed;
  }
  report_change([&](FileOperationProgress& record) {
    record.current_path = entry.source;
    record.current_item_bytes = entry.bytes;
    record.completed_items = saturating_add(record.completed_items, 1);
    record.current_item_completed_bytes = written;
  });
  return {};
}

// A file's flush comes later: with the whole volume flushed at the end it
// is closed now, else it waits among the last few files. A top file that
// has no name yet is kept open until it gets one.
Status CopyRun::await_flush(CopyWorker& worker, platform::FileHandle handle) {
  if (unnamed_top_) {
    unnamed_top_handle_ = std::move(handle);
    return {};
  }
  if (flush_volume_) return from_platform(handle.close());
  // Its writeback starts now, so that the flush a few files later finds it
  // mostly on the disk instead of waiting for all of it.
  platform::start_writeback(handle.get(), 0, 0);
  auto& awaiting = worker.awaiting_flush;
  awaiting.push_back(std::move(handle));
  if (awaiting.size() <= files_awaiting_flush) return {};
  platform::FileHandle oldest = std::move(awaiting.front());
  awaiting.pop_front();
  if (auto synced = from_platform(platform::sync_handle(oldest.get())); !synced) return synced;
  return from_platform(oldest.close());
}

// `created` is the new file's status right after it was made.
Result<platform::FileHandle> CopyRun::create_file(CopyWorker& worker, const FileCopyPlanEntry& entry,
                                                  const PlannedPlace& place, FileMetadata& created) {
  // A copy of one file is made without a name at all where the volume can:
  // it takes its real name only when whole and flushed, and a crash before
  // that leaves nothing behind, so nothing has to be announced.
  if (place.folder == outer_folder && options_.hidden_until_complete) {
    auto unnamed = platform::create_unnamed_in(outer_.get(), 0666);
    if (unnamed) {
      auto status = from_platform(platform::handle_status(unnamed->get()));
      if (!status) return std::unexpected(status.error());
      unnamed_top_ = true;
      created = *status;
      note_created({place.folder, std::string(), *status, &entry.destination});
      return std::move(*unnamed);
    }
  }
  for (int attempt = 0;; ++attempt) {
    const bool temporary = place.folder == outer_folder && options_.hidden_until_complete;
    if (temporary) announce_temporary_top();
    auto folder = folder_handle(worker, place.folder);
    if (!folder) return std::unexpected(folder.error());
    const std::string& name = name_in_folder(place);
    auto made = platform::create_exclusive_in(*folder, name, 0666);
    if (made) {
      auto status = from_platform(platform::handle_status(made->get()));
      if (!status) return std::unexpected(status.error());
      created = *status;
      note_created({place.folder, name, *status, &entry.destination});
      if (temporary) record_top_made(*status);
      return std::move(*made);
    }
    if (temporary) journal().resolve(*std::exchange(partial_record_, std::nullopt), false);
    if (made.error() != EEXIST || !temporary || attempt == 8) {
      return std::unexpected(io_error_from_platform(made.error()));
    }
  }
}

// The destination is created exclusively before the clone is asked for, so
// a failed clone leaves an empty file that the stream copy then fills.
Status CopyRun::stream_or_clone(CopyWorker& worker, FileCopyPlanEntry& entry, const PlannedPlace& place,
                                std::uint64_t& written, platform::FileHandle& made) {
  // A file of the tree is opened, and looked up again at the end, by its
  // name in its source folder: the kernel resolves one name, not the path.
  auto source_folder = source_folder_handle(worker, place.folder);
  if (!source_folder) return std::unexpected(source_folder.error());
  const int folder = *source_folder;
  auto opened = concerning(from_platform(folder < 0 ? platform::open_for_reading_with_status(entry.source)
                                                    : platform::open_for_reading_in(folder, place.name)),
                           entry.source);
  if (!opened) return std::unexpected(opened.error());
  if (auto same = validate_copy_metadata(entry.metadata, opened->status, entry.source); !same) return same;
  platform::FileHandle* source = &opened->handle;
  FileMetadata created;
  auto destination = create_file(worker, entry, place, created);
  if (!destination) return std::unexpected(destination.error());

  // Once everything has been read from the source, its name must still lead
  // to the planned file, unchanged: one status read covers a source replaced
  // under its name and one written to (or grown) since it was opened.
  auto validate_source_name = [&]() -> Status {
    auto now = from_platform(folder < 0 ? platform::link_status(entry.source)
                                        : platform::status_in_directory(folder, place.name));
    if (!now) return std::unexpected(error_concerning(now.error(), entry.source));
    return validate_copy_metadata(entry.metadata, *now, entry.source);
  };
  auto finish = [&]() -> Status {
    if (auto s = preserve_metadata_onto(entry, source->get(), destination->get(), &created, inherited_lists_); !s) {
      return s;
    }
    if (auto s = validate_source_name(); !s) return s;
    if (auto s = from_platform(source->close()); !s) return s;
    made = std::move(*destination);
    return {};
  };

  if (!clone_refused_.load(std::memory_order_relaxed) && entry.bytes > 0) {
    if (platform::clone_file_contents(source->get(), destination->get())) {
      auto clone = from_platform(platform::handle_status(destination->get()));
      if (!clone) return std::unexpected(clone.error());
      if (clone->size != entry.bytes) return std::unexpected(changed_copy_entry(entry.source));
      {
        std::lock_guard lock(shared_mutex_);
        progress_record_.completed_bytes = saturating_add(progress_record_.completed_bytes, entry.bytes);
      }
      written = entry.bytes;
      return finish();
    }
    // A volume that refuses one clone refuses them all; the stream copy
    // below serves every remaining file of this copy.
    clone_refused_.store(true, std::memory_order_relaxed);
  }

  // A large file has its writeback started after every few chunks, so that
  // the flush at the end finds it on the disk. Small files are left to the
  // kernel: one writeback each would cost more than it saves.
  const bool start_writeback = entry.bytes > writeback_batch;
  std::uint64_t written_back = 0;
  if (!worker.buffer) worker.buffer = std::make_unique_for_overwrite<char[]>(copy_buffer_size);
  platform::ChunkCopier copier(std::span<char>(worker.buffer.get(), copy_buffer_size));
  for (;;) {
    if (auto c = check_stopped(); !c) return c;
    auto chunk = from_platform(copier.copy_chunk(source->get(), destination->get()));
    if (!chunk) return std::unexpected(chunk.error());
    if (*chunk == 0) {
      if (written != entry.bytes) return std::unexpected(changed_copy_entry(entry.source));
      return finish();
    }
    written = saturating_add(written, *chunk);
    if (start_writeback && written - written_back >= writeback_batch) {
      platform::start_writeback(destination->get(), written_back, written - written_back);
      written_back = written;
    }
    if (written > entry.bytes) return std::unexpected(changed_copy_entry(entry.source));
    report_change([&](FileOperationProgress& record) {
      record.completed_bytes = saturating_add(record.completed_bytes, *chunk);
      record.current_path = entry.source;
      record.current_item_bytes = entry.bytes;
      record.current_item_completed_bytes = written;
    });
    // With the planned size reached, a file that grew meanwhile shows in the
    // size of its status, which finish() compares; no further read is needed.
    if (written == entry.bytes) {
      if (auto c = check_stopped(); !c) return c;
      return finish();
    }
  }
}

// [finishing] ----------------------------------------------------------------

Status CopyRun::finish_directories() {
  for (std::size_t index = plan_.directories.size(); index-- > 0;) {
    auto& entry = plan_.directories[index];
    if (auto c = check_file_operation_cancelled(cancel_); !c) return c;
    main_worker().working_on = &entry.source;
    if (auto same = validate_source_entry(entry); !same) return same;
    auto source = from_platform(platform::open_directory(entry.source));
    if (!source) return std::unexpected(source.error());
    main_worker().working_on = &entry.destination;
    // Looked up afresh by its name in its parent: a folder put in the place
    // of one the copy made (or a link) is refused, and is not given the
    // source's owner, mode and times. Each folder so checked in its parent,
    // up to the top, the whole copy is found where it belongs.
    if (auto in_place = check_folder_in_place(index); !in_place) return in_place;
    auto destination = folder_handle(index);
    if (!destination) return std::unexpected(destination.error());
    if (auto s = preserve_metadata_onto(entry, source->get(), *destination, nullptr, inherited_lists_); !s) return s;
    if (!flush_volume_) {
      if (auto s = from_platform(platform::sync_handle(*destination)); !s) return s;
    }
    auto finished = from_platform(platform::handle_status(*destination));
    if (!finished) return std::unexpected(finished.error());
    entry.copied_metadata = *finished;
    if (auto s = from_platform(source->close()); !s) return s;
    progress_record_.current_path = entry.source;
    progress_record_.completed_items = saturating_add(progress_record_.completed_items, 1);
    report();
  }
  return {};
}

// Every file and folder is made durable, then the copy takes its real name,
// and that name is made durable in its folder.
Status CopyRun::flush_and_place() {
  main_worker().working_on = &destination_;
  if (unnamed_top_) {
    if (auto s = from_platform(platform::sync_handle(unnamed_top_handle_.get())); !s) return s;
    reach_crash_point(CrashPoint::CopyFlushed);
    if (auto c = check_file_operation_cancelled(cancel_); !c) return c;
    if (auto named = from_platform(platform::name_unnamed_file(unnamed_top_handle_.get(), outer_.get(), final_name_));
        !named) {
      return named;
    }
    unnamed_top_ = false;
    created_.front().name = final_name_;
    if (auto s = from_platform(unnamed_top_handle_.close()); !s) return s;
    if (auto s = from_platform(platform::sync_handle(outer_.get())); !s) return s;
    reach_crash_point(CrashPoint::CopyPlaced);
    return {};
  }
  for (CopyWorker& worker : workers_) {
    while (!worker.awaiting_flush.empty()) {
      platform::FileHandle handle = std::move(worker.awaiting_flush.front());
      worker.awaiting_flush.pop_front();
      if (auto s = from_platform(platform::sync_handle(handle.get())); !s) return s;
      if (auto s = from_platform(handle.close()); !s) return s;
    }
  }
  if (flush_volume_) {
    if (auto s = from_platform(platform::sync_volume(outer_.get())); !s) return s;
  }
  reach_crash_point(CrashPoint::CopyFlushed);
  if (auto c = check_file_operation_cancelled(cancel_); !c) return c;
  if (top_name_ != final_name_) {
    if (auto placed = from_platform(platform::rename_exclusive_in(outer_.get(), top_name_, outer_.get(), final_name_));
        !placed) {
      return placed;
    }
    top_name_ = final_name_;
    created_.front().name = final_name_;
  }
  if (auto s = from_platform(platform::sync_handle(outer_.get())); !s) return s;
  reach_crash_point(CrashPoint::CopyPlaced);
  if (partial_record_) journal().resolve(*partial_record_, false);
  return {};
}

// [rollback] -----------------------------------------------------------------

namespace {

// Removes the symbolic links in the folder `name` of `parent_fd` (the one
// whose status is `made`), which the copy's own items have already left: a
// link another program put there holds nothing of its own, and its target
// is not touched. Answers whether any went.
bool remove_links_left_in(int parent_fd, const std::string& name, const FileMetadata& made) {
  auto folder = platform::open_directory_in(parent_fd, name);
  if (!folder) return false;
  auto now = platform::handle_status(folder->get());
  if (!now || !now->same_identity(made)) return false;
  auto reader = platform::DirectoryReader::open_in(folder->get(), ".");
  if (!reader) return false;
  bool removed = false;
  while (auto entry = reader->next()) {
    if (!*entry) break;
    auto type = reader->type_of(**entry);
    if (!type || *type != platform::DirectoryEntryType::SymbolicLink) continue;
    if (platform::remove_in_directory(folder->get(), (*entry)->name, false)) removed = true;
  }
  return removed;
}

}  // namespace

IoError CopyRun::roll_back(IoError error) {
  for (CopyWorker& worker : workers_) {
    worker.awaiting_flush.clear();
    worker.source_folders.clear();
    if (&worker != &main_worker()) worker.folders.clear();
  }
  (void)unnamed_top_handle_.close();  // a file that never got its name goes with its handle
  if (created_.empty()) {
    if (partial_record_) journal().resolve(*partial_record_, false);
    return error;
  }
  // A finished read-only directory would refuse the removal of its own
  // contents; the directories this copy made are opened up again first,
  // parents before children.
  for (const auto& item : created_) {
    if (!item.metadata.is_directory()) continue;
    auto folder = folder_handle(item.folder);
    if (!folder) continue;
    auto now = platform::status_in_directory(*folder, item.name);
    if (now && now->same_identity(item.metadata)) (void)platform::change_mode_in(*folder, item.name, 0700);
  }
  std::optional<std::string> first_failure;
  auto note = [&](const fs::path& planned, const IoError& failure) {
    if (!first_failure) first_failure = lossy_utf8(current_path(planned).native()) + ": " + failure.message();
  };
  for (auto item = created_.rbegin(); item != created_.rend(); ++item) {
    if (item->name.empty()) continue;  // never named: gone with its handle
    // An item whose folder is gone or not the copy's own any more is not
    // where the copy put it: it is left alone.
    auto folder = folder_handle(item->folder);
    if (!folder) continue;
    auto now = platform::status_in_directory(*folder, item->name);
    if (!now) {
      if (now.error() != ENOENT) note(*item->path, io_error_from_platform(now.error()));
      continue;
    }
    if (!now->same_identity(item->metadata)) continue;  // not ours any more
    auto removed = from_platform(platform::remove_in_directory(*folder, item->name, now->is_directory()));
    const bool not_empty =
        !removed && (removed.error().raw_os_error() == ENOTEMPTY || removed.error().raw_os_error() == EEXIST);
    // A folder that holds only another program's link is not left behind
    // under its hidden name.
    if (not_empty && now->is_directory() && remove_links_left_in(*folder, item->name, item->metadata)) {
      removed = from_platform(platform::remove_in_directory(*folder, item->name, true));
    }
    if (!removed) {
      note(*item->path, removed.error());
      continue;
    }
    if (now->is_directory()) {
      for (std::size_t index = 0; index < directories_made_.size(); ++index) {
        if (directories_made_[index].same_identity(item->metadata)) forget_folder_handle(index);
      }
    }
  }
  // What could not be removed stays where the error says, also for the next
  // start: it may hold what another program put into it.
  if (partial_record_) journal().resolve(*partial_record_, false);
  if (!first_failure) return error;
  return IoError::make(ErrorKind::Other,
                       error.message() + "; incomplete copy could not be fully removed: " + *first_failure);
}

Result<FileCopyPlan> CopyRun::run(const fs::path& source, const fs::path& destination) {
  Status done = open_outer_folder(destination);
  if (!done) return std::unexpected(done.error());
  done = plan(source, destination_);
  if (done) done = create_directories();
  if (done) done = copy_files();
  if (done) done = finish_directories();
  if (done) done = flush_and_place();
  if (!done) {
    const fs::path* working_on = main_worker().working_on;
    IoError error = working_on ? error_concerning(done.error(), *working_on) : std::move(done.error());
    return std::unexpected(roll_back(std::move(error)));
  }
  progress_record_.current_path = source;
  progress_record_.completed_items = plan_.directories.size() + plan_.files.size();
  report();
  return std::move(plan_);
}

}  // namespace

Result<FileCopyPlan> copy_path_with_options(const fs::path& source, const fs::path& destination,
                                            const CancelFlag& cancel, const ProgressCallback& progress,
                                            const CopyOptions& options) {
  CopyRun run(cancel, progress, options);
  return run.run(source, destination);
}

Result<FileCopyPlan> copy_path_with_progress(const fs::path& source, const fs::path& destination,
                                             const CancelFlag& cancel, const ProgressCallback& progress) {
  return copy_path_with_options(source, destination, cancel, progress, CopyOptions());
}

Status remove_finished_copy(const FileCopyPlan& plan) {
  const auto& top = plan.directories.empty() ? plan.files : plan.directories;
  if (top.empty()) return {};
  const FileCopyPlanEntry& entry = top.front();
  auto now = link_status(entry.destination);
  if (!now) return std::unexpected(now.error());
  if (!entry.copied_metadata || !now->same_identity(*entry.copied_metadata)) {
    return std::unexpected(changed_copy_entry(entry.destination));
  }
  return remove_path_without_following(entry.destination);
}

}  // namespace quillmere
