/*
 * Checks the figures and texts of the progress summary and of the file operation error dialog,
 * string by string. A progress test builds a queue with queue_of, hands it to
 * native_operation_progress_summary_with_progress with a report and an elapsed time, either of
 * which may be absent, and finds the resulting rows by label through row. Since the elapsed time
 * is an argument, speeds and times remaining come out as exact numbers. The error tests build a
 * dialog from an action, a path and an errno value, and decode file URLs into the paths such a
 * dialog shows.
 */
#include <gtest/gtest.h>

#include "native/dialogs/file_operation_error_dialog.h"
#include "native/dialogs/operation_progress_summary.h"

namespace quillmere::native {
namespace {

using namespace std::chrono_literals;
using State = QueuedFileOperationState;

// The entries differ only in state and id: ids count up from 1 in the order given. The progress
// tests expect the Name, From and To rows to come from these two paths, so changing a path here
// changes those expectations.
FileOperationQueue queue_of(std::vector<State> states) {
  FileOperationQueue queue;
  std::uint64_t id = 1;
  for (State state : states) {
    queue.entries.push_back({{"/src/big.bin", "/dst/big.bin", FileOperationKind::Copy}, id++, state});
  }
  return queue;
}

// Gives the first row with the label. A missing row is nullopt while an empty value is not, so
// EXPECT_FALSE(row(...)) proves that the row was left out.
std::optional<std::string> row(const NativeOperationProgressSummary& summary, const char* label) {
  for (const auto& r : summary.rows) {
    if (r.label == label) return r.value;
  }
  return std::nullopt;
}

TEST(OperationProgressSummary, BytesGiveThePercentSpeedAndTimeRemaining) {
  FileOperationProgress progress;
  progress.current_path = "/src/big.bin";
  progress.total_items = 1;
  progress.total_bytes = 40000;
  progress.completed_bytes = 10000;
  // 10000 of 40000 bytes is 25 percent, although 0 of 1 item is done. Over 2 s that is 5000 bytes
  // a second, so the 30000 bytes left take 6 s. A KB is 1000 bytes here.
  auto summary = native_operation_progress_summary_with_progress(queue_of({State::Running}), progress, 2s);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->title, "File operation");
  EXPECT_EQ(summary->headline, "0 of 1 item completed.");
  EXPECT_EQ(summary->percent, 25);
  EXPECT_EQ(summary->detail, "1 item remaining. \u00B7 10 KB / 40 KB");
  EXPECT_EQ(row(*summary, "Action"), "Copying");
  EXPECT_EQ(row(*summary, "Name"), "big.bin");
  EXPECT_EQ(row(*summary, "From"), "/src");
  EXPECT_EQ(row(*summary, "To"), "/dst");
  EXPECT_EQ(row(*summary, "Current item"), "big.bin");
  EXPECT_EQ(row(*summary, "Speed"), "5 KB/s");
  EXPECT_EQ(row(*summary, "Time remaining"), "About 6 sec remaining");

  // Under a tenth of a second: no speed and no time left.
  auto early = native_operation_progress_summary_with_progress(queue_of({State::Running}), progress, 50ms);
  // 10000 bytes in 50 ms would work out at 200 KB/s; the rows must be absent, not filled with such
  // a figure.
  EXPECT_FALSE(row(*early, "Speed"));
  EXPECT_FALSE(row(*early, "Time remaining"));
}

TEST(OperationProgressSummary, TimeRemainingTurnsToMinutesAtSixtySeconds) {
  const struct {
    std::uint64_t done;
    std::uint64_t total;
    const char* text;
  } cases[] = {
      {1000, 61000, "About 1 min remaining"},  // 60 s left at 1000 bytes a second
      {1000, 62000, "About 2 min remaining"},  // 61 s
      {1000, 1400, "About 1 sec remaining"},   // 0.4 s
  };
  for (const auto& c : cases) {
    FileOperationProgress progress;
    progress.total_bytes = c.total;
    progress.completed_bytes = c.done;
    // With one second elapsed the bytes done are also the bytes per second: (62000 - 1000) / 1000
    // leaves 61 s. Part units round up, so 61 s reads as 2 min and 0.4 s as 1 sec.
    auto summary = native_operation_progress_summary_with_progress(queue_of({State::Running}), progress, 1s);
    EXPECT_EQ(row(*summary, "Time remaining"), c.text) << c.total;
  }
}

TEST(OperationProgressSummary, WithoutAReportFinishedEntriesGiveThePercent) {
  auto summary = native_operation_progress_summary_with_progress(
      queue_of({State::Completed, State::Failed, State::Pending, State::Pending}), std::nullopt, std::nullopt);
  ASSERT_TRUE(summary);
  // A failed entry counts towards the percent but not as completed: one completed and one failed
  // of 4 give 50, while the headline says 1 of 4.
  EXPECT_EQ(summary->percent, 50);
  EXPECT_EQ(summary->headline, "1 of 4 items completed.");
  EXPECT_EQ(summary->detail, "2 items remaining.");
  EXPECT_EQ(summary->rows.size(), 5u);
  // With no entry pending or running there is no summary at all, rather than one at 100 percent.
  // An empty queue gives the same.
  EXPECT_FALSE(native_operation_progress_summary_with_progress(
      queue_of({State::Completed, State::Cancelled, State::Failed}), std::nullopt, std::nullopt));
  EXPECT_FALSE(native_operation_progress_summary_with_progress({}, std::nullopt, std::nullopt));

  // A report without a byte total still gives a speed once bytes move.
  FileOperationProgress counted;
  counted.completed_bytes = 5000;
  auto moving = native_operation_progress_summary_with_progress(queue_of({State::Running}), counted, 1s);
  // Without a total the detail ends after the item count, with no byte figures behind it.
  EXPECT_EQ(moving->detail, "1 item remaining.");
  EXPECT_FALSE(row(*moving, "Transferred"));
  EXPECT_EQ(row(*moving, "Speed"), "5 KB/s");
}

TEST(FileOperationErrorDialog, APermissionErrorAsksForPermissionsAndOffersOnlyClose) {
  // The error picks the wording and the action supplies the verb: Paste with EACCES asks for
  // permission to "copy", while Delete with ENOENT gets the general heading with "deleted".
  auto denied = native_file_operation_error_dialog_for_io_error(NativeFileOperationErrorAction::Paste, "/a/b c.txt",
                                                                IoError::from_errno(EACCES));
  EXPECT_EQ(denied.heading, "You'll need permission to copy this item.");
  EXPECT_EQ(denied.message, "Check the file permissions, then try again.");
  EXPECT_FALSE(denied.extra_command);  // no settings page to open on this desktop
  EXPECT_FALSE(denied.extra_label);
  EXPECT_EQ(denied.target_text, "/a/b c.txt");
  auto missing = native_file_operation_error_dialog_for_io_error(NativeFileOperationErrorAction::Delete, "/a",
                                                                 IoError::from_errno(ENOENT));
  EXPECT_EQ(missing.heading, "This item couldn't be deleted.");
  EXPECT_EQ(missing.message, "Check the item and destination, then try again.");
  EXPECT_FALSE(missing.extra_command);
  EXPECT_FALSE(missing.extra_label);
  EXPECT_EQ(failed_status(NativeFileOperationErrorAction::Drop), "Drop failed.");
}

// An empty host or localhost gives a path; another host, another scheme or a missing path gives
// nullopt. A malformed escape stays as written, as %2 and %zz do. Well-formed escapes are decoded,
// and an incomplete UTF-8 sequence among them becomes one replacement character.
TEST(FileOperationErrorDialog, FileUrlsDecodeToTheirLocalPathsOnly) {
  const struct {
    const char* url;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///Users/a%20b/c.txt", "/Users/a b/c.txt"},
      {"file://localhost/tmp/x", "/tmp/x"},
      {"file:///t/%2", "/t/%2"},
      {"file:///t/%zz", "/t/%zz"},
      {"file:///t/a%00b", "/t/a%00b"},  // never cut short at a zero byte
      {"file:///t/%E1%84", "/t/\uFFFD"},
      {"file://server/x", std::nullopt},
      {"http:///x", std::nullopt},
      {"file://", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(native_file_url_path_for_dialog(c.url), c.path) << c.url;
}

}  // namespace
}  // namespace quillmere::native
