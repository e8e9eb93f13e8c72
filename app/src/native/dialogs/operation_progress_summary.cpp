/*
 * Turns the state of running file work into the text rows and percentage of the progress dialog.
 * One entry point walks a queue to count its entries and find the operation in hand; the other
 * describes a single job given by its action and paths. Both build the same rows in the same order
 * through shared helpers, then let add_progress_rows append what depends on a worker's report and
 * the elapsed time. Nothing is remembered between calls, so speed is the average since the start
 * of the elapsed time, not a momentary rate.
 */
#include "native/dialogs/operation_progress_summary.h"

#include <algorithm>
#include <cmath>

#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_counts.h"
#include "native/formatting_files/size_and_time_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace {

// Both replacing kinds read like their plain forms. Trash and Delete leave the switch and share
// the deleting text after it.
std::string action_value(FileOperationKind kind) {
  switch (kind) {
    case FileOperationKind::Copy:
    case FileOperationKind::CopyReplacing: return native_text("dialog.operation.copying");
    case FileOperationKind::Move:
    case FileOperationKind::MoveReplacing: return native_text("dialog.operation.moving");
    case FileOperationKind::Trash:
    case FileOperationKind::Delete: break;
  }
  return native_text("dialog.operation.deleting");
}

// A path without a parent gives an empty value; the row itself is still added by the callers.
std::string parent_display_text(const std::filesystem::path& path) {
  const std::optional<std::filesystem::path> parent = path_parent(path);
  return parent ? native_visible_name_text(native_location_text(*parent)) : std::string();
}

std::string transferred_text(const FileOperationProgress& progress) {
  return format_optional_size(progress.completed_bytes) + " / " + format_optional_size(progress.total_bytes);
}

// The remaining line with the bytes moved, when a byte total was counted.
std::string headline_text(std::uint64_t completed, std::uint64_t total) {
  // The singular wording follows the total, not the completed count, so "0 of 1" takes the
  // singular and "1 of 4" the plural.
  return native_format_text(total == 1 ? "dialog.operation.headline_one" : "dialog.operation.headline",
                            {{"completed", std::to_string(completed)}, {"total", std::to_string(total)}});
}

// The byte figures are joined on only when the report has a nonzero total; otherwise the line is
// just the count of remaining items.
std::string detail_text(std::uint64_t remaining, const std::optional<FileOperationProgress>& progress) {
  std::string detail = format_remaining_count(remaining);
  if (progress && progress->total_bytes != 0) detail += " \u00B7 " + transferred_text(*progress);
  return detail;
}

// Appends only the rows whose figures are known, so the number of rows can change from frame to
// frame. The early returns are ordered: without elapsed time there is no speed, and without speed
// there is no time remaining.
void add_progress_rows(std::vector<NativeOperationProgressDetailRow>& rows,
                       const std::optional<FileOperationProgress>& progress,
                       std::optional<std::chrono::nanoseconds> elapsed) {
  if (progress) {
    if (progress->current_path) {
      rows.push_back({native_text("dialog.operation.current_item"), native_path_title(*progress->current_path)});
    }
    if (progress->total_bytes > 0)
      rows.push_back({native_text("dialog.operation.transferred"), transferred_text(*progress)});
  }
  if (!elapsed) return;
  const double seconds = std::chrono::duration<double>(*elapsed).count();
  const std::uint64_t done = progress ? progress->completed_bytes : 0;
  const std::uint64_t total = progress ? progress->total_bytes : 0;
  // Under a tenth of a second the average would swing wildly, and zero seconds would divide by
  // zero below. A missing report counts as zero bytes done and stops here too.
  if (seconds < 0.1 || done == 0) return;
  const double rate = static_cast<double>(done) / seconds;
  // A rate below one byte per second would be cut to 0 by the integer conversion, so at least 1 is
  // shown. The time remaining below still uses the exact rate.
  const auto shown_rate = static_cast<std::uint64_t>(std::max(rate, 1.0));
  rows.push_back({native_text("dialog.operation.speed"), format_optional_size(shown_rate) + "/s"});
  // The totals are unsigned, so this check must precede the subtraction: with more bytes done than
  // counted, total - done would wrap to a huge number. An uncounted total of 0 also ends here,
  // leaving the speed row without an estimate.
  if (total <= done || rate <= 0) return;
  // Rounded up to whole seconds: 1000 of 4000 bytes done in 2 seconds is 500 per second, and the
  // 3000 left take 6 seconds.
  const auto left = static_cast<std::uint64_t>(std::ceil(static_cast<double>(total - done) / rate));
  std::string value;
  if (left < 60) {
    value = native_format_text("dialog.operation.seconds_remaining",
                               {{"count", std::to_string(std::max<std::uint64_t>(left, 1))}});
  } else {
    // Minutes round up as well: 60 seconds give (60 + 59) / 60 = 1, and 61 seconds give 2.
    value = native_format_text("dialog.operation.minutes_remaining", {{"count", std::to_string((left + 59) / 60)}});
  }
  rows.push_back({native_text("dialog.operation.time_remaining"), std::move(value)});
}

}  // namespace

std::optional<NativeOperationProgressSummary> native_operation_progress_summary_with_progress(
    const FileOperationQueue& queue, const std::optional<FileOperationProgress>& progress,
    std::optional<std::chrono::nanoseconds> elapsed) {
  std::uint64_t completed = 0;
  std::uint64_t open = 0;
  std::uint64_t finished_otherwise = 0;
  const QueuedFileOperation* in_hand = nullptr;
  for (const QueuedFileOperation& entry : queue.entries) {
    switch (entry.state) {
      case QueuedFileOperationState::Pending:
      case QueuedFileOperationState::Running:
        ++open;
        // The first pending or running entry in queue order supplies the detail rows. The pointer
        // refers into the queue's own entries, which stay unchanged during this call.
        if (in_hand == nullptr) in_hand = &entry;
        break;
      case QueuedFileOperationState::Completed: ++completed; break;
      case QueuedFileOperationState::Cancelled:
      case QueuedFileOperationState::Failed: ++finished_otherwise; break;
    }
  }
  // An empty queue leaves here too. Past this point there is at least one entry, so the division
  // by total and the use of in_hand below are both valid.
  if (open == 0) return std::nullopt;
  const std::uint64_t total = queue.entries.size();

  NativeOperationProgressSummary summary;
  summary.title = native_text("dialog.operation.title");
  summary.headline = headline_text(completed, total);
  summary.detail = detail_text(open, progress);
  if (progress) {
    summary.percent = static_cast<std::uint8_t>(progress->progress_percent());
  } else {
    // Cancelled and failed entries count as progress here though not in the headline: with one
    // completed, one failed and two pending, the headline says 1 of 4 while the percentage is 2 *
    // 100 / 4 = 50.
    summary.percent =
        static_cast<std::uint8_t>(std::min<std::uint64_t>((completed + finished_otherwise) * 100 / total, 100));
  }
  const FileOperation& operation = in_hand->operation;
  summary.rows.push_back({native_text("dialog.operation.action"), action_value(operation.kind)});
  summary.rows.push_back({native_text("dialog.operation.name"), native_path_title(operation.source)});
  summary.rows.push_back({native_text("dialog.operation.from"), parent_display_text(operation.source)});
  summary.rows.push_back({native_text("dialog.operation.to"), parent_display_text(operation.destination)});
  summary.rows.push_back({native_text("dialog.operation.remaining"), summary.detail});
  add_progress_rows(summary.rows, progress, elapsed);
  return summary;
}

// The job counts as one open item for as long as it is shown, so the headline stays at 0 of 1 and
// one item remains. Without a report the percentage is 0, as there are no entries to count
// instead.
NativeOperationProgressSummary native_single_job_progress_summary(const std::string& action,
                                                                  const std::filesystem::path& source,
                                                                  const std::filesystem::path& destination,
                                                                  const std::optional<FileOperationProgress>& progress,
                                                                  std::optional<std::chrono::nanoseconds> elapsed) {
  NativeOperationProgressSummary summary;
  summary.title = native_text("dialog.operation.title");
  summary.headline = headline_text(0, 1);
  summary.detail = detail_text(1, progress);
  summary.percent = progress ? static_cast<std::uint8_t>(progress->progress_percent()) : 0;
  summary.rows.push_back({native_text("dialog.operation.action"), action});
  summary.rows.push_back({native_text("dialog.operation.name"), native_path_title(source)});
  summary.rows.push_back({native_text("dialog.operation.from"), parent_display_text(source)});
  summary.rows.push_back({native_text("dialog.operation.to"), parent_display_text(destination)});
  summary.rows.push_back({native_text("dialog.operation.remaining"), summary.detail});
  add_progress_rows(summary.rows, progress, elapsed);
  return summary;
}

}  // namespace quillmere::native
