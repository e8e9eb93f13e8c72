/*
 * Extracts ZIP archives in two passes. The first checks every entry and adds up the declared sizes
 * before anything is created. The second makes folders and files on the calling thread in archive
 * order and queues the copying of file data as tasks. Each queued task has a matching record in a
 * queue of members in flight, and both are emptied from the oldest end, so progress and errors
 * come out in archive order whichever task ends first.
 */
#include "archives/zip_archive.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "archives/entry_in_flight.h"
#include "archives/entry_paths.h"
#include "archives/extraction_folder.h"
#include "archives/extraction_space.h"
#include "archives/zip_reader.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// Runs on a lent thread: the member's data into its file, the bytes written
// so far counted for the job's own thread to report.
Status copy_entry_data(const ZipReader& reader, const ZipDirectoryEntry& entry, ExtractedFile& file,
                       std::atomic<std::uint64_t>& written, const ArchiveProgress& progress) {
  // Bytes are counted only once written, and cancellation is checked after each piece, so a large
  // member can stop midway.
  Status copied = reader.read_data(entry, [&](std::span<const std::uint8_t> bytes) -> Status {
    if (auto done = file.write_all(bytes.data(), bytes.size()); !done) return done;
    // Relaxed order is enough: the number is only for reporting and guards no other data.
    written.fetch_add(bytes.size(), std::memory_order_relaxed);
    return progress.check_cancelled();
  });
  // Closing can bring a late write error to light, so its result becomes the member's.
  if (copied) copied = file.close();
  return copied;
}

}  // namespace

Result<CheckedZipEntry> check_zip_entry_name(std::string_view stored, std::string_view label) {
  auto escapes = [&] { return fail(ErrorKind::InvalidData, std::string(label) + " entry path escapes destination"); };
  // The whole stored name, its length from the directory: a NUL inside it
  // is refused rather than cutting the name short.
  auto relative = zip_enclosed_relative_path(stored);
  if (!relative) return escapes();
  // Either slash at the end marks a folder: docs/ is one, docs/a.txt is a file. The empty test
  // comes first because back() needs at least one character.
  const bool is_folder = !stored.empty() && (stored.back() == '/' || stored.back() == '\\');
  // A file needs a name of its own; an empty path would stand for the destination folder itself.
  if (!is_folder && relative->empty()) return escapes();
  return CheckedZipEntry{std::move(*relative), is_folder};
}

Result<std::uint64_t> extract_zip_archive(const fs::path& archive, const fs::path& destination, std::string_view label,
                                          ArchiveProgress progress) {
  return extract_zip_archive(archive, destination, label, progress, ArchiveWorkers{});
}

Result<std::uint64_t> extract_zip_archive(const fs::path& archive, const fs::path& destination, std::string_view label,
                                          ArchiveProgress progress, const ArchiveWorkers& workers) {
  auto reader = ZipReader::open(archive);
  if (!reader) return std::unexpected(reader.error());
  std::vector<CheckedZipEntry> checked;
  // Filled in step with the reader's entries, so one index serves both lists below.
  checked.reserve(reader->entries().size());
  std::uint64_t declared = 0;
  for (const ZipDirectoryEntry& entry : reader->entries()) {
    if (auto readable = ZipReader::check_readable(entry); !readable) return std::unexpected(readable.error());
    auto name = check_zip_entry_name(entry.name, label);
    if (!name) return std::unexpected(name.error());
    if (!name->is_folder) declared = add_declared_size(declared, entry.uncompressed_size);
    checked.push_back(std::move(*name));
  }
  if (auto space = require_space_for_extraction(archive, destination, declared); !space) {
    return std::unexpected(space.error());
  }
  if (auto go_on = progress.check_cancelled(); !go_on) return std::unexpected(go_on.error());
  progress.set_totals(reader->entries().size(), declared);

  return extract_into_new_folder(destination, [&](ExtractionFolder& folder) -> Result<std::uint64_t> {
    const ZipReader& source = *reader;
    OrderedTasks<Status> tasks(workers, workers.window());
    std::deque<EntryInFlight> flight;
    std::unordered_set<std::string> files_begun;

    // Reports the oldest member once its work is done, in archive order.
    auto settle_oldest = [&]() -> Status {
      // A copy, because pop_front below destroys the queued record while its fields are still
      // needed.
      const EntryInFlight member = flight.front();
      const ZipDirectoryEntry& entry = reader->entries()[member.index];
      const CheckedZipEntry& target = checked[member.index];
      // An error here is held back until the task has been waited for, so the two queues stay in
      // step. If the task failed as well, its error is the one returned.
      Status begun =
          progress.begin_item(folder.path() / target.relative, target.is_folder ? 0 : entry.uncompressed_size);
      std::uint64_t reported = 0;
      const Status done = wait_reporting_progress(tasks, member, progress, reported);
      flight.pop_front();
      Status result = !done ? done : begun;
      if (!result) {
        // What was begun after this member is taken back: the folder holds
        // what it would had the members been written one by one.
        tasks.wait_for_all();
        // The next member's mark is the count from before it made anything, so this undoes that
        // member and all later ones but not the failed one. With none in flight the current count
        // is passed and nothing is removed.
        folder.remove_made_since(flight.empty() ? folder.made_count() : flight.front().made_mark);
        flight.clear();
        // Set only if create_file succeeded, so a path this member could not create is not
        // deleted. An interrupted member's file is not removed here.
        if (member.remove_on_failure && result.error().kind() != ErrorKind::Interrupted) {
          folder.remove_file(target.relative);
        }
        return result;
      }
      progress.end_item();
      return {};
    };

    for (std::size_t index = 0; index < checked.size(); ++index) {
      const ZipDirectoryEntry& entry = reader->entries()[index];
      const CheckedZipEntry& target = checked[index];
      // A second entry of a name replaces the first once the first is whole.
      const bool repeated = !target.is_folder && !files_begun.insert(target.relative.native()).second;
      // A full window settles just enough members to make room; a repeated name settles all of
      // them. With a.txt, b.txt, a.txt, the third entry waits for both others, so two tasks never
      // write the same path at once.
      while (!flight.empty() && (tasks.full() || repeated)) {
        if (auto settled = settle_oldest(); !settled) return std::unexpected(settled.error());
      }
      // The mark is taken before the member's own folder or file is made. The counter is shared by
      // the copying task and the thread that reports.
      EntryInFlight member{index, folder.made_count(), false, std::make_shared<std::atomic<std::uint64_t>>(0)};
      if (target.is_folder) {
        tasks.queue_ready(folder.make_folder(target.relative));
      } else if (auto file = folder.create_file(target.relative); !file) {
        // A failed creation waits its turn like any result, so an earlier member's error is
        // reported first.
        tasks.queue_ready(std::unexpected(file.error()));
      } else {
        member.remove_on_failure = true;
        auto opened = std::make_shared<ExtractedFile>(std::move(*file));
        // The entry and the reader are captured by reference; both belong to the enclosing call
        // and outlive the tasks.
        tasks.queue([&source, &entry, opened, written = member.written, progress] {
          return copy_entry_data(source, entry, *opened, *written, progress);
        });
      }
      flight.push_back(std::move(member));
    }
    while (!flight.empty()) {
      if (auto settled = settle_oldest(); !settled) return std::unexpected(settled.error());
    }
    // Folders and repeated names count too.
    return checked.size();
  });
}

}  // namespace quillmere
