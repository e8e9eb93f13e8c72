#include "archives/seven_zip_archive.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <memory>
#include <unordered_set>

#include "archives/entry_in_flight.h"
#include "archives/entry_paths.h"
#include "archives/extraction_folder.h"
#include "archives/extraction_space.h"
#include "archives/libarchive_support.h"
#include "archives/random_access_source.h"
#include "archives/seven_zip_folder_reader.h"
#include "archives/seven_zip_names.h"
#include "archives/seven_zip_writer.h"
#include "archives/source_walk.h"
#include "platform/file_birth_time.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyBufferSize = 256 * 1024;

SevenZipEntryTimes times_of(const ArchiveWalkItem& item) {
  SevenZipEntryTimes times;
  times.modified = item.metadata.st_mtim;
  times.accessed = item.metadata.st_atim;
  times.created = platform::file_birth_time(item.path.c_str());
  return times;
}

Status add_item(SevenZipWriter& writer, const ArchiveWalkItem& item, ArchiveProgress& progress) {
  if (item.is_folder) return writer.add_folder(item.entry_name, times_of(item));
  auto no_data = [](void*, std::size_t) -> Result<std::size_t> { return 0; };
  // Devices, pipes and sockets reached through a link are stored as empty
  // files: reading them could block or never end.
  if (!S_ISREG(item.metadata.st_mode)) return writer.add_file(item.entry_name, times_of(item), 0, no_data);
  auto source = SourceFile::open(item.path);
  if (!source) return std::unexpected(source.error());
  return writer.add_file(item.entry_name, times_of(item), static_cast<std::uint64_t>(item.metadata.st_size),
                         [&](void* buffer, std::size_t size) -> Result<std::size_t> {
                           auto n = source->read_full(buffer, size);
                           if (!n) return n;
                           if (auto advanced = progress.advance(*n); !advanced)
                             return std::unexpected(advanced.error());
                           return n;
                         });
}

Result<ArchiveReader> open_7z_reader(const fs::path& path) {
  ArchiveReader reader(archive_read_new());
  archive_read_support_format_7zip(reader.get());
  if (archive_read_open_filename(reader.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK) {
    return std::unexpected(seven_zip_error_to_io(reader.get()));
  }
  return reader;
}

Result<archive_entry*> next_7z_entry(archive* reader) {
  archive_entry* entry = nullptr;
  const int status = archive_read_next_header(reader, &entry);
  if (status == ARCHIVE_EOF) return nullptr;
  if (status < ARCHIVE_WARN) return std::unexpected(seven_zip_error_to_io(reader));
  return entry;
}

Result<fs::path> checked_7z_path(const std::string& name) { return safe_archive_entry_relative_path(name, "7z"); }

// libarchive's entries taken one to one with the names of the header.
std::unexpected<IoError> names_do_not_match() { return fail(ErrorKind::Other, "7z archive header is damaged"); }

// A failure of an entry's data, worded with the entry's name: memory that
// could not be had, and damage the reader found. What else stops the data
// (the disk, a cancel) passes unchanged.
IoError named_data_error(const IoError& error, const std::string& name) {
  if (error.raw_os_error() == ENOMEM) return error.reworded("not enough memory to extract “" + name + "”");
  if (error.kind() == ErrorKind::InvalidData && !error.is_os_error()) {
    return error.reworded("“" + name + "” is damaged (" + error.message() + ")");
  }
  return error;
}

// libarchive's failure to give an entry's data, worded as our own reader's.
IoError libarchive_data_error(archive* reader, const std::string& name) {
  const IoError error = seven_zip_error_to_io(reader);
  if (archive_errno(reader) == ENOMEM) return named_data_error(IoError::from_errno(ENOMEM), name);
  const std::string& text = error.message();
  auto says = [&](const char* part) { return text.find(part) != std::string::npos; };
  const char* cause = says("CRC")                                         ? kSevenZipCrcMismatch
                      : says("Truncated") || says("truncated")             ? kSevenZipDataEndsEarly
                      : says("Damaged") || says("Decompression failed") ||
                              says("Malformed")                           ? kSevenZipDataUndecodable
                                                                          : nullptr;
  if (cause == nullptr) return error;
  return named_data_error(IoError::make(ErrorKind::InvalidData, cause), name);
}

Result<std::vector<std::string>> header_names(const fs::path& archive) {
  auto source = open_file_source(archive);
  if (!source) return std::unexpected(source.error());
  return read_7z_entry_names(**source);
}

}  // namespace

Result<std::uint64_t> create_7z_archive(const std::vector<fs::path>& sources, const fs::path& destination,
                                        ArchiveProgress progress) {
  return create_7z_archive(sources, destination, progress, ArchiveWorkers{});
}

Result<std::uint64_t> create_7z_archive(const std::vector<fs::path>& sources, const fs::path& destination,
                                        ArchiveProgress progress, const ArchiveWorkers& workers) {
  if (auto measured = measure_archive_sources(sources, progress); !measured) return std::unexpected(measured.error());
  auto out = ArchiveOutputFile::create(destination);
  if (!out) return std::unexpected(out.error());
  const auto exclusion = walk_exclusion_for_descriptor(out->descriptor());
  SevenZipWriter writer(*out, workers);
  if (auto started = writer.start(); !started) return std::unexpected(started.error());
  for (const auto& source : sources) {
    auto name = archive_entry_name_for_path(source);
    if (!name) return std::unexpected(name.error());
    auto walked = walk_archive_source(
        source, *name, FolderEntryNaming::Plain,
        [&](const ArchiveWalkItem& item) { return add_item(writer, item, progress); }, exclusion, &progress);
    if (!walked) return std::unexpected(walked.error());
  }
  if (auto finished = writer.finish(); !finished) return std::unexpected(finished.error());
  if (auto closed = out->finish(); !closed) return std::unexpected(closed.error());
  return sources.size();
}

Result<std::vector<SevenZipListedEntry>> list_7z_archive_entries(const fs::path& archive) {
  auto names = header_names(archive);
  if (!names) return std::unexpected(names.error());
  ScopedUtf8Locale utf8;
  auto reader = open_7z_reader(archive);
  if (!reader) return std::unexpected(reader.error());
  std::vector<SevenZipListedEntry> entries;
  for (;;) {
    auto entry = next_7z_entry(reader->get());
    if (!entry) return std::unexpected(entry.error());
    if (*entry == nullptr) break;
    if (entries.size() >= names->size()) return names_do_not_match();
    SevenZipListedEntry listed;
    listed.name = std::move((*names)[entries.size()]);
    listed.is_dir = archive_entry_filetype(*entry) == AE_IFDIR;
    if (!listed.is_dir && archive_entry_size_is_set(*entry) && archive_entry_size(*entry) >= 0) {
      listed.size = static_cast<std::uint64_t>(archive_entry_size(*entry));
    }
    listed.encrypted = archive_entry_is_encrypted(*entry) != 0;
    entries.push_back(std::move(listed));
  }
  if (entries.size() != names->size()) return names_do_not_match();
  return entries;
}

namespace {

struct SevenZipTotals {
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;
  std::vector<SevenZipListedEntry> listed;
  std::vector<fs::path> relative;  // each entry's checked path
};

Result<SevenZipTotals> check_7z_entries(const fs::path& archive) {
  auto entries = list_7z_archive_entries(archive);
  if (!entries) return std::unexpected(entries.error());
  SevenZipTotals totals;
  for (const SevenZipListedEntry& entry : *entries) {
    auto checked = checked_7z_path(entry.name);
    if (!checked) return std::unexpected(checked.error());
    // Without a password the data cannot be read: fail now, before the
    // destination folder exists, rather than halfway through.
    if (entry.encrypted) return fail(ErrorKind::Other, "7z archive is encrypted and no password was given");
    if (!entry.is_dir) totals.bytes = add_declared_size(totals.bytes, entry.size.value_or(0));
    totals.relative.push_back(std::move(*checked));
  }
  totals.entries = entries->size();
  totals.listed = std::move(*entries);
  return totals;
}

// Where an entry's data lies: the folder and its stream within it.
struct StreamOf {
  std::size_t folder;
  std::size_t stream;
};

// The folders of an archive to unpack with our own reader, each with the run
// of entries from its first file to its last (folders and empty files between
// them included), all of whose files are open while it is unpacked: on lent
// threads, several folders at once, else one by one, the same way.
struct FolderPlan {
  SevenZipLayout layout;
  std::vector<std::optional<StreamOf>> stream_of;  // per entry
  std::vector<std::size_t> run_end;                // per folder: one past its last entry
};

// The most files of one folder open at once (a solid block of many files goes
// through libarchive, one by one).
constexpr std::size_t kMostFilesOpenPerFolder = 64;

// The plan when every folder is plain LZMA2, LZMA or stored data, each
// entry's data where libarchive's listing says (a link, whose size is its
// target's, goes through libarchive), no name given twice (the second
// replaces the first once it is whole), and no folder with more entries than
// may be open at once. Otherwise nothing: libarchive reads the entries one by
// one. The plan does not depend on the threads, so neither does the result.
std::optional<FolderPlan> plan_folder_extraction(const fs::path& archive, const SevenZipTotals& totals) {
  auto source = open_file_source(archive);
  if (!source) return std::nullopt;
  auto layout = read_7z_layout(**source);
  if (!layout || !*layout) return std::nullopt;
  FolderPlan plan{std::move(**layout), {}, {}};
  if (plan.layout.has_stream.size() != totals.listed.size()) return std::nullopt;
  plan.stream_of.resize(totals.listed.size());
  plan.run_end.resize(plan.layout.folders.size(), 0);
  std::vector<std::size_t> run_start(plan.layout.folders.size(), 0);
  std::unordered_set<std::string> files;
  std::size_t folder = 0;
  std::size_t stream = 0;
  for (std::size_t e = 0; e < totals.listed.size(); ++e) {
    const SevenZipListedEntry& entry = totals.listed[e];
    if (!entry.is_dir && !files.insert(totals.relative[e].native()).second) return std::nullopt;
    if (!plan.layout.has_stream[e]) {
      if (!entry.is_dir && entry.size.value_or(0) != 0) return std::nullopt;
      continue;
    }
    while (folder < plan.layout.folders.size() && stream == plan.layout.folders[folder].stream_sizes.size()) {
      ++folder;
      stream = 0;
    }
    if (folder == plan.layout.folders.size() || entry.is_dir ||
        entry.size != plan.layout.folders[folder].stream_sizes[stream]) {
      return std::nullopt;
    }
    if (stream == 0) run_start[folder] = e;
    plan.stream_of[e] = StreamOf{folder, stream++};
    plan.run_end[folder] = e + 1;
    if (plan.run_end[folder] - run_start[folder] > kMostFilesOpenPerFolder) return std::nullopt;
  }
  return plan;
}

// What a folder's task writes into: its entries' files and counters in
// stream order, and the entry it failed on.
struct FolderTarget {
  std::vector<std::shared_ptr<ExtractedFile>> files;
  std::vector<std::shared_ptr<std::atomic<std::uint64_t>>> written;
  std::vector<std::size_t> entries;
  std::atomic<std::size_t> failed_entry{0};
  // The failure was the files' (the disk, a cancel), not the reader's.
  std::atomic<bool> sink_failed{false};
  // What unpacking it holds, counted against the job's budget until it is settled.
  std::uint64_t memory = 0;
};

// Unpacks the folder into its target's files. On a lent thread the bytes are
// counted for the job's thread to report; on the job's own thread (no
// threads lent) they are reported as they are written.
Status unpack_folder_into(const RandomAccessSource& archive, const SevenZipFolderPlace& place, FolderTarget& target,
                          ArchiveProgress progress, bool on_job_thread) {
  std::size_t current = 0;  // the first stream not yet whole
  Status unpacked =
      unpack_7z_folder(archive, place,
                       {[&](std::size_t stream, std::span<const std::uint8_t> bytes) -> Status {
                          current = stream;
                          Status written = target.files[stream]->write_all(bytes.data(), bytes.size());
                          if (written && on_job_thread) {
                            written = progress.advance(bytes.size());
                          } else if (written) {
                            target.written[stream]->fetch_add(bytes.size(), std::memory_order_relaxed);
                            written = progress.check_cancelled();
                          }
                          if (!written) target.sink_failed.store(true);
                          return written;
                        },
                        [&](std::size_t stream) -> Status {
                          current = stream;
                          if (auto closed = target.files[stream]->close(); !closed) {
                            target.sink_failed.store(true);
                            return closed;
                          }
                          current = stream + 1;
                          return {};
                        }});
  if (!unpacked) target.failed_entry.store(target.entries[std::min(current, target.entries.size() - 1)]);
  return unpacked;
}

Result<std::uint64_t> extract_by_folders(const fs::path& archive, const SevenZipTotals& totals,
                                         const FolderPlan& plan, ExtractionFolder& folder, ArchiveProgress& progress,
                                         const ArchiveWorkers& workers) {
  auto opened = open_file_source(archive);
  if (!opened) return std::unexpected(opened.error());
  std::shared_ptr<const RandomAccessSource> source = std::move(*opened);
  OrderedTasks<Status> tasks(workers, workers.window());
  std::deque<EntryInFlight> flight;
  // The folder task of each run's first entry, to find the entry it failed on.
  std::deque<std::shared_ptr<FolderTarget>> targets;
  // The folders in flight share one memory budget; one that needs more than
  // all of it runs alone.
  const std::uint64_t budget = workers.memory_budget();
  std::uint64_t memory_in_flight = 0;

  auto settle_oldest = [&]() -> Status {
    const EntryInFlight entry = flight.front();
    const SevenZipListedEntry& listed = totals.listed[entry.index];
    Status begun =
        progress.begin_item(folder.path() / totals.relative[entry.index], listed.is_dir ? 0 : listed.size.value_or(0));
    std::uint64_t reported = 0;
    const Status done = wait_reporting_progress(tasks, entry, progress, reported);
    std::shared_ptr<FolderTarget> target;
    if (!targets.empty() && targets.front()->entries.front() == entry.index) {
      target = targets.front();
      targets.pop_front();
      memory_in_flight -= target->memory;
    }
    Status result = !done ? done : begun;
    if (!result) {
      // The entry that failed: the folder task's, else this one. What was
      // begun after it is taken back, as if the entries went one by one.
      const std::size_t failed = target && !done ? target->failed_entry.load() : entry.index;
      if (target && !done && !target->sink_failed.load()) {
        result = std::unexpected(named_data_error(result.error(), totals.relative[failed].string()));
      }
      tasks.wait_for_all();
      const std::size_t at = failed - entry.index;
      const bool removable = at == 0 ? entry.remove_on_failure : at < flight.size() && flight[at].remove_on_failure;
      folder.remove_made_since(at + 1 < flight.size() ? flight[at + 1].made_mark : folder.made_count());
      if (removable && result.error().kind() != ErrorKind::Interrupted) folder.remove_file(totals.relative[failed]);
      flight.clear();
      return result;
    }
    flight.pop_front();
    if (reported < entry.written->load()) (void)progress.advance(entry.written->load() - reported);
    progress.end_item();
    return {};
  };

  std::size_t index = 0;
  auto make_entry = [&](std::size_t e) {
    EntryInFlight entry{e, folder.made_count(), false, std::make_shared<std::atomic<std::uint64_t>>(0)};
    Status made;
    std::shared_ptr<ExtractedFile> file;
    if (totals.listed[e].is_dir) {
      made = folder.make_folder(totals.relative[e]);
    } else if (auto created = folder.create_file(totals.relative[e]); !created) {
      made = std::unexpected(created.error());
    } else {
      entry.remove_on_failure = true;
      file = std::make_shared<ExtractedFile>(std::move(*created));
    }
    return std::tuple{entry, made, file};
  };
  while (index < totals.listed.size()) {
    const std::optional<StreamOf> data = plan.stream_of[index];
    if (!data) {
      while (!flight.empty() && tasks.full()) {
        if (auto settled = settle_oldest(); !settled) return std::unexpected(settled.error());
      }
      auto [entry, made, file] = make_entry(index);
      if (made && file) made = file->close();  // an empty file is whole once made
      tasks.queue_ready(std::move(made));
      flight.push_back(std::move(entry));
      ++index;
      continue;
    }
    // A folder's whole run is made at once, its files open for its task.
    const std::size_t end = plan.run_end[data->folder];
    const SevenZipFolderPlace& place = plan.layout.folders[data->folder];
    const std::uint64_t memory = memory_to_unpack_7z_folder(place);
    while (!flight.empty() &&
           (tasks.size() + (end - index) > workers.window() || memory_in_flight + memory > budget)) {
      if (auto settled = settle_oldest(); !settled) return std::unexpected(settled.error());
    }
    auto target = std::make_shared<FolderTarget>();
    target->memory = memory;
    std::vector<EntryInFlight> run;
    const std::size_t run_mark = folder.made_count();
    for (std::size_t e = index; e < end; ++e) {
      auto [entry, made, file] = make_entry(e);
      if (made && file && !plan.stream_of[e]) made = file->close();  // an empty file is whole once made
      if (!made) {
        // Nothing of this folder is unpacked: what its run made goes, and
        // the entries ahead of it are finished first.
        target.reset();
        folder.remove_made_since(run_mark);
        while (!flight.empty()) {
          if (auto settled = settle_oldest(); !settled) return std::unexpected(settled.error());
        }
        return std::unexpected(made.error());
      }
      if (file && plan.stream_of[e]) {
        target->files.push_back(file);
        target->written.push_back(entry.written);
        target->entries.push_back(e);
      }
      run.push_back(std::move(entry));
    }
    targets.push_back(target);
    memory_in_flight += memory;
    const bool on_job_thread = !workers.parallel();
    tasks.queue([source, &place, target, progress, on_job_thread] {
      return unpack_folder_into(*source, place, *target, progress, on_job_thread);
    });
    for (std::size_t e = index + 1; e < end; ++e) tasks.queue_ready(Status{});
    for (EntryInFlight& entry : run) flight.push_back(std::move(entry));
    index = end;
  }
  while (!flight.empty()) {
    if (auto settled = settle_oldest(); !settled) return std::unexpected(settled.error());
  }
  return totals.listed.size();
}

// The entry's data into the file, never more than its declared size.
Status copy_7z_data(archive* reader, archive_entry* entry, ExtractedFile& file, ArchiveProgress& progress,
                    const std::string& name) {
  if (archive_entry_filetype(entry) == AE_IFLNK) {
    // The reader keeps a link's data as its target; that text is the file.
    const char* target = archive_entry_symlink(entry);
    const std::string text = target != nullptr ? target : "";
    if (auto written = file.write_all(text.data(), text.size()); !written) return written;
    return progress.advance(text.size());
  }
  const std::uint64_t declared = archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0
                                     ? static_cast<std::uint64_t>(archive_entry_size(entry))
                                     : 0;
  std::vector<char> buffer(kCopyBufferSize);
  std::uint64_t written_so_far = 0;
  for (;;) {
    la_ssize_t n = archive_read_data(reader, buffer.data(), buffer.size());
    if (n < 0) return std::unexpected(libarchive_data_error(reader, name));
    if (n == 0) return {};
    if (static_cast<std::uint64_t>(n) > declared - written_so_far) {
      return fail(ErrorKind::Other, "7z entry data is longer than its declared size");
    }
    written_so_far += static_cast<std::uint64_t>(n);
    if (auto written = file.write_all(buffer.data(), static_cast<std::size_t>(n)); !written) return written;
    if (auto advanced = progress.advance(static_cast<std::uint64_t>(n)); !advanced) return advanced;
  }
}

}  // namespace

Status validate_7z_archive_entries(const fs::path& archive) {
  auto totals = check_7z_entries(archive);
  if (!totals) return std::unexpected(totals.error());
  return {};
}

Result<std::uint64_t> extract_7z_archive_entries(const fs::path& archive, ExtractionFolder& folder,
                                                 ArchiveProgress progress) {
  auto names = header_names(archive);
  if (!names) return std::unexpected(names.error());
  ScopedUtf8Locale utf8;
  auto reader = open_7z_reader(archive);
  if (!reader) return std::unexpected(reader.error());
  std::uint64_t count = 0;
  for (;;) {
    auto entry = next_7z_entry(reader->get());
    if (!entry) return std::unexpected(entry.error());
    if (*entry == nullptr) return count;
    if (count >= names->size()) return names_do_not_match();
    auto relative = checked_7z_path((*names)[count]);
    if (!relative) return std::unexpected(relative.error());
    ++count;
    const bool is_dir = archive_entry_filetype(*entry) == AE_IFDIR;
    const std::uint64_t size =
        !is_dir && archive_entry_size(*entry) > 0 ? static_cast<std::uint64_t>(archive_entry_size(*entry)) : 0;
    if (auto begun = progress.begin_item(folder.path() / *relative, size); !begun)
      return std::unexpected(begun.error());
    if (is_dir) {
      if (auto made = folder.make_folder(*relative); !made) return std::unexpected(made.error());
    } else {
      auto file = folder.create_file(*relative);
      if (!file) return std::unexpected(file.error());
      Status copied = copy_7z_data(reader->get(), *entry, *file, progress, relative->string());
      if (copied) copied = file->close();
      if (!copied) {
        if (copied.error().kind() != ErrorKind::Interrupted) folder.remove_file(*relative);
        return std::unexpected(copied.error());
      }
    }
    progress.end_item();
  }
}

Result<std::uint64_t> extract_7z_archive(const fs::path& archive, const fs::path& destination,
                                         ArchiveProgress progress) {
  return extract_7z_archive(archive, destination, progress, ArchiveWorkers{});
}

Result<std::uint64_t> extract_7z_archive(const fs::path& archive, const fs::path& destination, ArchiveProgress progress,
                                         const ArchiveWorkers& workers) {
  auto totals = check_7z_entries(archive);
  if (!totals) return std::unexpected(totals.error());
  if (auto space = require_space_for_extraction(archive, destination, totals->bytes); !space) {
    return std::unexpected(space.error());
  }
  if (auto go_on = progress.check_cancelled(); !go_on) return std::unexpected(go_on.error());
  progress.set_totals(totals->entries, totals->bytes);
  const std::optional<FolderPlan> by_folders = plan_folder_extraction(archive, *totals);
  return extract_into_new_folder(destination, [&](ExtractionFolder& folder) {
    if (by_folders) return extract_by_folders(archive, *totals, *by_folders, folder, progress, workers);
    return extract_7z_archive_entries(archive, folder, progress);
  });
}

}  // namespace quillmere
